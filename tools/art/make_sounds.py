#!/usr/bin/python3
"""Writes the game's placeholder sound effects into gamedata/sounds/ as 16-bit
mono WAV files: a short thruster burst and two engine loops, made of filtered
noise from a fixed seed, so every run writes the same bytes. Commit the
files; the build does not generate them.

Usage: tools/art/make_sounds.py [GAMEDATA_FOLDER]
"""
import math
import os
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'gamedata')
RATE = 22050


def noise(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield (state / 0x3FFFFFFF) - 1.0


def write(name, seconds, seed, smoothing, hum, envelope):
    source = noise(seed)
    level = 0.0
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        level += (next(source) - level) * smoothing
        t = i / RATE
        value = (level * 0.8 + 0.2 * math.sin(2 * math.pi * hum * t)) * envelope(i / count)
        samples.append(max(-32767, min(32767, int(value * 20000))))
    os.makedirs(os.path.join(ROOT, 'sounds'), exist_ok=True)
    with wave.open(os.path.join(ROOT, 'sounds', name), 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack('<%dh' % len(samples), *samples))


# A burst that fades out; two loops that start and end at the same level.
write('snd_thruster_fire.wav', 0.35, 7, 0.35, 90, lambda p: (1.0 - p) ** 2)
write('snd_thruster1.wav', 1.0, 11, 0.12, 55, lambda p: 1.0)
write('snd_thruster2.wav', 1.0, 13, 0.2, 75, lambda p: 1.0)
