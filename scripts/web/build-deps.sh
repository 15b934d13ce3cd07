#!/usr/bin/env bash
# The libraries the browser build links, built once for WebAssembly from Debian's own source packages
# and kept in build/web-deps (a second run does nothing). apt reads a private configuration inside
# that folder, so the machine's package sources stay as they are.
#   build/web-deps/src/<package>-<version>/   the unpacked sources (apt-get source)
#   build/web-deps/prefix/{include,lib}       what the game's web build compiles and links against
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="${WEB_DEPS_DIR:-$root/build/web-deps}"
prefix="$deps/prefix"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs
mkdir -p "$deps/src" "$prefix/lib" "$prefix/include"

# --- sources through a private apt configuration ---------------------------------------------------
fetch_sources() {
    local apt="$deps/apt"
    mkdir -p "$apt/lists/partial" "$apt/sources.list.d"
    if [ ! -f "$apt/sources.list" ]; then
        local suite
        suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
        echo "deb-src http://deb.debian.org/debian $suite main" > "$apt/sources.list"
    fi
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
    if [ -z "$(ls "$apt/lists" | grep -i sources || true)" ]; then
        apt-get "${opts[@]}" update -qq
    fi
    (cd "$deps/src" && for p in "$@"; do
        if ! ls -d "$p"-*/ >/dev/null 2>&1; then apt-get "${opts[@]}" source -qq --download-only "$p" && dpkg-source -x --no-check "$p"_*.dsc >/dev/null; fi
    done)
}

srcdir() { ls -d "$deps/src/$1"-*/ | head -1; }

# Debian's header-only libraries, seen through a folder of their own: the host's /usr/include as a
# whole must stay out of the WebAssembly build.
mkdir -p "$prefix/debian-include"
for h in nlohmann glm fmt spdlog stb; do ln -sfn "/usr/include/$h" "$prefix/debian-include/$h"; done

need=()
[ -f "$prefix/lib/libSDL2.a" ] || need+=(libsdl2)
[ -f "$prefix/lib/libSDL2_mixer.a" ] || need+=(libsdl2-mixer)
[ -f "$prefix/lib/libBulletDynamics.a" ] || need+=(bullet)
[ -f "$prefix/lib/libimgui.a" ] || need+=(imgui)
[ ${#need[@]} -eq 0 ] && exit 0
fetch_sources "${need[@]}"

for p in "${need[@]}"; do
    case "$p" in
    libsdl2)
        # Only what the game uses: video (WebGL), events, audio, timers. SDL's configure runs some 250
        # checks, each a compile through emcc; their answers for emscripten 3.1.6 are seeded from
        # scripts/web/sdl2-checks.cmake (made by scripts/web/sdl2-checks.sh from a configure without it).
        seed=()
        [ -z "${WEB_SDL_NO_SEED:-}" ] && seed=(-C "$root/scripts/web/sdl2-checks.cmake")
        emcmake cmake "${seed[@]}" -S "$(srcdir libsdl2)" -B "$deps/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
            -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
            -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF -DSDL_FILE=ON -DSDL_LOCALE=OFF -DSDL_MISC=OFF >/dev/null
        cmake --build "$deps/build/sdl2" -j "$jobs" >/dev/null
        cmake --install "$deps/build/sdl2" >/dev/null ;;
    libsdl2-mixer)
        # WAV only: every shipped sound is a WAV file.
        emcmake cmake -S "$(srcdir libsdl2-mixer)" -B "$deps/build/sdl2-mixer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH -DBUILD_SHARED_LIBS=OFF \
            -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
            -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
            -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF >/dev/null
        cmake --build "$deps/build/sdl2-mixer" -j "$jobs" >/dev/null
        cmake --install "$deps/build/sdl2-mixer" >/dev/null ;;
    bullet)
        emcmake cmake -S "$(srcdir bullet)" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
            -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
            -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
        cmake --build "$deps/build/bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
        mkdir -p "$prefix/include/bullet"
        (cd "$(srcdir bullet)/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
        find "$deps/build/bullet" \( -name libBulletDynamics.a -o -name libBulletCollision.a -o -name libLinearMath.a \) -exec cp {} "$prefix/lib/" \; ;;
    imgui)
        # The core and the OpenGL ES 3 backend (WebGL 2).
        s="$(srcdir imgui)"
        mkdir -p "$deps/build/imgui" "$prefix/include/imgui"
        objs=()
        for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_opengl3; do
            o="$deps/build/imgui/$(basename "$f").o"
            em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$s" -c "$s/$f.cpp" -o "$o"
            objs+=("$o")
        done
        emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
        cp "$s"/imgui.h "$s"/imconfig.h "$s"/imgui_internal.h "$s"/imstb_*.h "$s"/backends/imgui_impl_opengl3.h \
           "$s"/backends/imgui_impl_opengl3_loader.h "$prefix/include/imgui/" 2>/dev/null || true ;;
    esac
    echo "web-deps: $p built"
done
