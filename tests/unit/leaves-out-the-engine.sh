#!/bin/sh
# Passes when the executable loads neither Qt WebEngine nor Qt Widgets; fails when it loads one
# of them, naming it, and when ldd cannot list what it loads (no file, not an executable).
set -eu
libraries="$(ldd "$1")"
if printf '%s\n' "$libraries" | grep -i -e webengine -e widgets; then
    echo "$1 charge le moteur web ou les widgets" >&2
    exit 1
fi
