#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for FUZZ_SECONDS (default 30) each, FUZZ_JOBS at a time,
# seeded from the shipped assets and tests/fuzz/seeds. The corpus grows in build/fuzz/corpus/<target> across runs; an input
# that breaks a target is kept in build/fuzz/artifacts/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-30}"
bin=build/fuzz/tests/fuzz
out=build/fuzz
mkdir -p "$out/artifacts"

# seed TARGET [PREFIX-BYTE] FILES...: copies the files into the target's corpus, each behind the
# one-byte prefix when the target reads one (the record kind, the clip kind).
seed() {
  local target="$1" prefix="$2"; shift 2
  local dir="$out/corpus/$target"
  mkdir -p "$dir"
  for f in "$@"; do
    [ -f "$f" ] || continue
    local name
    name="$(basename "$(dirname "$f")")_$(basename "$f")"
    if [ -n "$prefix" ]; then
      { printf "\\x$prefix"; cat "$f"; } > "$dir/seed_$name"
    else
      cp "$f" "$dir/seed_$name"
    fi
  done
}

seed state_file_fuzz "" tests/fuzz/seeds/state_file/*
seed scene_file_fuzz "" assets/scenes/*.json assets/templates/*.json
seed animator_controller_fuzz "" assets/animators/*.json
seed audio_clip_fuzz 00 assets/sounds/*.wav
seed audio_clip_fuzz 01 assets/sounds/*.ogg tests/fuzz/seeds/audio/*.ogg
seed settings_record_fuzz 00 assets/settings/levels/*.json
seed settings_record_fuzz 01 assets/settings/monsters/*.json
seed settings_record_fuzz 02 assets/settings/SaleData.json
seed settings_record_fuzz 07 assets/settings/upgrades/*.json
seed settings_record_fuzz 0a assets/settings/services.json
seed settings_record_fuzz 0b assets/settings/sound_table.json
seed remote_config_fuzz "" tests/fuzz/seeds/remote_config/* assets/settings/SaleData.json
seed mesh_file_fuzz "" assets/meshes/*.json
seed material_file_fuzz "" assets/materials/*.json
seed mixer_file_fuzz "" assets/sounds/*.mixer.json
seed png_texture_fuzz "" assets/textures/*.png assets/sprites/*.png
seed json_reader_fuzz "" assets/settings/*.json assets/animators/*.json assets/materials/*.json tests/fuzz/seeds/state_file/*
seed content_check_fuzz "" assets/scenes/*.json
mkdir -p "$out/corpus/launch_options_fuzz"
printf -- '--headless\0--frames\0600\0--seed=7\0--data-dir\0/tmp/stomp' > "$out/corpus/launch_options_fuzz/seed_run"
printf -- '--level\0002\0--mode=hard1\0--max-seconds\0002.5\0--ads=nofill' > "$out/corpus/launch_options_fuzz/seed_level"
printf -- '--ad-app-key=KEY\0--remote-config\0rc.json\0--assets=/a\0--scene\0MenuMap\0--help' > "$out/corpus/launch_options_fuzz/seed_paths"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# FUZZ_JOBS targets at a time (default: the cores this process may use), each for its full time.
jobs="${FUZZ_JOBS:-$(nproc)}"
run_target() {
  local target="$1" name log
  name="$(basename "$target")"
  log="$out/$name.log"
  if "$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 \
       -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" > "$log" 2>&1; then
    echo "fuzz: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $name FAILED (log: $log)"
    tail -n 30 "$log"
    return 1
  fi
}
failed=()
pids=()
names=()
wait_first() {
  if ! wait "${pids[0]}"; then failed+=("${names[0]}"); fi
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
}
for target in "$bin"/*_fuzz; do
  [ ${#pids[@]} -ge "$jobs" ] && wait_first
  run_target "$target" &
  pids+=("$!")
  names+=("$(basename "$target")")
done
while [ ${#pids[@]} -gt 0 ]; do wait_first; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
