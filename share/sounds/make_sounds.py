#!/usr/bin/env python3
"""Makes the five event sounds of the program (16-bit mono 22050 Hz .wav).

Only the Python standard library is used and the output is the same on every
run, so the committed files can be checked against this script:

    python3 make_sounds.py [output folder]
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 0.55  # of full scale, leaves head room when several sounds overlap


def note(freq, length, start=0.0, decay=6.0, harmonics=((1, 1.0), (2, 0.25), (3, 0.08)),
         attack=0.006, level=1.0):
    """A plucked-bell note: a few harmonics under an exponential decay with a
    short linear attack so it starts without a click."""
    return dict(freq=freq, length=length, start=start, decay=decay,
                harmonics=harmonics, attack=attack, level=level)


def render(notes, total):
    count = int(total * RATE)
    samples = [0.0] * count
    for n in notes:
        first = int(n["start"] * RATE)
        span = min(int(n["length"] * RATE), count - first)
        norm = sum(a for _, a in n["harmonics"])
        release = int(0.02 * RATE)
        for i in range(span):
            t = i / RATE
            env = math.exp(-n["decay"] * t)
            if t < n["attack"]:
                env *= t / n["attack"]
            if i > span - release:  # fade the tail to silence
                env *= (span - i) / release
            value = sum(a * math.sin(2 * math.pi * n["freq"] * h * t)
                        for h, a in n["harmonics"]) / norm
            samples[first + i] += n["level"] * env * value
    top = max(1e-9, max(abs(s) for s in samples))
    scale = PEAK / top
    return [int(round(s * scale * 32767)) for s in samples]


SOFT_SQUARE = ((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14))
TICK = ((1, 1.0), (2, 0.4))

SOUNDS = {
    # rising two-note chime: C5 then G5
    "connected.wav": ([note(523.25, 0.40, 0.00, decay=7),
                       note(783.99, 0.50, 0.14, decay=6)], 0.64),
    # low double buzz
    "problem.wav": ([note(164.81, 0.16, 0.00, decay=4, harmonics=SOFT_SQUARE, attack=0.01),
                     note(164.81, 0.22, 0.22, decay=4, harmonics=SOFT_SQUARE, attack=0.01)],
                    0.46),
    # three-note arpeggio: C5 E5 G5, the last one left to ring
    "welcome.wav": ([note(523.25, 0.35, 0.00, decay=7),
                     note(659.25, 0.35, 0.12, decay=7),
                     note(783.99, 0.55, 0.24, decay=5)], 0.80),
    # soft ticking pulse: four short, quiet ticks
    "connecting.wav": ([note(1200.0, 0.05, 0.13 * k, decay=60, harmonics=TICK, attack=0.002,
                             level=0.8 if k % 2 else 1.0) for k in range(4)], 0.46),
    # falling two-note: G5 then C5
    "Disconnected.wav": ([note(783.99, 0.40, 0.00, decay=7),
                          note(523.25, 0.50, 0.14, decay=6)], 0.64),
}


def write(path, frames):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(frames), *frames))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name, (notes, total) in SOUNDS.items():
        write(os.path.join(folder, name), render(notes, total))


if __name__ == "__main__":
    main()
