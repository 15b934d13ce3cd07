#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/sounds/*.wav (mono PCM: effects 16-bit at 11025 Hz,
the music tracks, about a minute each, 8-bit at 8000 Hz to stay small) and writes the authored sound
list (ids, clips, channels, volumes, pitches) to assets/settings/sound_table.json and into the game
manager template's SoundManager (its `sounds` field only).

Music: "music" plays on the map (and once at start-up), "music_day", "music_night" and "music_boss" in
the levels (the level interface's SceneMusic picks one by the level's record).

Standard library only; the same run always writes the same bytes. Re-run after changing a recipe:
    python3 tools/generate_sounds.py [--check]
--check changes nothing and exits 1 when a file would change.
"""
import json
import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "assets", "sounds")
TABLE = os.path.join(ROOT, "assets", "settings", "sound_table.json")
GAME_MANAGER = os.path.join(ROOT, "assets", "templates", "GameManager.json")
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


# ---- Music: one track per kind of scene, about a minute, looping on a bar line ----
MUSIC_RATE = 8000  # music is long: a lower rate and 8-bit samples keep each track under 600 KB

# kind -> (beats per minute, root in Hz, scale steps in semitones, chord roots by bar (scale degrees),
#          lead timbre, drum pattern, seed)
MUSIC = {
    "music": (100, 130.8, (0, 2, 4, 7, 9), (0, 3, 4, 0, 5, 3, 4, 4), "sine", "calm", 1),            # the map
    "music_day": (128, 146.8, (0, 2, 4, 5, 7, 9, 10), (0, 0, 3, 4, 0, 6, 3, 4), "square", "beat", 2),  # a level by day
    "music_night": (112, 110.0, (0, 2, 3, 5, 7, 8, 10), (0, 5, 3, 6, 0, 5, 6, 4), "saw", "soft", 3),   # a level by night
    "music_boss": (152, 98.0, (0, 1, 3, 5, 7, 8, 10), (0, 0, 5, 5, 3, 3, 1, 6), "square", "drive", 4),  # a boss fight
}


def music_track(kind):
    """Sections of eight bars (A, B, A with a lead an octave up, a break, A): a bass on the chord
    roots, arpeggiated chords, a lead that walks the scale, and drums. The length is a whole number
    of bars of at least 60 s, so the loop joins on the beat."""
    bpm, root, scale, chords, timbre, drums, seed = MUSIC[kind]
    rate = MUSIC_RATE
    beat = 60.0 / bpm
    bar = 4 * beat
    bars = int(math.ceil(60.0 / bar / 8.0)) * 8
    total = int(bars * bar * rate)
    out = [0.0] * total
    rng = random.Random(seed)

    def freq(degree, octave=0):
        steps = len(scale)
        o, d = divmod(degree, steps)
        return root * 2.0 ** (octave + o + scale[d] / 12.0)

    def note(start, seconds, f, gain, shape="sine", curve=2.0, attack=0.004):
        i0, count = int(start * rate), int(seconds * rate)
        phase, step = 0.0, TAU * f / rate
        for i in range(count):
            k = i0 + i
            if k >= total:
                break
            phase += step
            if shape == "square":
                v = 1.0 if math.sin(phase) >= 0 else -1.0
            elif shape == "saw":
                v = 2.0 * ((phase / TAU) % 1.0) - 1.0
            elif shape == "tri":
                v = 2.0 * abs(2.0 * ((phase / TAU) % 1.0) - 1.0) - 1.0
            else:
                v = math.sin(phase)
            t = i / rate
            a = min(1.0, t / attack)
            out[k] += gain * v * a * (1.0 - i / count) ** curve

    def hit(start, kind_, gain):
        i0 = int(start * rate)
        if kind_ == "kick":
            count, phase = int(0.18 * rate), 0.0
            for i in range(count):
                if i0 + i >= total:
                    break
                f = 120.0 - 80.0 * i / count
                phase += TAU * f / rate
                out[i0 + i] += gain * math.sin(phase) * (1.0 - i / count) ** 2
        else:
            count = int((0.14 if kind_ == "snare" else 0.04) * rate)
            y = 0.0
            for i in range(count):
                if i0 + i >= total:
                    break
                x = rng.uniform(-1.0, 1.0)
                y = (0.5 * y + 0.5 * x) if kind_ == "snare" else (x - y) * 0.5
                if kind_ != "snare":
                    y = x - 0.7 * y
                out[i0 + i] += gain * y * (1.0 - i / count) ** 2

    lead_degree = 7
    for b in range(bars):
        section = (b // 8) % 5  # A, B, A+, break, A
        t0 = b * bar
        chord = chords[b % len(chords)] + (2 if section == 1 else 0)
        # Bass: the chord root on every beat (the break: on the first only).
        for k in range(4 if section != 3 else 1):
            note(t0 + k * beat, beat * 0.9, freq(chord, -1), 0.34, "tri", 1.5)
        # Chord arpeggio in eighths.
        for k in range(8):
            degree = chord + (0, 2, 4, 2)[k % 4]
            note(t0 + k * beat / 2, beat / 2, freq(degree), 0.10, "sine", 2.5)
        # Lead: a walk on the scale, two notes a beat, resting now and then.
        if section != 3:
            octave = 1 if section == 2 else 0
            for k in range(8):
                if rng.random() < 0.2:
                    continue
                lead_degree = max(3, min(12, lead_degree + rng.choice((-2, -1, -1, 0, 1, 1, 2))))
                if k == 0:
                    lead_degree = chord + 7  # the bar starts on the chord
                note(t0 + k * beat / 2, beat / 2 * 0.95, freq(lead_degree, octave), 0.13, timbre, 1.8)
        # Drums.
        if drums == "calm":
            pattern = {"kick": (0, 2), "hat": (1, 3)}
        elif drums == "soft":
            pattern = {"kick": (0, 2.5), "snare": (2,), "hat": (0.5, 1.5, 2.5, 3.5)}
        elif drums == "beat":
            pattern = {"kick": (0, 1, 2, 3), "snare": (1, 3), "hat": (0.5, 1.5, 2.5, 3.5)}
        else:
            pattern = {"kick": (0, 0.5, 1.5, 2, 2.5, 3.5), "snare": (1, 3), "hat": tuple(k / 2 for k in range(8))}
        if section == 3:
            pattern = {"hat": pattern.get("hat", ())}
        for kind_, beats in pattern.items():
            gain = {"kick": 0.5, "snare": 0.25, "hat": 0.08}[kind_]
            for at in beats:
                hit(t0 + at * beat, kind_, gain)
    return out


def recipes():
    return {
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
    "music_day": ("Master/Music", 0.6, 0.0, 1.0, 0.0),
    "music_night": ("Master/Music", 0.6, 0.0, 1.0, 0.0),
    "music_boss": ("Master/Music", 0.6, 0.0, 1.0, 0.0),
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


def wav_bytes(samples, rate=RATE, bits=16):
    """A mono WAV file's bytes, normalised to 90 % of full scale (the mixer's limiter counts on clips
    staying below it)."""
    import io
    peak = max(1e-9, max(abs(s) for s in samples))
    if bits == 8:
        scale = 0.9 * 127 / peak
        frames = bytes(128 + int(round(s * scale)) for s in samples)
    else:
        scale = 0.9 * 32767 / peak
        frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(frames)
    return buf.getvalue()


def sound_list():
    return [{"name": name, "clip": name, "output": ch, "volume": v, "volumeFluctuation": vf, "pitch": p,
             "pitchFluctuation": pf}
            for name, (ch, v, vf, p, pf) in SETTINGS.items()]


def with_game_sounds(doc):
    """The game manager template with its SoundManager's sounds replaced by the list (the rest of the
    file as it is)."""
    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "SoundManager":
                c.setdefault("fields", {})["sounds"] = sound_list()
                return True
        return any([walk(ch) for ch in o.get("children", [])])
    if not any([walk(o) for o in doc["objects"]]):
        raise SystemExit("generate_sounds.py: no SoundManager in the game manager template")
    return doc


def main(argv):
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from scene_json import check_option, dump_like
    check = check_option(argv, "generate_sounds.py", __doc__)
    clips = {name: wav_bytes(samples) for name, samples in recipes().items()}
    for kind in MUSIC:
        clips[kind] = wav_bytes(music_track(kind), MUSIC_RATE, 8)
    assert set(clips) == set(SETTINGS), "every clip needs settings and every setting a clip"
    files = {os.path.join(SOUNDS, name + ".wav"): data for name, data in clips.items()}
    files[TABLE] = (json.dumps({"sounds": sound_list()}, indent=2) + "\n").encode()
    with open(GAME_MANAGER, encoding="utf-8") as f:
        current = f.read()
    files[GAME_MANAGER] = dump_like(with_game_sounds(json.loads(current)), current).encode()
    changed = []
    for path, data in files.items():
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        changed.append(os.path.relpath(path, ROOT))
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if check:
        for path in changed:
            print("would change", path)
        return 1 if changed else 0
    total = sum(len(d) for p, d in files.items() if p.endswith(".wav"))
    print(f"{len(clips)} clips, {total // 1024} KB in {os.path.relpath(SOUNDS, ROOT)}; wrote {len(changed)} files",
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
