#!/usr/bin/env bash
# Runs a command under a compositor of its own: a headless sway (wlroots), with one output and no
# input device, X11 clients left out. The command finds it through WAYLAND_DISPLAY and SWAYSOCK
# (both full paths, so its own XDG_RUNTIME_DIR does not matter) and runs on Qt's Wayland platform;
# sway stops with it. Its exit status is the command's.
set -euo pipefail

runtime="$(mktemp -d)"
sway_pid=
stop_sway() {
    if [[ -n "$sway_pid" ]]; then
        kill "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap stop_sway EXIT

printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x800\n' >"$runtime/config"
# sway refuses to run as root: as root it runs as nobody, in a folder of nobody's.
as_user=()
if ((EUID == 0)); then
    chown 65534:65534 "$runtime"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 700 "$runtime"
# No GPU here: the software renderer.
XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as_user[@]}" sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!

display=
ipc=
for _ in $(seq 100); do
    display="$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)"
    ipc="$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)"
    if [[ -n "$display" && -n "$ipc" ]] && SWAYSOCK="$ipc" swaymsg -t get_version >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$sway_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [[ -z "$display" || -z "$ipc" ]]; then
    echo "sway did not start:" >&2
    cat "$runtime/sway.log" >&2
    exit 1
fi

WAYLAND_DISPLAY="$display" SWAYSOCK="$ipc" QT_QPA_PLATFORM=wayland "$@"
