#!/usr/bin/env bash
# make web: the browser build into build/web (stompville.js/.wasm/.data, the page, its service worker
# and manifest). The libraries come from scripts/web/build-deps.sh, built once and kept in
# build/web-deps; the game's objects stay in build/web-build, so a second run builds only what changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs
if ! command -v emcc >/dev/null; then
    echo "make web: emcc is missing; scripts/install-deps.sh --web installs it" >&2
    exit 1
fi
JOBS="$jobs" scripts/web/build-deps.sh
# The interface's four DejaVu faces cut down to the characters the interface bakes (the ranges in
# its font atlas): about 30 KB a face instead of 700 KB in the download.
ranges="$(grep -o 'kRanges\[\] = {[^}]*}' src/platform/ui/imgui/imgui_ui_drawer.cpp | sed 's/.*{//; s/}//; s/, *0$//' | tr -d ' ' |
          awk -F, '{for (i = 1; i < NF; i += 2) printf "%sU+%s-%s", (i > 1 ? "," : ""), substr($i, 3), substr($(i + 1), 3)}')"
if [ -z "$ranges" ]; then
    echo "make web: no font ranges (kRanges) found in src/platform/ui/imgui/imgui_ui_drawer.cpp" >&2
    exit 1
fi
fonts=build/web-build/fonts
mkdir -p "$fonts"
# The headlines' display face (fonts-league-spartan) is cut down the same way.
for from in /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold,-Oblique,-BoldOblique}.ttf \
            /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf; do
    face=$(basename "$from")
    if [ ! -f "$fonts/$face" ] || [ "$from" -nt "$fonts/$face" ] || [ "$0" -nt "$fonts/$face" ] ||
       [ src/platform/ui/imgui/imgui_ui_drawer.cpp -nt "$fonts/$face" ]; then
        /usr/bin/python3 -m fontTools.subset "$from" --unicodes="$ranges" --layout-features='*' \
            --output-file="$fonts/$face" 2>/dev/null ||
            { echo "make web: cutting $face down failed (python3-fonttools and $from; scripts/install-deps.sh --web installs them)" >&2; exit 1; }
    fi
done
if [ ! -f build/web-build/build.ninja ]; then
    emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/web-build -j "$jobs"
out=build/web
for f in index.html page.js manifest.webmanifest icon.svg; do cp web/$f "$out/$f"; done
cp assets/sprites/loading_picture.png "$out/picture.png"
# The offline copy's name changes with every build of the game's files.
build="$(cat "$out/stompville.js" "$out/stompville.wasm" "$out/stompville.data" web/index.html web/page.js | sha256sum | cut -c1-16)"
sed "s/@BUILD@/$build/" web/sw.js > "$out/sw.js"
# Every file the worker keeps must be there: one that is missing fails its install, and the game
# would never be kept for offline play.
for f in $(sed -n "s/^const \(SHELL\|GAME\) = \[\(.*\)\];/\2/p" web/sw.js | tr -d "',"); do
    [ "$f" = ./ ] || [ -f "$out/$f" ] || { echo "make web: $out/$f is missing, but web/sw.js keeps it" >&2; exit 1; }
done
echo "make web: $out ready (build $build)"
