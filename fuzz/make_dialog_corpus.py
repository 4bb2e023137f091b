#!/usr/bin/env python3
"""Writes the dialog fuzzer's seed corpus: for every dialog id, a few frames that tab through
the items, click them, drag the title bar and press Enter. A frame is seven bytes: key,
special key, pointer mode, dx, dy, button, frame time. Usage: fuzz/make_dialog_corpus.py [folder]"""
import os
import sys

UP, DOWN, LEFT, RIGHT = 1, 2, 3, 4  # indices into the target's special-key table
PRESS, HELD, RELEASE = 1 | (1 << 1), 1 | (2 << 1), 1 | (3 << 1)


def frame(key=0, special=0, aim=None, dx=0, dy=0, button=0):
    how = 0 if aim is None else 1 | (aim << 1)
    return bytes([key, special, how, dx & 0xFF, dy & 0xFF, button, 16])


def clicks(items):
    out = b""
    for i in range(items):
        out += frame(aim=i, button=PRESS) + frame(aim=i, button=RELEASE)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                 "corpus", "dialogs")
    os.makedirs(folder, exist_ok=True)
    for dialog in range(11):
        head = bytes([100, dialog])
        tabs = b"".join(frame(key=1) for _ in range(5)) + frame(key=2)
        keys = b"".join(frame(special=s) for s in (DOWN, DOWN, RIGHT, LEFT, UP, RIGHT))
        drag = (frame(aim=0, button=PRESS) + frame(aim=0, dx=40, dy=-20, button=HELD) +
                frame(aim=0, dx=60, dy=10, button=RELEASE))
        with open(os.path.join(folder, "dialog%d_keys.bin" % dialog), "wb") as f:
            f.write(head + tabs + keys)
        with open(os.path.join(folder, "dialog%d_clicks.bin" % dialog), "wb") as f:
            f.write(head + clicks(16) + drag)


if __name__ == "__main__":
    main()
