#!/usr/bin/env bash
# Plays the game: in a window when a display is there (mouse and keyboard, see the README), headless
# with the autopilot playing the first level and its result printed otherwise.
set -euo pipefail
bin="$1"; shift
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "play: no display found; the autopilot plays the first level headless (the result is printed)"
exec "$bin" --headless --autoplay --level 1 "$@"
