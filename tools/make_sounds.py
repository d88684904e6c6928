#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/sounds/ as Ogg Vorbis files.

Everything is made from sine waves, a few harmonics and seeded noise (22050 Hz,
mono), then encoded by Debian's `oggenc` (package vorbis-tools) at quality 2
with a fixed stream serial number, so the files come out the same on every run:

    python3 tools/make_sounds.py            # writes assets/sounds/*.ogg
    python3 tools/make_sounds.py --out DIR  # writes them into DIR instead

One set of files serves every build: SDL_mixer reads them on desktop, the
browser's WebAudio on the web build, and the headless game reads their length.
Vorbis rather than Opus: the set is 94 KB (some 55 KB compressed in the web
build's data package, where the files' identical codebooks are stored once);
Opus comes down to that size only at 16 kbit/s and is 195 KB at 48 kbit/s
(docs/performance.md).
"""

import argparse
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import wave

RATE = 22050
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


class Noise:
    """A small linear congruential generator: the same noise on every Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, samples, start_s=0.0, gain=1.0, wrap=False):
    """Adds `samples` into `buf` from `start_s`; with wrap, what runs past the end
    continues at the start (so a loop has no seam)."""
    start = int(start_s * RATE)
    n = len(buf)
    for i, v in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * gain


def envelope(n, attack, release, hold_curve=None):
    """Linear attack, then an exponential-ish decay to zero at the end."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        if i < a:
            e = i / a
        else:
            e = 1.0
        tail = n - i
        if tail < r:
            e *= tail / r
        if hold_curve is not None:
            e *= hold_curve(i / n)
        out.append(e)
    return out


def tone(freq, seconds, harmonics=((1, 1.0),), attack=0.005, decay=4.0, release=0.02, vibrato=0.0):
    """A note: a sum of harmonics under an attack and an exponential decay."""
    n = int(seconds * RATE)
    env = envelope(n, attack, release)
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + vibrato * math.sin(2 * math.pi * 5.0 * t))
        v = 0.0
        for k, (mult, amp) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            v += amp * math.sin(phase[k])
        out.append(v * env[i] * math.exp(-decay * t))
    return out


def bell(freq, seconds, decay=3.0):
    return tone(freq, seconds, harmonics=((1, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.05)), decay=decay)


def lowpass(samples, cutoff):
    """One-pole low-pass filter."""
    alpha = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for v in samples:
        y += alpha * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [a - b for a, b in zip(samples, low)]


def normalise(samples, peak=0.8):
    m = max(1e-9, max(abs(v) for v in samples))
    return [v * peak / m for v in samples]


# Vorbis quality (-1 to 10): 2 keeps the music's pad and bells clean at about
# 20 kbit/s; the whole set is some 94 KB.
QUALITY = "2"


def wav_bytes(samples):
    frames = bytearray()
    for v in samples:
        v = max(-1.0, min(1.0, v))
        frames += struct.pack("<h", int(round(v * 32767)))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return out.getvalue()


def write(out_dir, name, samples):
    """Encodes the samples into out_dir/name.ogg through oggenc (from standard input)."""
    path = os.path.join(out_dir, name + ".ogg")
    subprocess.run(["oggenc", "--quiet", "-q", QUALITY, "--serial", "1", "-o", path, "-"],
                   input=wav_bytes(samples), check=True)
    print("wrote", os.path.relpath(path), "%.2f s, %d bytes" % (len(samples) / RATE, os.path.getsize(path)))


def note_freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


# --- the effects -------------------------------------------------------------------


def ui_click():
    """A soft, bright tick for buttons."""
    n = Noise(11)
    click = tone(1900, 0.06, harmonics=((1, 1.0), (1.5, 0.3)), attack=0.001, decay=70)
    burst = [n.next() * math.exp(-i / (0.004 * RATE)) * 0.5 for i in range(int(0.02 * RATE))]
    buf = silence(0.07)
    mix_into(buf, click)
    mix_into(buf, highpass(burst, 2000))
    return normalise(buf, 0.6)


def piece_tap():
    """A wooden knock for puzzle pieces."""
    n = Noise(23)
    knock = tone(520, 0.12, harmonics=((1, 1.0), (2.3, 0.4), (3.9, 0.15)), attack=0.001, decay=38)
    thud = lowpass([n.next() * math.exp(-i / (0.01 * RATE)) for i in range(int(0.05 * RATE))], 900)
    buf = silence(0.13)
    mix_into(buf, knock)
    mix_into(buf, thud, gain=1.5)
    return normalise(buf, 0.65)


def whoosh(seconds=0.5, seed=5, peak=0.6):
    """Air rushing past: noise through a low-pass whose cutoff rises and falls."""
    n = Noise(seed)
    count = int(seconds * RATE)
    out, y = [], 0.0
    for i in range(count):
        p = i / count
        shape = math.sin(math.pi * p) ** 2
        cutoff = 300 + 2600 * shape
        alpha = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
        y += alpha * (n.next() - y)
        out.append(y * shape)
    return normalise(out, peak)


def slide():
    """A short swish with a low body: a puzzle piece sliding."""
    buf = silence(0.22)
    mix_into(buf, whoosh(0.2, seed=8, peak=0.5))
    mix_into(buf, tone(180, 0.2, harmonics=((1, 1.0), (2, 0.3)), attack=0.02, decay=12), gain=0.3)
    return normalise(buf, 0.55)


def wrong():
    """Two soft descending tones: a refused move."""
    harm = ((1, 1.0), (3, 0.25), (5, 0.08))
    buf = silence(0.36)
    mix_into(buf, tone(330, 0.16, harmonics=harm, attack=0.005, decay=6), 0.0)
    mix_into(buf, tone(247, 0.2, harmonics=harm, attack=0.005, decay=6), 0.15)
    return normalise(buf, 0.55)


def door_creak():
    """A creaking hinge (a rough, wavering low tone) followed by a soft thump."""
    n = Noise(42)
    seconds = 1.1
    count = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(count):
        t = i / RATE
        p = i / count
        f = 140 + 90 * math.sin(2 * math.pi * 0.9 * t) + 25 * math.sin(2 * math.pi * 7.3 * t)
        phase += 2 * math.pi * f / RATE
        # Stick-slip friction: a pulse train with a little jitter.
        saw = (phase / (2 * math.pi)) % 1.0
        v = (saw * 2 - 1) * 0.6 + 0.25 * n.next()
        amp = math.sin(math.pi * min(1.0, p * 1.15)) ** 0.7 if p < 0.87 else 0.0
        out.append(v * amp)
    creak = lowpass(highpass(out, 120), 2400)
    thump = lowpass([n.next() * math.exp(-i / (0.03 * RATE)) for i in range(int(0.2 * RATE))], 300)
    buf = silence(seconds + 0.15)
    mix_into(buf, creak, gain=0.7)
    mix_into(buf, thump, start_s=0.95, gain=2.5)
    mix_into(buf, tone(70, 0.25, attack=0.002, decay=14), start_s=0.95, gain=0.6)
    return normalise(buf, 0.7)


def pickup():
    """A rising arpeggio of bells: an object taken."""
    buf = silence(0.8)
    for k, midi in enumerate((72, 76, 79, 84)):
        mix_into(buf, bell(note_freq(midi), 0.5, decay=6), start_s=k * 0.07, gain=0.6)
    return normalise(buf, 0.6)


def item_used():
    """Two bell notes a fifth apart: an item used on its target."""
    buf = silence(0.9)
    mix_into(buf, bell(note_freq(67), 0.7, decay=4), 0.0)
    mix_into(buf, bell(note_freq(74), 0.7, decay=4), 0.1, gain=0.8)
    mix_into(buf, piece_tap(), 0.0, gain=0.5)
    return normalise(buf, 0.6)


def remove_pop():
    """A short falling blip: an item leaves the inventory."""
    count = int(0.22 * RATE)
    out, phase = [], 0.0
    for i in range(count):
        p = i / count
        f = 880 * (1 - 0.55 * p)
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * (1 - p) ** 2)
    return normalise(out, 0.5)


def fanfare():
    """A bright major arpeggio rising into a held chord: the game is won."""
    buf = silence(2.6)
    melody = (60, 64, 67, 72, 76, 79)
    for k, midi in enumerate(melody):
        mix_into(buf, bell(note_freq(midi), 0.8, decay=3), start_s=k * 0.11, gain=0.5)
    chord_start = len(melody) * 0.11 + 0.05
    for midi in (72, 76, 79, 84):
        mix_into(
            buf,
            tone(note_freq(midi), 1.8, harmonics=((1, 1.0), (2, 0.3), (3, 0.1)), attack=0.03, decay=1.4,
                 release=0.3, vibrato=0.004),
            start_s=chord_start,
            gain=0.3,
        )
    return normalise(buf, 0.7)


# --- the music ------------------------------------------------------------------------


def music():
    """About 16 s of calm music that loops without a seam: a slow pad over four
    chords, a soft bass and a bell melody. Notes that ring past the end of the
    loop continue at its start, so the join cannot be heard."""
    bpm = 90.0
    beat = 60.0 / bpm
    bars = 6  # 4 beats each: 16 s at 90 bpm
    length = bars * 4 * beat
    buf = [0.0] * int(round(length * RATE))
    # Am - F - C - G - Am - G, as (root, chord tones) in MIDI numbers.
    chords = [(57, (69, 72, 76)), (53, (65, 69, 72)), (48, (67, 72, 76)), (55, (67, 71, 74)),
              (57, (69, 72, 76)), (55, (67, 71, 74))]
    for bar, (root, tones) in enumerate(chords):
        start = bar * 4 * beat
        for midi in tones:
            pad = tone(note_freq(midi), 4 * beat + 0.6, harmonics=((1, 1.0), (2, 0.15)), attack=0.6, decay=0.25,
                       release=0.6, vibrato=0.002)
            mix_into(buf, pad, start, gain=0.09, wrap=True)
        for b in (0, 2):
            mix_into(buf, tone(note_freq(root - 12), 1.6 * beat, harmonics=((1, 1.0), (2, 0.2)), attack=0.02,
                               decay=1.2), start + b * beat, gain=0.22, wrap=True)
    # A gentle melody: (bar, beat, midi, beats).
    melody = [
        (0, 0, 76, 1.5), (0, 1.5, 74, 0.5), (0, 2, 72, 2),
        (1, 0, 69, 1), (1, 1, 72, 1), (1, 2, 77, 2),
        (2, 0, 76, 1.5), (2, 1.5, 74, 0.5), (2, 2, 72, 1), (2, 3, 67, 1),
        (3, 0, 71, 2), (3, 2, 74, 2),
        (4, 0, 76, 1), (4, 1, 81, 1), (4, 2, 79, 1), (4, 3, 76, 1),
        (5, 0, 74, 2), (5, 2, 71, 1), (5, 3, 74, 1),
    ]
    for bar, b, midi, beats in melody:
        mix_into(buf, bell(note_freq(midi), beats * beat + 0.8, decay=2.2), bar * 4 * beat + b * beat, gain=0.16,
                 wrap=True)
    return normalise(buf, 0.55)


# File names describe the sound; the scene maps the game's sound names onto
# them ("Clk_snd" and "clk_snd" differ only in case, which some file systems
# cannot tell apart).
SOUNDS = {
    "music_loop": music,  # Bg_snd
    "room_whoosh": lambda: whoosh(0.5, seed=5, peak=0.55),  # Bgmove_snd
    "button_click": ui_click,  # Clk_snd
    "piece_tap": piece_tap,  # clk_snd
    "piece_slide": slide,  # move_btn_snd
    "wrong_move": wrong,  # wrong_clk_snd
    "door_creak": door_creak,  # Dooropen_snd
    "pickup_chime": pickup,  # objtake_snd
    "item_used": item_used,  # Objhit_snd
    "item_removed": remove_pop,  # iobj_remove_snd
    "fanfare": fanfare,  # Gameover_snd
}


def main():
    parser = argparse.ArgumentParser(description="Synthesises the game's sounds as Ogg Vorbis files.")
    parser.add_argument("--out", default=OUT_DIR, help="the folder to write (default: assets/sounds)")
    out_dir = parser.parse_args().out
    if shutil.which("oggenc") is None:
        sys.exit("make_sounds.py: oggenc is missing (Debian package vorbis-tools; `make deps-test` installs it)")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        write(out_dir, name, make())


if __name__ == "__main__":
    main()
