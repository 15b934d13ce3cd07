#!/usr/bin/env bash
# The window's frame time on software rendering: three runs of `--bench-frames` under a virtual X
# display of the window's size (Xvfb, Mesa's llvmpipe), then the min/median/max of their medians.
#   scripts/bench_window.sh BINARY LEVEL WIDTHxHEIGHT [more options for the game, e.g. --autoplay]
# Pin it with taskset to say how many cores the software renderer may use.
set -euo pipefail
if [ $# -lt 3 ] || [ "$1" = "--help" ]; then
  echo "usage: bench_window.sh BINARY LEVEL WIDTHxHEIGHT [game options]" >&2
  exit 2
fi
bin="$1"; level="$2"; size="$3"; shift 3
case "$size" in
  [0-9]*x[0-9]*) ;;
  *) echo "bench_window.sh: bad size '$size' (WIDTHxHEIGHT)" >&2; exit 2 ;;
esac
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
medians=()
for run in 1 2 3; do
  line="$(xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --level "$level" --window "$size" --bench-frames 600 \
          --data-dir "$data/$run" "$@" 2>/dev/null | grep '^Frame time')"
  echo "run $run: $line" >&2
  medians+=("$(sed -E 's/.*median ([0-9.]+) ms, p99.*/\1/' <<<"$line")")
done
sorted="$(printf '%s\n' "${medians[@]}" | sort -g | tr '\n' ' ')"
read -r lo mid hi <<<"$sorted"
echo "level $level at $size $*: median frame min $lo / median $mid / max $hi ms"
