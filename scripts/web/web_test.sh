#!/usr/bin/env bash
# make web-test: the browser build (build/web) in Debian's chromium, headless (web_test.mjs says what
# it checks). Screenshots and the autopilot's line land in build/web-test.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec node "$root/scripts/web/web_test.mjs" "$root/build/web" "$root/build/web-test" "$@"
