#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and play.
# Idempotent: runs apt-get only when something is missing. --web: what the browser build needs instead.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache make
  clang libclang-rt-14-dev lld
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libimgui-dev libbullet-dev
  nlohmann-json3-dev libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  xvfb xauth xdotool fonts-dejavu-core fonts-league-spartan libgl1-mesa-dri libegl-mesa0
)

# The browser build and its test (make web, make web-test): emscripten, the tools that fetch and
# unpack Debian's source packages, and Debian's chromium with node for the test's DevTools client
# (over a pipe: no npm package is needed); fonttools cuts the interface fonts down for the download.
web_packages=(emscripten dpkg-dev xz-utils chromium nodejs fonts-dejavu-core fonts-league-spartan python3-fonttools)
# The side-by-side physics benchmark's peer engine (scripts/bench_peer.sh).
bench_packages=(godot3-server)
if [ "${1:-}" = "--web" ]; then
  packages=("${web_packages[@]}")
elif [ "${1:-}" = "--bench-peer" ]; then
  packages=("${bench_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
