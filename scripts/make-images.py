#!/usr/bin/env python3
"""Draws the program's icon and bitmaps into res/images/ as PNG files (no libraries beyond Python's own).

Run it again after changing a picture here; the PNGs are committed so the build needs no Python.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "images")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def solid(r, g, b):
    return lambda x, y: (r, g, b, 255)


# A 7 × 7 dot-matrix quill mark for the icon, drawn as 4-pixel dots on a blue tile.
MARK = [
    "..###..",
    ".#...#.",
    "#.....#",
    "#..#..#",
    "#...#.#",
    ".#...#.",
    "..####.",
]


def icon(x, y):
    if x < 1 or y < 1 or x > 30 or y > 30:
        return (0, 0, 0, 0)
    cx, cy = (x - 2) // 4, (y - 2) // 4
    inside = 0 <= cx < 7 and 0 <= cy < 7 and (x - 2) % 4 != 3 and (y - 2) % 4 != 3
    if inside and MARK[cy][cx] == "#":
        return (255, 255, 255, 255)
    return (40, 90, 200, 255)


def code_row(x, y):
    # A soft vertical gradient from white to light blue with a one-pixel darker rim.
    if x == 0 or y == 0 or x == 123 or y == 30:
        return (120, 150, 210, 255)
    t = y / 30.0
    return (int(250 - 60 * t), int(252 - 40 * t), 255, 255)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png("icon128.png", 32, 32, icon)
    write_png("bitmap132.png", 33, 28, solid(192, 192, 192))
    write_png("bitmap133.png", 33, 28, solid(0, 0, 0))
    write_png("bitmap137.png", 124, 31, code_row)
    write_png("bitmap145.png", 782, 654, solid(169, 200, 245))
