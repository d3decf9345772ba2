"""Synthesises click.wav, the short soft click that buttons and the dialog play.

Regenerate with `/usr/bin/python3 tools/gen_assets.py` (writes all assets into resources/).
The noise comes from a fixed linear congruential generator, so the samples are the same on every run.
"""

import math
import struct

RATE = 44100
CHANNELS = 2
BITS = 16
FRAMES = 2644  # 10576 bytes of samples, about 60 ms


def click_samples():
    """Mono samples in [-1, 1]: a low knock and a brief tick over a puff of smoothed noise, all dying fast."""
    seed = 20240101
    smoothed = 0.0
    samples = []
    for n in range(FRAMES):
        t = n / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        white = seed / 0x3FFFFFFF - 1.0
        smoothed += 0.35 * (white - smoothed)  # one-pole low-pass takes the hiss out of the noise
        knock = math.sin(2 * math.pi * 620 * t) * math.exp(-t / 0.006)
        tick = math.sin(2 * math.pi * 2300 * t) * math.exp(-t / 0.0015)
        puff = smoothed * math.exp(-t / 0.003)
        # A 1 ms rise takes the edge off the start, which would otherwise pop on some sound cards.
        attack = min(1.0, t / 0.001)
        # The tail fades to exact silence so the last sample does not cut off a wave mid-swing.
        release = min(1.0, (FRAMES - 1 - n) / (0.02 * RATE))
        samples.append(attack * release * (0.45 * knock + 0.25 * tick + 0.5 * puff))
    return samples


def wav_bytes():
    frames = bytearray()
    for s in click_samples():
        v = max(-32767, min(32767, int(round(s * 0.6 * 32767))))
        frames += struct.pack("<hh", v, v)
    data_size = len(frames)
    block = CHANNELS * BITS // 8
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + data_size, b"WAVE", b"fmt ", 16, 1, CHANNELS, RATE,
                         RATE * block, block, BITS, b"data", data_size)
    return header + bytes(frames)
