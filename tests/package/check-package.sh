#!/usr/bin/env bash
# Packs a build with scripts/package and checks the package as it would be installed: its
# fields, every path with its mode and owner, the executable and its hardening, a Depends field
# computed from the linked libraries, the desktop entry, the user unit, the changelog, and
# lintian's verdict.
# Usage: check-package.sh BUILD_FOLDER PROJECT_VERSION
# The package is for this machine's architecture, or for DEB_HOST_ARCH when that is set (the
# arm64 cross-build: DEB_HOST_ARCH=arm64, as scripts/test-arm64 runs it).
set -euo pipefail

build="$1"
expected_version="$2-1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "ÉCHEC : $*" >&2
    failures=$((failures + 1))
}

"$root/scripts/package" "$build" | tee "$work/package.log"
deb="$(tail -n 1 "$work/package.log")"
if [[ "$deb" != /* || ! -f "$deb" ]]; then
    echo "ÉCHEC : la dernière ligne de scripts/package n'est pas le chemin d'un paquet : $deb" >&2
    exit 1
fi
echo "Paquet : $deb"

field() { dpkg-deb -f "$deb" "$1"; }

# --- Control fields ------------------------------------------------------------------------
architecture="$(dpkg-architecture -qDEB_HOST_ARCH)"
[[ "$(basename "$deb")" == "flanoir_${expected_version}_${architecture}.deb" ]] ||
    fail "nom du paquet : $(basename "$deb")"
[[ "$(field Package)" == flanoir ]] || fail "Package : $(field Package)"
[[ "$(field Version)" == "$expected_version" ]] || fail "Version : $(field Version)"
[[ "$(field Architecture)" == "$architecture" ]] || fail "Architecture : $(field Architecture)"
for name in Section Priority Maintainer Description Installed-Size; do
    [[ -n "$(field "$name")" ]] || fail "champ $name vide"
done
# A long description too, not just the summary line.
(($(field Description | wc -l) > 2)) || fail "description longue absente"
dpkg-deb --info "$deb" md5sums >/dev/null || fail "md5sums absent"

# --- Paths, modes, owners ------------------------------------------------------------------
dpkg-deb --contents "$deb" >"$work/contents"
# One line per entry: mode, owner, path (a link's path goes on with " -> target").
awk '{ mode = $1; owner = $2; $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, "");
       print mode "\t" owner "\t" $0 }' "$work/contents" >"$work/entries"
echo "--- contenu ---"
cat "$work/contents"

while IFS=$'\t' read -r mode owner path; do
    [[ "$owner" == root/root ]] || fail "$path appartient à $owner"
    [[ "$path" == ./usr/* ]] || fail "$path est hors de /usr"
    case "$mode" in
        d*) [[ "$mode" == drwxr-xr-x ]] || fail "dossier $path en $mode" ;;
        l*) [[ "$path" == "./usr/bin/flanoir -> ../lib/flanoir/Flanoir" ]] || fail "lien $path" ;;
        -*)
            if [[ "$path" == ./usr/lib/flanoir/Flanoir ]]; then
                [[ "$mode" == -rwxr-xr-x ]] || fail "exécutable en $mode"
            else
                [[ "$mode" == -rw-r--r-- ]] || fail "fichier $path en $mode"
            fi
            ;;
        *) fail "entrée inattendue $mode $path" ;;
    esac
done <"$work/entries"

# No grep -q after a pipe: it stops reading at the first match, and under pipefail the writer's
# broken pipe would turn that match into a failure.
has_entry() { cut -f 3 "$work/entries" | grep -xF -- "$1" >/dev/null; }
for path in \
    "./usr/bin/flanoir -> ../lib/flanoir/Flanoir" \
    ./usr/lib/flanoir/Flanoir \
    ./usr/lib/flanoir/welcome.htm \
    ./usr/lib/flanoir/packaged \
    ./usr/share/applications/flanoir.desktop \
    ./usr/lib/systemd/user/flanoir.service \
    ./usr/share/icons/hicolor/scalable/apps/flanoir.svg \
    ./usr/share/man/man1/flanoir.1.gz \
    ./usr/share/doc/flanoir/copyright \
    ./usr/share/doc/flanoir/changelog.Debian.gz \
    ./usr/share/doc/flanoir/examples/prometheus/flanoir-scrape.yml \
    ./usr/share/doc/flanoir/examples/prometheus/flanoir-rules.yml \
    ./usr/share/lintian/overrides/flanoir; do
    has_entry "$path" || fail "absent du paquet : $path"
done
# The whole demo site, not a part of it.
while IFS= read -r file; do
    has_entry "./usr/lib/flanoir/demo/${file#"$root/resources/demo/"}" ||
        fail "page de démonstration absente : $file"
done < <(find "$root/resources/demo" -type f)

dpkg-deb --extract "$deb" "$work/tree"
dpkg-deb --control "$deb" "$work/control"

# --- The executable ------------------------------------------------------------------------
executable="$work/tree/usr/lib/flanoir/Flanoir"
[[ "$(readlink -f "$work/tree/usr/bin/flanoir")" == "$executable" ]] ||
    fail "/usr/bin/flanoir ne mène pas à l'exécutable"
file "$executable" | grep -F ', stripped' >/dev/null ||
    fail "exécutable non dépouillé : $(file "$executable")"
if readelf --dynamic "$executable" | grep -E 'RPATH|RUNPATH' >/dev/null; then
    fail "l'exécutable porte un RPATH"
fi
# Built with Debian's hardening flags (scripts/build): relocations read-only and bound at start,
# stack protector. (Fortified functions leave no trace when the code calls none of them.)
readelf --program-headers --wide "$executable" | grep -F GNU_RELRO >/dev/null ||
    fail "l'exécutable n'a pas de relocations en lecture seule (RELRO) : construire avec scripts/build"
readelf --dynamic "$executable" | grep -F BIND_NOW >/dev/null ||
    fail "l'exécutable ne lie pas ses symboles au démarrage (BIND_NOW) : construire avec scripts/build"
readelf --dyn-syms --wide "$executable" | grep -F ' __stack_chk_fail' >/dev/null ||
    fail "l'exécutable n'a pas de protection de pile : construire avec scripts/build"

# --- Depends: every library the executable links to, through the package that ships it ----
depends="$(field Depends)"
echo "Depends: $depends"
[[ -n "$depends" ]] || fail "champ Depends vide"
mapfile -t depended < <(tr ',|' '\n\n' <<<"$depends" | awk 'NF { print $1 }')
# dpkg-architecture derives the other host values from DEB_HOST_ARCH only when asked with -a; it
# then warns that the compiler in the environment builds for another architecture.
multiarch="$(dpkg-architecture -a "$architecture" -qDEB_HOST_MULTIARCH 2>/dev/null)"
mapfile -t needed < <(readelf --dynamic "$executable" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
((${#needed[@]} > 0)) || fail "aucune bibliothèque liée trouvée"
for soname in "${needed[@]}"; do
    owner=""
    while IFS= read -r line; do
        if [[ "${line#*: }" == */"$multiarch/$soname" ]]; then
            owner="${line%%:*}"
        fi
    done < <(dpkg -S "$multiarch/$soname" 2>/dev/null || true)
    if [[ -z "$owner" ]]; then
        fail "aucun paquet installé ne fournit $soname"
    elif ! printf '%s\n' "${depended[@]}" | grep -xF -- "$owner" >/dev/null; then
        fail "$soname vient de $owner, absent de Depends"
    fi
