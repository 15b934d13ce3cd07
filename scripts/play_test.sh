#!/usr/bin/env bash
# Plays a level in the window as a person would, under Xvfb with synthetic mouse and key events
# (xdotool): from the map, the level's button, the play window's button; Escape pauses, and the pause
# window's MAP leads back to the map; there free play is bought and started, and left the same way;
# then the level again in normal mode, steering with keys and drags toward what the game's
# --player-hints line says is the nearest goal, until the win window shows.
# Screenshots (the game's F12 key) go to the output folder along the way, named for what they should
# show.
#
#   scripts/play_test.sh [path/to/stompville] [output folder]
#
# Level 1 in normal mode has no clock: its tasks (buildings, cars) end it, then the enemy assault
# does. PLAY_TEST_LEVEL_SECONDS passes the game's --level-seconds test option (for levels with a
# clock; default 0, the game as shipped). A first, headless run wins level 1 with the autopilot
# so that the saved state has a second level unlocked and the game opens on the map.
# PLAY_TEST_FIGHT_SECONDS caps the steering (default 900); PLAY_TEST_REQUIRE_WIN=0 passes without the
# win once everything before it worked.
# Exit status: 0 the win window showed; 1 it did not (the log says where it stopped); 77 skipped
# (no Xvfb or xdotool on this machine).
set -uo pipefail

