#!/usr/bin/env bash
# Plays the game: in a window when a display is there (mouse and keyboard, see the README), headless
# with a printed result otherwise.
set -euo pipefail
bin="$1"; shift
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "play: no display found; running headless (the result is printed)"
exec "$bin" --headless "$@"