done

# --- Desktop entry, icon, changelog ---------------------------------------------------------
desktop="$work/tree/usr/share/applications/flanoir.desktop"
desktop-file-validate "$desktop" || fail "entrée de bureau invalide"
exec_command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[[ -L "$work/tree/usr/bin/$exec_command" ]] || fail "Exec=$exec_command n'est pas dans /usr/bin"
# Opened from the menu, the program is for setting up: never a kiosk that cannot be closed.
! grep -q -- '--kiosk' "$desktop" || fail "l'entrée de bureau démarre le mode borne"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[[ -f "$work/tree/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "icône $icon absente"

changelog_version="$(zcat "$work/tree/usr/share/doc/flanoir/changelog.Debian.gz" |
    sed -n '1s/^flanoir (\([^)]*\)).*/\1/p')"
[[ "$changelog_version" == "$expected_version" ]] ||
    fail "le changelog commence par la version '$changelog_version'"
head -n 1 "$work/tree/usr/share/doc/flanoir/copyright" |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright n'est pas au format DEP-5"

# --- The user unit ---------------------------------------------------------------------------
unit="$work/tree/usr/lib/systemd/user/flanoir.service"
for setting in "ExecStart=/usr/bin/flanoir --kiosk" Type=notify Restart=on-failure WatchdogSec=30 \
    PartOf=graphical-session.target; do
    grep -xF -- "$setting" "$unit" >/dev/null || fail "l'unité systemd n'a pas $setting"
done
# systemd-analyze looks for the command and the manual page on this system; here they are in the
# unpacked tree, so it checks a copy of the unit that starts the unpacked program. It needs no
# running systemd, only a runtime folder; it prints nothing when all is well.
mkdir "$work/unit" "$work/runtime"
chmod 700 "$work/runtime"
sed "s|^ExecStart=/usr/|ExecStart=$work/tree/usr/|" "$unit" >"$work/unit/flanoir.service"
if ! verdict="$(XDG_RUNTIME_DIR="$work/runtime" MANPATH="$work/tree/usr/share/man" \
    systemd-analyze --user verify "$work/unit/flanoir.service" 2>&1)" || [[ -n "$verdict" ]]; then
    fail "systemd-analyze verify refuse l'unité : $verdict"
fi

# --- lintian ---------------------------------------------------------------------------------
echo "--- lintian ---"
if ! lintian --fail-on error,warning --display-info "$deb"; then
    fail "lintian signale des erreurs ou des avertissements"
fi

if ((failures > 0)); then
    echo "$failures vérification(s) en échec" >&2
    exit 1
fi
echo "Paquet conforme : $deb"
