#!/bin/bash
# Level 14's physics counts side by side, back to back on one pinned core: our whole headless frame
# (bench_physics' BM_PeerCounts, release build) and another engine's physics step alone (Debian's
# godot3-server on bench/godot_peer), settled and smashing. CPU time of the stepping thread on both
# sides. Usage: scripts/bench_peer.sh [CORE] (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-2}
case "$core" in ''|*[!0-9]*) echo "bench_peer.sh: CORE must be a core number" >&2; exit 2 ;; esac
bench=build/release/bench_physics
[ -x "$bench" ] || { echo "bench_peer.sh: $bench missing: run make release" >&2; exit 2; }
"$(dirname "$0")/install-deps.sh" --bench-peer
command -v godot3-server >/dev/null || { echo "bench_peer.sh: godot3-server could not be installed" >&2; exit 1; }
home=$(mktemp -d)   # the peer engine writes its settings under HOME
trap 'rm -rf "$home"' EXIT
taskset -c "$core" "$bench" --benchmark_filter=BM_PeerCounts 2>/dev/null | grep -o 'BM_PeerCounts/[01]\|medianUs=[0-9.]*' | paste - - |
    sed 's|BM_PeerCounts/0|ours settled: whole frame|; s|BM_PeerCounts/1|ours smashing: whole frame|'
for mode in "" --smashing; do
    HOME=$home taskset -c "$core" godot3-server --path bench/godot_peer -s peer.gd --fixed-fps 60 $mode 2>/dev/null |
        grep '^godot_physics_step_us' | sed "s|^|peer ${mode:---settled}: |"
done
