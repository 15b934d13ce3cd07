#!/usr/bin/env bash
# Writes scripts/web/sdl2-checks.cmake: the answers of SDL's configure checks (HAVE_* and the like)
# from a configure of SDL for emscripten that ran them all (WEB_SDL_NO_SEED=1 scripts/web/build-deps.sh
# after removing build/web-deps/build/sdl2 and the prefix's libSDL2.a). Run it again after a change of
# emscripten or of SDL's source package.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${1:-$root/build/web-deps/build/sdl2/CMakeCache.txt}"
out="$root/scripts/web/sdl2-checks.cmake"
{
  echo "# SDL 2's configure checks for emscripten, answered once (scripts/web/sdl2-checks.sh writes this file)."
  grep -E '^(HAVE_[A-Za-z0-9_]+|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=' "$cache" | sort |
    sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
} > "$out"
echo "sdl2-checks: $(grep -c '^set' "$out") answers in $out"
