#!/usr/bin/env python3
"""Damages one data file in place in one of the ways the bad-input matrix
tries, and prints how many whole records a reader should still find (the
count it should show after salvage), or "-" when nothing is expected."""
import math
import os
import random
import struct
import sys

SIGNATURE = b"\x05WTX20"
HEADER = 10
# record size, capacity, offsets of the date-time fields
LAYOUT = {
    "Providers.data": (232, 256, [200, 208, 216, 224]),
    "Log.data": (104, 16384, []),
    "Tariffs.data": (160, 256, [120, 128]),
    "Alerts.data": (672, 256, []),
    "Users.data": (208, 256, [168]),
}

DAMAGES = [
    "truncated-half", "one-byte", "short-one", "long-one", "bad-signature", "empty",
    "count-max", "current-max", "random-same", "random-short", "directory",
    "nan-dates", "inf-dates", "huge-dates", "int-min", "int-max", "bad-text",
    "unreadable",
]
# Damages that make the file unusable as it is: the program must say so.
STRUCTURAL = {
    "truncated-half", "one-byte", "short-one", "long-one", "bad-signature", "empty",
    "random-same", "random-short", "directory", "unreadable",
}


def whole_records(data, size, capacity):
    if len(data) < HEADER or data[:6] != SIGNATURE:
        return None
    count = struct.unpack_from("<H", data, 6)[0]
    return min(count, capacity, (len(data) - HEADER) // size)


def main():
    if sys.argv[1] == "--list":
        print(" ".join(DAMAGES))
        return
    if sys.argv[1] == "--structural":
        print("yes" if sys.argv[2] in STRUCTURAL else "no")
        return
    path, damage = sys.argv[1], sys.argv[2]
    size, capacity, dates = LAYOUT[os.path.basename(path)]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    count = min(struct.unpack_from("<H", data, 6)[0], capacity)
    rng = random.Random(damage + path)

    def each_record():
        for i in range(max(count, 1)):
            yield HEADER + i * size

    if damage == "truncated-half":
        data = data[: len(data) // 2]
    elif damage == "one-byte":
        data = data[:1]
    elif damage == "short-one":
        data = data[:-1]
    elif damage == "long-one":
        data += b"\0"
    elif damage == "bad-signature":
        data[3] ^= 0x20
    elif damage == "empty":
        data = bytearray()
    elif damage == "count-max":
        struct.pack_into("<H", data, 6, 65535)
    elif damage == "current-max":
        struct.pack_into("<H", data, 8, 65535)
    elif damage == "random-same":
        data = bytearray(rng.randbytes(len(data)))
    elif damage == "random-short":
        data = bytearray(rng.randbytes(len(data) // 3))
    elif damage == "directory":
        os.remove(path)
        os.mkdir(path)
        print("-")
        return
    elif damage in ("nan-dates", "inf-dates", "huge-dates"):
        value = {"nan-dates": math.nan, "inf-dates": -math.inf, "huge-dates": 1e300}[damage]
        for at in each_record():
            for off in dates:
                struct.pack_into("<d", data, at + off, value)
    elif damage in ("int-min", "int-max"):
        word = struct.pack("<i", -2**31 if damage == "int-min" else 2**31 - 1)
        for at in each_record():
            # Every 32-bit word of the record after the first field's bytes.
            for off in range(4, size - 3, 4):
                data[at + off: at + off + 4] = word
    elif damage == "bad-text":
        for at in each_record():
            for off in range(1, size):
                data[at + off] = 0xC3 if off % 2 else 0x28
    elif damage == "unreadable":
        os.chmod(path, 0o200)
        print("-")
        return
    with open(path, "wb") as f:
        f.write(data)
    expected = whole_records(data, size, capacity)
    full = len(data) == HEADER + size * capacity
    print("-" if expected is None or full else expected)


main()
