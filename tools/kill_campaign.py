#!/usr/bin/env python3
"""Kills --autoplay --campaign runs at random moments and checks what a player would find next time.

Each trial plays a campaign from a fresh data folder, kills it with SIGKILL after a random time, then
checks the folder: the live state file and its backup are never one inode, the state file loads with
the game's own loader (a headless start that reports "Persistent data corrupted"/"missing" counts as
broken), and every level the run reported as won (its JSON line printed before the kill) still has
its stars on disk. Prints one line of figures; exit status 1 when any count is not 0.

    tools/kill_campaign.py --binary build/dev/stompville --kills 500 --jobs 6
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

KEYS = ["coinCount", "rageCount", "firebreathCount", "meteorCount", "laserbotCount", "timesLaunched", "soundMuted",
        "levelData", "gorlaxStats", "dailyReward", "persistentMonsterData", "selectedMonster", "askedRateUs",
        "askedRateUsCount", "controls", "reviveCount", "dateInstalled", "rflag"]


def read_state(path):
    try:
        with open(path, "rb") as f:
            doc = json.loads(f.read().decode("utf-8"))
    except (OSError, ValueError):
        return None
    if not isinstance(doc, dict) or any(k not in doc for k in KEYS):
        return None
    return doc


def trial(args, index, rng_seed):
    rng = random.Random(rng_seed)
    folder = tempfile.mkdtemp(prefix="stomp_kill_")
    result = {"broken": 0, "lost": 0, "shared": 0, "aside": 0, "backupUsed": 0, "won": 0, "error": ""}
    try:
        delay = rng.uniform(args.min_delay, args.max_delay)
        proc = subprocess.Popen([args.binary, "--autoplay", "--campaign", "--data-dir", folder,
                                 "--seed", str(rng.randrange(1, 1 << 30))],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        won = set()
        lock = threading.Lock()

        def reader():
            for line in proc.stdout:
                try:
                    doc = json.loads(line)
                except ValueError:
                    continue
                if doc.get("outcome") == "won" and doc.get("stars", 0) > 0 and doc.get("mode") == "normal":
                    with lock:
                        won.add(doc["level"])
        thread = threading.Thread(target=reader, daemon=True)
        thread.start()
        time.sleep(delay)
        with lock:
            won_before_kill = set(won)
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        thread.join(timeout=5)
        result["won"] = len(won_before_kill)

        state = os.path.join(folder, "state.json")
        backup = state + ".bak"
        if os.path.exists(state) and os.path.exists(backup):
            a, b = os.stat(state), os.stat(backup)
            if (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino):
                result["shared"] = 1
        if os.path.exists(state) and read_state(state) is None:
            result["backupUsed"] = 1  # the live file is not whole: only its backup can help
        # The game's own start: its loader says whether the progress is there.
        check = subprocess.run([args.binary, "--headless", "--frames", "1", "--scene", "MenuMap", "--data-dir", folder],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
        if "Persistent data corrupted" in check.stderr or "Persistent data missing" in check.stderr:
            result["aside"] = 1
        loaded = read_state(state) if os.path.exists(state) else None
        if (won_before_kill and loaded is None) or (os.path.exists(state) and loaded is None):
            result["broken"] = 1
        if loaded is not None:
            levels = loaded["levelData"]
            for level in won_before_kill:
                entry = levels[level - 1] if 0 < level <= len(levels) else None
                if not entry or not (any(entry["starsEarned"]) or entry["enemyStarEarned"]):
                    result["lost"] += 1
        elif won_before_kill:
            result["lost"] += len(won_before_kill)
    except Exception as error:  # a fault of the tool, reported, never hidden
        result["error"] = f"{type(error).__name__}: {error}"
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default="build/dev/stompville")
    parser.add_argument("--kills", type=int, default=500)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--min-delay", type=float, default=0.2)
    parser.add_argument("--max-delay", type=float, default=8.0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.kills < 1 or args.kills > 100000 or args.jobs < 1 or args.jobs > 64 or not (0 <= args.min_delay <= args.max_delay <= 3600):
        parser.error("--kills 1..100000, --jobs 1..64, 0 <= --min-delay <= --max-delay <= 3600")
    if not os.access(args.binary, os.X_OK):
        parser.error(f"no program at {args.binary}")
    master = random.Random(args.seed)
    seeds = [master.randrange(1 << 62) for _ in range(args.kills)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda i: trial(args, i, seeds[i]), range(args.kills)))
    totals = {k: sum(r[k] for r in results) for k in ("broken", "lost", "shared", "aside", "backupUsed", "won")}
    errors = [r["error"] for r in results if r["error"]]
    print(f"kills {len(results)}: files broken {totals['broken']}, progress lost {totals['lost']}, "
          f"shared inodes {totals['shared']}; levels won before the kills {totals['won']}, "
          f"starts that reported a bad state file {totals['aside']}, live file not whole {totals['backupUsed']}, "
          f"tool errors {len(errors)}")
    for error in errors[:5]:
        print("error:", error, file=sys.stderr)
    bad = totals["broken"] or totals["lost"] or totals["shared"] or totals["aside"] or errors
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
