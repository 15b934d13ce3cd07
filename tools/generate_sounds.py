#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/sounds/*.wav (16-bit mono PCM) and writes the
authored sound list (ids, clips, channels, volumes, pitches) to assets/settings/sound_table.json.

Standard library only; the same run always writes the same bytes. Re-run after changing a recipe:
    python3 tools/generate_sounds.py
--check writes nothing and exits 1 when a file would change.
"""
import io
import json
import math
import os
import random
import struct
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "assets", "sounds")
TABLE = os.path.join(ROOT, "assets", "settings", "sound_table.json")
RATE = 11025
TAU = 2.0 * math.pi


def n(seconds):
    return int(seconds * RATE)


def env(i, total, attack=0.005, curve=3.0):
    """Fast attack, then a decay to silence at the end of the clip."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * (1.0 - i / total) ** curve


def tone(seconds, f0, f1=None, shape="sine", curve=3.0, attack=0.005):
    f1 = f0 if f1 is None else f1
    total, phase, out = n(seconds), 0.0, []
    for i in range(total):
        f = f0 + (f1 - f0) * i / total
        phase += TAU * f / RATE
        if shape == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "saw":
            s = 2.0 * ((phase / TAU) % 1.0) - 1.0
        else:
            s = math.sin(phase)
        out.append(s * env(i, total, attack, curve))
    return out


def noise(seconds, seed, smooth=0.0, curve=2.0, attack=0.002):
    """White noise through a one-pole low-pass (smooth 0..1: more = darker)."""
    rng, total, y, out = random.Random(seed), n(seconds), 0.0, []
    for i in range(total):
        y = smooth * y + (1.0 - smooth) * rng.uniform(-1.0, 1.0)
        out.append(y * env(i, total, attack, curve))
    return out


def mix(*parts):
    total = max(len(p) for p, _ in parts)
    out = [0.0] * total
    for p, gain in parts:
        for i, s in enumerate(p):
            out[i] += s * gain
    return out


def seq(*parts):
    out = []
    for p in parts:
        out += p
    return out


def silence(seconds):
    return [0.0] * n(seconds)


def music():
    """A four-second loop: a bass line and a square-wave riff, whole notes so the loop joins cleanly."""
    beat, out = 0.25, []
    bass = [55, 55, 65.4, 49] * 4
    riff = [220, 261.6, 329.6, 261.6, 196, 246.9, 293.7, 246.9] * 2
    for k in range(16):
        b = tone(beat, bass[k], shape="saw", curve=1.0, attack=0.01)
        r = tone(beat, riff[k], shape="square", curve=2.0, attack=0.005)
        out += mix((b, 0.45), (r, 0.18))
    return out


def recipes():
    return {
        "music": music(),
        "Click": tone(0.05, 1800, 900, curve=4),
        "ClockTick": mix((tone(0.06, 2400, curve=6), 0.6), (noise(0.06, 1, 0.2, 6), 0.3)),
        "CoinCollected": seq(tone(0.08, 988, shape="square", curve=1), tone(0.17, 1319, shape="square", curve=2)),
        "RageCollected": tone(0.4, 220, 880, shape="saw", curve=1.5),
        "HeartCollected": seq(tone(0.12, 523, curve=1), tone(0.12, 659, curve=1), tone(0.16, 784, curve=2)),
        "PlayerHit": mix((tone(0.25, 180, 70, shape="square"), 0.5), (noise(0.25, 2, 0.5), 0.5)),
        "PlayerHitsBoss": mix((tone(0.25, 260, 120, shape="saw"), 0.5), (noise(0.25, 3, 0.4), 0.4)),
        "BossDeath": mix((tone(0.8, 140, 30, shape="saw", curve=1.5), 0.5), (noise(0.8, 4, 0.8, 1.5), 0.7)),
        "Monster_Rage": mix((tone(0.8, 90, 60, shape="saw", curve=1.2, attack=0.05), 0.6),
                            (noise(0.8, 5, 0.7, 1.2, 0.05), 0.5)),
        "LaserBotSpawn": tone(0.35, 300, 1500, shape="square", curve=1.5),
        "LaserBotDespawn": tone(0.35, 1500, 300, shape="square", curve=1.5),
        "LaserShot": mix((tone(0.25, 2200, 400, shape="saw"), 0.6), (noise(0.25, 6, 0.1, 4), 0.2)),
        "Monster_Footstep0": mix((tone(0.14, 70, 40), 0.8), (noise(0.14, 7, 0.85, 4), 0.6)),
        "Monster_Footstep1": mix((tone(0.14, 62, 36), 0.8), (noise(0.14, 8, 0.85, 4), 0.6)),
        "Monster_FootstepWater0": mix((noise(0.2, 9, 0.3, 2.5), 0.6), (tone(0.2, 400, 150, curve=3), 0.3)),
        "Monster_FootstepWater1": mix((noise(0.2, 10, 0.3, 2.5), 0.6), (tone(0.2, 350, 130, curve=3), 0.3)),
        "Monster_Breath": mix((noise(0.6, 11, 0.6, 1.5, 0.08), 0.7), (tone(0.6, 110, 80, shape="saw", curve=1.5), 0.3)),
        "Building_Crash0": mix((noise(0.5, 12, 0.75, 1.8), 0.8), (tone(0.5, 60, 35, curve=2), 0.4)),
        "Building_Crash1": seq(noise(0.12, 13, 0.7, 1.0), noise(0.38, 14, 0.8, 1.8)),
        "Explosion1": mix((noise(0.45, 15, 0.8, 2.0), 0.9), (tone(0.45, 80, 30, curve=2), 0.4)),
        "Explosion2": mix((noise(0.45, 16, 0.7, 2.2), 0.9), (tone(0.45, 95, 35, curve=2), 0.4)),
        "Explosion3": mix((noise(0.45, 17, 0.85, 1.8), 0.9), (tone(0.45, 70, 25, curve=2), 0.4)),
        "HalloweenPumpkin": seq(noise(0.08, 18, 0.5, 2), tone(0.3, 330, 165, shape="square", curve=2)),
    }


