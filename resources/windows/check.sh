#!/usr/bin/env bash
# Checks the Windows resources: compiles Flanoir.rc with the MinGW resource
# compiler and validates the application manifest. Its argument is the folder that
# holds the generated core/FlanoirVersion.h (the build folder).
set -euo pipefail

version_dir="$(cd "${1:?usage: check.sh <build folder>}" && pwd)"
cd "$(dirname "${BASH_SOURCE[0]}")"

windres=x86_64-w64-mingw32-windres
for tool in "$windres" xmllint; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check.sh: $tool introuvable" >&2
        exit 1
    fi
done

# windres runs the C preprocessor first; without the MinGW compiler, use the host one.
preprocessor=()
if ! command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1; then
    if ! command -v cpp >/dev/null 2>&1; then
        echo "check.sh: aucun préprocesseur C (x86_64-w64-mingw32-gcc ou cpp)" >&2
        exit 1
    fi
    preprocessor=(--preprocessor=cpp)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$windres" "${preprocessor[@]}" -I "$version_dir/generated" Flanoir.rc -O coff -o "$work/flanoir.res"
if [ ! -s "$work/flanoir.res" ]; then
    echo "check.sh: la compilation de Flanoir.rc n'a rien produit" >&2
    exit 1
fi

xmllint --noout Flanoir.manifest

echo "Ressources Windows correctes : Flanoir.rc compile et Flanoir.manifest est valide."
