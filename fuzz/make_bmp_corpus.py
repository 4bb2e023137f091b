#!/usr/bin/env python3
"""Writes the BMP fuzzer's seed corpus: tiny files of every shape the readers meet.
Usage: fuzz/make_bmp_corpus.py [folder=fuzz/corpus/bmp]"""
import os
import struct
import sys


def bmp(width, height, bits=24, compression=0, info_size=40, pixels=None, truncate=None):
    row = (bits // 8) * width
    padded = row + (4 - row % 4) % 4
    if pixels is None:
        pixels = bytes((x * 37 + y * 91 + c * 53) & 0xFF
                       for y in range(height) for x in range(width) for c in range(bits // 8))
    data = bytearray()
    for y in range(height):
        data += pixels[y * row:(y + 1) * row] + bytes(padded - row)
    offset = 14 + info_size
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       len(data), 2835, 2835, 0, 0)
    info += bytes(info_size - len(info))
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    out = bytes(head + info + data)
    return out[:truncate] if truncate is not None else out


def rle8():
    # Two runs and an end-of-bitmap marker, with a four-entry palette.
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0])
    data = bytes([4, 1, 4, 2, 0, 0, 4, 3, 4, 0, 0, 1])
    info = struct.pack("<IiiHHIIiiII", 40, 8, 2, 1, 8, 1, len(data), 2835, 2835, 4, 0)
    offset = 14 + 40 + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + palette + data


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                 "corpus", "bmp")
    os.makedirs(folder, exist_ok=True)
    files = {
        "rgb_2x2.bmp": bmp(2, 2),
        "rgb_3x2_padded.bmp": bmp(3, 2),
        "rgb_4x1.bmp": bmp(4, 1),
        "rgb_1x5.bmp": bmp(1, 5),
        "header124_2x2.bmp": bmp(2, 2, info_size=124),
        "rgba32_2x2.bmp": bmp(2, 2, bits=32),
        "rle8_8x2.bmp": rle8(),
        "truncated_3x3.bmp": bmp(3, 3, truncate=60),
        "header_only.bmp": bmp(5, 4, truncate=54),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