# id -> (channel, volume, volume fluctuation, pitch, pitch fluctuation)
SETTINGS = {
    "music": ("Master/Music", 0.6, 0.0, 1.0, 0.0),
    "Click": ("Master/UI", 0.7, 0.0, 1.0, 0.0),
    "ClockTick": ("Master/UI", 0.6, 0.0, 1.0, 0.0),
    "CoinCollected": ("Master/SFX", 0.5, 0.05, 1.0, 0.08),
    "RageCollected": ("Master/SFX", 0.6, 0.0, 1.0, 0.0),
    "HeartCollected": ("Master/SFX", 0.6, 0.0, 1.0, 0.0),
    "PlayerHit": ("Master/SFX", 0.7, 0.1, 1.0, 0.1),
    "PlayerHitsBoss": ("Master/SFX", 0.7, 0.1, 1.0, 0.1),
    "BossDeath": ("Master/SFX", 0.9, 0.0, 1.0, 0.0),
    "Monster_Rage": ("Master/SFX", 0.9, 0.0, 1.0, 0.05),
    "LaserBotSpawn": ("Master/SFX", 0.6, 0.0, 1.0, 0.0),
    "LaserBotDespawn": ("Master/SFX", 0.6, 0.0, 1.0, 0.0),
    "LaserShot": ("Master/SFX", 0.6, 0.1, 1.0, 0.1),
    "Monster_Footstep0": ("Master/SFX", 0.5, 0.1, 1.0, 0.1),
    "Monster_Footstep1": ("Master/SFX", 0.5, 0.1, 1.0, 0.1),
    "Monster_FootstepWater0": ("Master/SFX", 0.5, 0.1, 1.0, 0.1),
    "Monster_FootstepWater1": ("Master/SFX", 0.5, 0.1, 1.0, 0.1),
    "Monster_Breath": ("Master/SFX", 0.7, 0.0, 1.0, 0.1),
    "Building_Crash0": ("Master/SFX", 0.7, 0.1, 1.0, 0.15),
    "Building_Crash1": ("Master/SFX", 0.7, 0.1, 1.0, 0.15),
    "Explosion1": ("Master/SFX", 0.6, 0.1, 1.0, 0.15),
    "Explosion2": ("Master/SFX", 0.6, 0.1, 1.0, 0.15),
    "Explosion3": ("Master/SFX", 0.6, 0.1, 1.0, 0.15),
    "HalloweenPumpkin": ("Master/SFX", 0.6, 0.0, 1.0, 0.1),
}


def wav_bytes(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 * 32767 / peak
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return out.getvalue()


def write_file(path, data, check, changed):
    """Writes `data` (bytes) unless the file holds exactly that; under --check only notes the file."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    changed.append(path)
    if check:
        print(f"would change {os.path.relpath(path, ROOT)}")
        return
    with open(path, "wb") as f:
        f.write(data)


def main(args):
    check = args == ["--check"]
    if args and not check:
        print(f"usage: {os.path.basename(sys.argv[0])} [--check]: unknown argument {args[0]}", file=sys.stderr)
        return 2
    os.makedirs(SOUNDS, exist_ok=True)
    clips = recipes()
    assert set(clips) == set(SETTINGS), "every clip needs settings and every setting a clip"
    total = 0
    changed = []
    for name, samples in clips.items():
        data = wav_bytes(samples)
        write_file(os.path.join(SOUNDS, name + ".wav"), data, check, changed)
        total += len(data)
    table = {"sounds": [
        {"name": name, "clip": name, "output": ch, "volume": v, "volumeFluctuation": vf, "pitch": p,
         "pitchFluctuation": pf}
        for name, (ch, v, vf, p, pf) in SETTINGS.items()]}
    write_file(TABLE, (json.dumps(table, indent=2) + "\n").encode(), check, changed)
    if check:
        return 1 if changed else 0
    print(f"{len(clips)} clips, {total // 1024} KB in {os.path.relpath(SOUNDS, ROOT)}; table {os.path.relpath(TABLE, ROOT)}")


    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
