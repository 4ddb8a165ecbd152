#!/usr/bin/python3
"""Composes the game's music and writes it into gamedata/sounds/music.ogg: a
calm loop of 30 seconds at 96 beats a minute (soft pad chords, a bass line, an
arpeggio and a light pulse of filtered noise), made from fixed numbers so every
run composes the same samples. The samples are encoded to Ogg Vorbis with
oggenc (vorbis-tools) under a fixed stream serial. Commit the .ogg; the build
does not compose it.

Usage: tools/art/make_music.py [GAMEDATA_FOLDER]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'gamedata')
RATE = 44100
BEAT = 60.0 / 96.0
BAR = 4 * BEAT
# A minor, F major, C major, G major, three times: 12 bars of 2.5 seconds.
CHORDS = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)] * 3
SECONDS = BAR * len(CHORDS)


def hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def compose():
    count = int(RATE * SECONDS)
    left = [0.0] * count
    right = [0.0] * count

    def add(start, length, freq, gain, pan, shape):
        first = int(start * RATE)
        frames = int(length * RATE)
        step = 2 * math.pi * freq / RATE
        for k in range(frames):
            i = (first + k) % count  # wraps, so the loop's end flows into its start
            v = shape(k * step, k / frames) * gain
            left[i] += v * (1.0 - pan)
            right[i] += v * pan

    pad = lambda ph, p: (math.sin(ph) + 0.3 * math.sin(2 * ph)) * min(1.0, p * 6) * min(1.0, (1 - p) * 4)
    bass = lambda ph, p: math.sin(ph) * (1 - p) ** 0.5
    pluck = lambda ph, p: (math.sin(ph) + 0.25 * math.sin(3 * ph)) * (1 - p) ** 3
    for bar, chord in enumerate(CHORDS):
        start = bar * BAR
        for n, note in enumerate(chord):
            add(start, BAR * 1.1, hz(note), 0.07, 0.3 + 0.2 * n, pad)
        for beat in (0, 2, 2.5):
            add(start + beat * BEAT, BEAT * 1.4, hz(chord[0] - 12), 0.16, 0.5, bass)
        arp = [chord[0], chord[1], chord[2], chord[1] + 12, chord[2] + 12, chord[1] + 12, chord[2], chord[1]]
        for k, note in enumerate(arp):
            add(start + k * BEAT / 2, BEAT * 0.9, hz(note + 12), 0.06, 0.25 + 0.5 * (k % 2), pluck)
    state = 12345
    level = 0.0
    for beat in range(int(SECONDS / BEAT) * 2):
        first = int(beat * BEAT / 2 * RATE)
        for k in range(int(0.06 * RATE)):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            level += ((state / 0x3FFFFFFF - 1.0) - level) * 0.6
            v = level * 0.05 * (1 - k / (0.06 * RATE)) ** 2 * (1.0 if beat % 2 else 0.5)
            left[(first + k) % count] += v
            right[(first + k) % count] += v
    return left, right


def main():
    left, right = compose()
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 0.8 * 32767 / peak
    frames = bytearray()
    for a, b in zip(left, right):
        frames += struct.pack('<hh', int(a * scale), int(b * scale))
    os.makedirs(os.path.join(ROOT, 'sounds'), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        pcm = os.path.join(work, 'music.wav')
        with wave.open(pcm, 'wb') as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(bytes(frames))
        subprocess.run(['oggenc', '--quiet', '-q', '1', '-s', '1919252835', '--discard-comments',
                        '-o', os.path.join(ROOT, 'sounds', 'music.ogg'), pcm], check=True)


main()
