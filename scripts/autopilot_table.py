#!/usr/bin/env python3
"""Plays every shipped level in every mode on a few seeds with the autopilot and prints the table.

usage: scripts/autopilot_table.py [--game PATH] [--modes normal,hard1,hard2] [--seeds 1,2] [--jobs N]
                                  [--levels 1-15]

Each cell is one headless `--autoplay` run of the game (release build by default): its outcome, the
game seconds it took and the health the player's monster had left. The runs go in parallel, JOBS at a
time (default: the cores this process may use). Prints a Markdown table on stdout (a row per level, a
column per mode and seed), then for each mode the share of runs won; progress goes to stderr. Exits 1
when a run could not be started or printed no result line.
"""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
USAGE = __doc__.strip().splitlines()[2]


def fail(message):
    print(f"autopilot_table: {message}", file=sys.stderr)
    print(USAGE, file=sys.stderr)
    sys.exit(2)


def parse_list(text, name, convert=str):
    try:
        values = [convert(v) for v in text.split(",") if v]
    except ValueError:
        fail(f"bad value for {name}: {text!r}")
    if not values:
        fail(f"empty value for {name}")
    return values


def parse_levels(text):
    if "-" in text:
        low, _, high = text.partition("-")
        try:
            return list(range(int(low), int(high) + 1))
        except ValueError:
            fail(f"bad value for --levels: {text!r}")
    return parse_list(text, "--levels", int)


def shipped_level_count():
    with open(os.path.join(ROOT, "assets", "templates", "GameManager.json")) as f:
        manager = json.load(f)
    for o in manager["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "LevelManager":
                return len(c.get("fields", {}).get("levels", []))
    return 0


def play(game, level, mode, seed):
    with tempfile.TemporaryDirectory(prefix="stomp_table_") as data:
        run = subprocess.run([game, "--headless", "--autoplay", "--level", str(level), "--mode", mode,
                              "--seed", str(seed), "--data-dir", data],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in run.stdout.splitlines():
        if line.startswith("{"):
            return json.loads(line)
    return None


def main(argv):
    game = os.path.join(ROOT, "build", "release", "stompville")
    modes, seeds, jobs, levels = ["normal", "hard1", "hard2"], [1, 2], len(os.sched_getaffinity(0)), None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        if arg not in ("--game", "--modes", "--seeds", "--jobs", "--levels"):
            fail(f"unknown option {arg!r}")
        if not args:
            fail(f"{arg} needs a value")
        value = args.pop(0)
        if arg == "--game":
            game = value
        elif arg == "--modes":
            modes = parse_list(value, arg)
            for m in modes:
                if m not in ("normal", "hard1", "hard2", "free"):
                    fail(f"bad mode {m!r}")
        elif arg == "--seeds":
            seeds = parse_list(value, arg, int)
        elif arg == "--jobs":
            jobs = parse_list(value, arg, int)[0]
            if jobs < 1:
                fail("--jobs must be at least 1")
        else:
            levels = parse_levels(value)
    if not os.access(game, os.X_OK):
        print(f"autopilot_table: no game at {game} (build it: make release)", file=sys.stderr)
        return 1
    if levels is None:
        levels = list(range(1, shipped_level_count() + 1))
    cells = [(level, mode, seed) for level in levels for mode in modes for seed in seeds]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(play, game, *cell): cell for cell in cells}
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            results[futures[future]] = future.result()
            print(f"\r{done}/{len(cells)} runs", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    columns = [(mode, seed) for mode in modes for seed in seeds]
    print("| level | " + " | ".join(f"{m} s{s}" for m, s in columns) + " |")
    print("|---|" + "---|" * len(columns))
    missing = 0
    for level in levels:
        row = []
        for mode, seed in columns:
            r = results[(level, mode, seed)]
            if r is None:
                missing += 1
                row.append("no result")
                continue
            row.append(f"{r['outcome']} {float(r['simSeconds']):.0f} s {100 * float(r.get('healthLeft', 0)):.0f}%")
        print(f"| {level} | " + " | ".join(row) + " |")
    print()
    for mode in modes:
        runs = [results[(level, mode, seed)] for level in levels for seed in seeds]
        won = sum(1 for r in runs if r and r["outcome"] == "won")
        seconds = sorted(float(r["simSeconds"]) for r in runs if r)
        median = seconds[len(seconds) // 2] if seconds else 0.0
        print(f"{mode}: won {won} of {len(runs)} ({100 * won / len(runs):.0f}%), median {median:.0f} s of game time")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
