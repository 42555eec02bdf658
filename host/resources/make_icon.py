#!/usr/bin/env python3
"""Draws Quillet's application icon and writes it as a Windows .ico file.

The icon is a rounded square in a deep teal-to-indigo gradient with a white
quill-like "Q": a ring with a slanted tail. Every size is rendered on its own
(with 4x4 supersampling for smooth edges), so small sizes stay crisp, and is
stored as a 32-bit BGRA bitmap with its AND mask, the form every Windows
version reads; but for the 128- and 256-pixel images, which Windows Vista
and later read as PNG (the form icons of 256 pixels take), at a tenth of
the bitmap's size: the installer stores the icon uncompressed.

Usage: make_icon.py <output.ico>
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4
# Images this large and larger are stored as PNG.
PNG_FROM = 128


def lerp(a, b, t):
    return a + (b - a) * t


def shape_coverage(x, y):
    """Colour and coverage of one sample; x and y in 0..1, y down."""
    # Rounded square background.
    radius = 0.2
    dx = max(abs(x - 0.5) - (0.5 - radius), 0.0)
    dy = max(abs(y - 0.5) - (0.5 - radius), 0.0)
    if dx * dx + dy * dy > radius * radius:
        return None
    t = (x + y) / 2
    background = (lerp(0x0F, 0x3A, t), lerp(0x76, 0x2E, t), lerp(0x6E, 0x9E, t))

    # The "Q": a ring around the centre and a slanted tail through its
    # lower right.
    cx, cy = 0.47, 0.46
    r = math.hypot(x - cx, y - cy)
    ring = 0.2 <= r <= 0.3
    # Tail: a thick segment from (0.55, 0.58) to (0.8, 0.83).
    ax, ay, bx, by = 0.55, 0.58, 0.8, 0.83
    vx, vy = bx - ax, by - ay
    u = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    tail = math.hypot(x - (ax + u * vx), y - (ay + u * vy)) <= 0.055
    if ring or tail:
        return (0xF7, 0xF4, 0xEA)
    return background


def render(size):
    """Returns the rows of (r, g, b, a) pixels, top row first."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    colour = shape_coverage((px + (sx + 0.5) / n) / size,
                                            (py + (sy + 0.5) / n) / size)
                    if colour is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += colour[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / hits)) for c in acc) +
                           (int(round(255 * hits / (n * n))),))
        rows.append(row)
    return rows


def bitmap_entry(size):
    """A DIB image: header, BGRA pixels bottom-up, then the AND mask."""
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def png_entry(size):
    """A PNG image: 8-bit RGBA, every row with the filter that makes it
    smallest (by the usual sum-of-magnitudes guess)."""
    rows = render(size)
    raw = bytearray()
    previous = bytes(4 * size)
    for row in rows:
        line = bytes(channel for pixel in row for channel in pixel)
        candidates = []
        for kind in range(5):
            out = bytearray([kind])
            for i, value in enumerate(line):
                left = line[i - 4] if i >= 4 else 0
                up = previous[i]
                corner = previous[i - 4] if i >= 4 else 0
                if kind == 0:
                    guess = 0
                elif kind == 1:
                    guess = left
                elif kind == 2:
                    guess = up
                elif kind == 3:
                    guess = (left + up) // 2
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                out.append((value - guess) & 0xFF)
            candidates.append(out)
        raw += min(candidates, key=lambda c: sum(b if b < 128 else 256 - b for b in c[1:]))
        previous = line

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [png_entry(size) if size >= PNG_FROM else bitmap_entry(size) for size in SIZES]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        dim = 0 if size == 256 else size  # 0 stands for 256 in the directory
        out += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
