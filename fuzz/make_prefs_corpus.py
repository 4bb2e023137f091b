#!/usr/bin/env python3
"""Adds the bad-value seeds to the settings fuzzer's corpus, from default.pref and the member
table in core/prefs.h: every real not-a-number, every real huge and every integer at an end of
its range, and the defaults followed by key presses and camera frames.
Usage: fuzz/make_prefs_corpus.py"""
import math
import os
import re
import struct

here = os.path.dirname(os.path.abspath(__file__))
folder = os.path.join(here, "corpus", "prefs")
members = re.findall(r"X\((\d+), (i32|u32|f32), (\w+),",
                     open(os.path.join(here, "..", "core", "prefs.h")).read())
base = bytearray(open(os.path.join(folder, "default.pref"), "rb").read())


def variant(real, integer):
    out = bytearray(base)
    for offset, kind, name in members:
        offset = int(offset)
        if name == "tableWord":
            continue
        if kind == "f32" and real is not None:
            out[offset:offset + 4] = struct.pack("<f", real)
        if kind != "f32" and integer is not None:
            out[offset:offset + 4] = struct.pack("<I", integer & 0xFFFFFFFF)
    return bytes(out)


seeds = {
    "nan_reals.pref": variant(math.nan, None),
    "huge_reals_max_ints.pref": variant(3.4e38, 0x7FFFFFFF),
    "infinite_reals_min_ints.pref": variant(-math.inf, -0x80000000),
    # Keys (op 0 with an index into the target's key list), special keys (op 1), camera
    # frames (op 2: x, y, buttons, arrows, frame time), texture changes (op 3), heights (op 4).
    "defaults_then_input.pref": bytes(base) + bytes([0, 0, 0, 1, 0, 4, 0, 8, 0, 15, 1, 0, 1, 3,
                                                     2, 20, 236, 1, 5, 16, 3, 30, 4, 90, 0, 12]),
}
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
