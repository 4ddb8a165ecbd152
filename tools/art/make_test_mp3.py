#!/usr/bin/env python3
"""Writes tests/audio/data/tone.mp3: a quarter second of a 440 Hz tone, mono,
44100 Hz, 64 kbit/s, for the MP3 music tests. It calls the MP3 encoding
library (libmp3lame0) directly, since no encoder program is installed; the
file is committed, so the build and the tests never run this."""
import ctypes
import math
import os
import sys

RATE = 44100
FRAMES = RATE // 4


def main():
    lame = ctypes.CDLL("libmp3lame.so.0")
    lame.lame_init.restype = ctypes.c_void_p
    flags = lame.lame_init()
    for name, value in (("lame_set_in_samplerate", RATE), ("lame_set_out_samplerate", RATE),
                        ("lame_set_num_channels", 1), ("lame_set_mode", 3), ("lame_set_brate", 64),
                        ("lame_set_bWriteVbrTag", 0)):
        getattr(lame, name)(ctypes.c_void_p(flags), value)
    if lame.lame_init_params(ctypes.c_void_p(flags)) < 0:
        sys.exit("the encoder refused its settings")
    pcm = (ctypes.c_short * FRAMES)(*[int(12000 * math.sin(2 * math.pi * 440 * i / RATE)) for i in range(FRAMES)])
    out = (ctypes.c_ubyte * (FRAMES * 2 + 7200))()
    size = lame.lame_encode_buffer(ctypes.c_void_p(flags), pcm, pcm, FRAMES, out, len(out))
    size += lame.lame_encode_flush(ctypes.c_void_p(flags), ctypes.byref(out, size), len(out) - size)
    lame.lame_close(ctypes.c_void_p(flags))
    path = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "audio", "data", "tone.mp3")
    with open(path, "wb") as f:
        f.write(bytes(out[:size]))


if __name__ == "__main__":
    main()
