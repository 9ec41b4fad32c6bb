#!/usr/bin/env python3
"""Draws the stub's icon: an amber parcel with a blue arrow rising out of it.

    draw_icon.py OUTPUT.ico

One PNG entry each at 16, 32 and 48 pixels, paletted (three colours, each at three levels
of coverage, and transparent), so the whole icon stays near 1 KB: the stub's size is
budgeted. The shapes are sampled 8 x 8 times per pixel; the same script always gives the
same bytes, so the stub does too.
"""
import struct
import sys
import zlib

AMBER = (0xE8, 0xA0, 0x30)
AMBER_DARK = (0xA8, 0x66, 0x12)
BLUE = (0x1F, 0x5F, 0xC8)
COLOURS = [AMBER, AMBER_DARK, BLUE]
ALPHAS = [0x55, 0xAA, 0xFF]
SUBSAMPLES = 8


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(x, y):
    """The colour index at (x, y) in the unit square, or None; later shapes lie on top."""
    found = None
    if 0.08 <= x <= 0.92 and 0.42 <= y <= 0.94:
        found = 0  # the parcel
        if y <= 0.54 or 0.44 <= x <= 0.56:
            found = 1  # its lid and the tape down its front
    if 0.38 <= x <= 0.62 and 0.30 <= y <= 0.74:
        found = 2  # the arrow's shaft
    if inside_triangle(x, y, (0.50, 0.04), (0.14, 0.40), (0.86, 0.40)):
        found = 2  # the arrow's head
    return found


def pixels(size):
    """Rows of palette indices: 0 transparent, then each colour at each coverage level."""
    rows = []
    n = SUBSAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            counts = [0] * len(COLOURS)
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        counts[c] += 1
            covered = sum(counts)
            level = round(covered * len(ALPHAS) / (n * n))
            if level == 0:
                row.append(0)
            else:
                dominant = max(range(len(COLOURS)), key=lambda i: counts[i])
                row.append(1 + dominant * len(ALPHAS) + level - 1)
        rows.append(row)
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(size):
    palette = b"\0\0\0" + b"".join(bytes(c) for c in COLOURS for _ in ALPHAS)
    alpha = b"\0" + bytes(a for _ in COLOURS for a in ALPHAS)
    raw = b""
    for row in pixels(size):
        packed = bytearray()
        for i in range(0, size, 2):
            packed.append(row[i] << 4 | (row[i + 1] if i + 1 < size else 0))
        raw += b"\0" + bytes(packed)  # filter type 0 per row
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) + chunk(b"tRNS", alpha) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(sizes):
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: draw_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as f:
        f.write(ico([16, 32, 48]))