bin="${1:-build/dev/stompville}"
out="${2:-$(mktemp -d -t stomp-play-XXXXXX)}"
level_seconds="${PLAY_TEST_LEVEL_SECONDS:-0}"
fight_seconds="${PLAY_TEST_FIGHT_SECONDS:-900}"
# 0: the run passes once the map, the play window, the level, the pause window, steering and the
# window's close worked, with the level's end only reported (the suite's short run).
require_win="${PLAY_TEST_REQUIRE_WIN:-1}"
# PLAY_TEST_LEVEL_SECONDS=0: the level's clock as authored.
clock_option=()
[ "$level_seconds" != 0 ] && clock_option=(--level-seconds "$level_seconds")

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "play test skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
[ -x "$bin" ] || { echo "play test: no game at $bin"; exit 1; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
data="$out/data"
rm -rf "$data" "$out"/*.png "$out"/game.log
mkdir -p "$data"

xvfb_pid=""
game_pid=""
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap finish EXIT

say() { echo "play test: $*"; }
fail() { say "FAILED: $*"; say "the game's log: $out/game.log"; tail -n 20 "$out/game.log" 2>/dev/null; exit 1; }

# A free display of its own, 1280x720.
display_file="$out/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$display_file" 2>"$out/xvfb.log" &
xvfb_pid=$!
# Up to 30 s: on a busy two-core machine Xvfb can take seconds to say its display number.
for _ in $(seq 300); do grep -qs '^[0-9]' "$display_file" && break; sleep 0.1; done
grep -qs '^[0-9]' "$display_file" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$display_file")"
say "display $DISPLAY, output in $out"

# 1. The saved state of a player who has won level 1 (headless, the autopilot).
"$bin" --headless --autoplay --level 1 "${clock_option[@]}" --data-dir "$data" >"$out/setup.json" 2>"$out/setup.log" ||
  fail "the set-up run could not win level 1: $(cat "$out/setup.json")"
grep -q '"outcome":"won"' "$out/setup.json" || fail "the set-up run did not win level 1: $(cat "$out/setup.json")"
# A returning player: the second level open as well, so the game opens on the map.
python3 - "$data/state.json" <<'PY' || fail "the saved state could not be prepared"
import json, sys
path = sys.argv[1]
state = json.load(open(path))
state["levelData"][1]["unlocked"] = True
state["coinCount"] = max(state.get("coinCount", 0), 1000)  # enough to buy the level's free play
json.dump(state, open(path, "w"))
PY

# 2. The game in its window, started as a player starts it.
cd "$out" || exit 1
"$bin" --data-dir "$data" "${clock_option[@]}" --player-hints --window 1280x720 >"$out/game.out" 2>"$out/game.log" &
game_pid=$!
wid=""
for _ in $(seq 100); do
  wid="$(xdotool search --name '^Stompville$' 2>/dev/null | head -n 1)"
  [ -n "$wid" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game quit before its window opened"
  sleep 0.2
done
[ -n "$wid" ] || fail "no game window"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

shots=0
# shot NAME: F12, then the game's numbered file renamed to NN-NAME.png.
shot() {
  shots=$((shots + 1))
  local file="stompville-$shots.png"
  xdotool key --window "$wid" F12 2>/dev/null || xdotool key F12
  for _ in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
  if [ -s "$file" ]; then
    mv "$file" "$(printf '%02d' "$shots")-$1.png"
    say "screenshot $(printf '%02d' "$shots")-$1.png"
  else
    say "screenshot $1 was not written"
  fi
}
# wait_log TEXT SECONDS: until the game's log holds TEXT.
wait_log() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$1" "$out/game.log" && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep "${3:-0.5}"; }
# close_ad: leaving a level may show an advert over the whole window (as the level-end window's
# buttons do); Escape closes it, as a player would with its round button.
close_ad() {
  sleep 1
  local opened closed
  for _ in $(seq 10); do
    opened="$(grep -cF 'Interstitial opened' "$out/game.log")"
    closed="$(grep -cF 'Interstitial closed' "$out/game.log")"
    [ "$opened" -le "$closed" ] && return 0
    xdotool key Escape
    sleep 0.5
  done
  fail "the advert did not close"
}
# wait_count TEXT N SECONDS: until the game's log holds TEXT at least N times.
wait_count() {
  local deadline=$((SECONDS + $3))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -cF -- "$1" "$out/game.log")" -ge "$2" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# drag X0 Y X1: a sideways swipe with the left button held.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  local steps=8 i
  for i in $(seq $steps); do
    xdotool mousemove "$(($1 + ($3 - $1) * i / steps))" "$2"
    sleep 0.03
  done
  xdotool mouseup 1
}
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# 3. The map: the level's button, then the play window's mode button.
wait_log 'Scene "MenuMap" shown' 60 || fail "the map did not show"
sleep 1.5
# The day's first map visit with the reward ready: the calendar has opened itself; CLOSE it.
shot daily-offer
click 753 507
shot map
click 240 300 1.2
shot play-window
click 536 433
wait_log 'Scene "Level01" shown' 60 || fail "the level did not start from the play window"
sleep 2
shot level-start
# The level's clock as the HUD shows it ("none" on level 1 in normal mode: its tasks end it, then
# the enemy assault); with --level-seconds no more than that.
wait_log 'Player hint:' 30 || fail "no player hint line in the log"
first_hint="$(grep -F 'Player hint:' "$out/game.log" | head -n 1)"
first_clock="$(sed -n 's/.*(clock \([0-9][0-9]:[0-9][0-9]\|none\),.*/\1/p' <<<"$first_hint")"
[ -n "$first_clock" ] || fail "the first hint shows no clock: $first_hint"
say "the level's clock at the start: $first_clock"
if [ "$level_seconds" != 0 ] && [ "$first_clock" != none ]; then
  clock_left=$((10#${first_clock%:*} * 60 + 10#${first_clock#*:}))
  [ "$clock_left" -le "$level_seconds" ] || fail "the clock shows ${clock_left} s, more than --level-seconds ${level_seconds}"
fi

# 4. Escape pauses and Escape again goes on.
xdotool key Escape
sleep 1
shot pause-window
xdotool key Escape
sleep 1

# 5. Out of the level and back: Escape, the pause window's MAP; on the map the level's button, free
# play bought (its locker's button) and started, then left the same way; then the level in normal mode.
# Screen points at 1280x720: the pause window's MAP, the play window's FREE PLAY and NORMAL.
pause_map=(817 400)
free_play=(330 433)
normal=(536 433)
xdotool key Escape
sleep 1
click "${pause_map[@]}" 1
wait_count 'Scene "MenuMap" shown' 2 60 || fail "the pause window's MAP did not lead to the map"
close_ad
sleep 1
shot map-from-pause
click 240 300 1.2
click "${free_play[@]}" 1
shot free-play-bought
grep -qF 'Free play of level 1' "$out/game.log" && fail "free play was not bought: $(grep -F 'Free play of level 1' "$out/game.log" | tail -n 1)"
click "${free_play[@]}"
wait_count 'Scene "Level01" shown' 2 60 || fail "free play did not start from the play window"
sleep 2
shot free-play
xdotool key Escape
sleep 1
click "${pause_map[@]}" 1
wait_count 'Scene "MenuMap" shown' 3 60 || fail "free play could not be left from the pause window"
close_ad
sleep 1
click 240 300 1.2
click "${normal[@]}"
wait_count 'Scene "Level01" shown' 3 60 || fail "the level did not start again from the map"
sleep 2

# 6. Steering by what the screen shows: the game's --player-hints line gives the bearing (+ right)
# and distance from the monster to the nearest goal of the level; the monster runs forward on its
# own, A/D turn it toward the goal, a sideways drag now and then does the same as a swipe, R is the
# rage button and E the special ability when the goal is close.
say "steering for at most ${fight_seconds} s"
deadline=$((SECONDS + fight_seconds))
next_shot=$((SECONDS + 30))
n=0
turns=0
ended=""
last_hint=""
while [ $SECONDS -lt $deadline ]; do
  if grep -qF 'Level end window shown' "$out/game.log"; then ended=1; break; fi
  kill -0 "$game_pid" 2>/dev/null || fail "the game quit while playing"
  n=$((n + 1))
  hint="$(grep -F 'Player hint: goal' "$out/game.log" | tail -n 1)"
  if [ -z "$hint" ] || [ "$hint" = "$last_hint" ]; then sleep 0.2; continue; fi
  last_hint="$hint"
  bearing="$(sed -n 's/.* bearing \(-\{0,1\}[0-9]*\) distance \([0-9.]*\).*/\1/p' <<<"$hint")"
  distance="$(sed -n 's/.* bearing \(-\{0,1\}[0-9]*\) distance \([0-9]*\).*/\2/p' <<<"$hint")"
  [ -n "$bearing" ] || continue
  magnitude=${bearing#-}
  if [ "$magnitude" -gt 10 ]; then
    key=d
    [ "$bearing" -lt 0 ] && key=a
    # About 50 degrees a second; short holds so the next look corrects the turn.
    hold_ms=$((magnitude * 20))
    [ $hold_ms -gt 700 ] && hold_ms=700
    if [ $((turns % 5)) -eq 4 ] && [ "$magnitude" -lt 60 ]; then
      # Now and then a swipe instead of the keys.
      if [ "$key" = d ]; then drag 500 420 $((500 + magnitude * 3)); else drag 760 420 $((760 - magnitude * 3)); fi
    else
      hold "$key" "$(printf '0.%03d' "$hold_ms")"
    fi
    turns=$((turns + 1))
  fi
  if [ -n "$distance" ] && [ "$distance" -lt 8 ] && [ $((n % 10)) -eq 0 ]; then xdotool key r; xdotool key e; fi
  if [ $SECONDS -ge $next_shot ]; then shot "playing-$n"; next_shot=$((SECONDS + 30)); fi
done
say "turned toward the goal $turns times; last hint: ${last_hint#*Player hint: }"
[ "$turns" -gt 0 ] || fail "no hint ever asked for a turn"
if [ -n "$ended" ]; then
  sleep 2
  if grep -qF 'Level end window shown: won' "$out/game.log"; then shot win-window; else shot level-lost; fi
else
  shot budget-spent
fi

# 7. The window's close: the game quits and keeps the progress.
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then fail "the game did not quit when its window was closed"; fi
wait "$game_pid"; status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game quit with status $status"
say "the game quit cleanly: $(tail -n 1 "$out/game.out")"
if [ -z "$ended" ]; then
  [ "$require_win" = 0 ] && { say "no level end within ${fight_seconds} s of steering (not required)"; exit 0; }
  fail "no level end within ${fight_seconds} s of steering"
fi
grep -qF 'Level end window shown: won' "$out/game.log" || fail "the level was lost"
say "won: the win window showed"
