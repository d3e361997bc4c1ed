#!/usr/bin/env python3
"""Draws the program icon MAINICON: a yellow V over a lime wave on black.

Writes vexa.ico with six images: 32x32 and 16x16, each in 16 and in 256 colours, then
48x48 in both for displays scaled to 150 % and more (the system picks the image nearest
the size its DPI asks for). The first four come first and stay as they were.
Run it again only to change the artwork; the .ico is kept in the repository."""
import math
import struct
import sys

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def palette256():
    pal = list(VGA16)
    # A 6x6x6 colour cube fills most of the rest, then greys.
    for r in range(6):
        for g in range(6):
            for b in range(6):
                pal.append((r * 51, g * 51, b * 51))
    while len(pal) < 256:
        v = (len(pal) - 232) * 10
        pal.append((v, v, v))
    return pal[:256]


def shade(x, y):
    """Colour at a point of the unit square, (0,0) top-left."""
    # The wave: a lime sine across the lower half.
    wy = 0.72 + 0.12 * math.sin(x * 2 * math.pi * 1.5)
    # The V: two strokes meeting at the bottom centre.
    d1 = abs((y - 0.12) - (x - 0.12) * 1.9)
    d2 = abs((y - 0.12) - (0.88 - x) * 1.9)
    in_v = y >= 0.10 and y <= 0.92 and min(d1, d2) < 0.13
    if in_v:
        edge = min(d1, d2) > 0.09
        return (255, 200, 0) if edge else (255, 255, 0)
    if abs(y - wy) < 0.045:
        return (0, 255, 0)
    r = math.hypot(x - 0.5, y - 0.5)
    g = max(0, int(60 - 60 * r))
    return (0, 0, g)


def nearest(pal, c):
    return min(range(len(pal)), key=lambda i: sum((a - b) ** 2 for a, b in zip(pal[i], c)))


def image(size, bpp):
    pal = VGA16 if bpp == 4 else palette256()
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.append(nearest(pal, shade((x + 0.5) / size, (y + 0.5) / size)))
        rows.append(row)
    # Bitmap rows bottom-up, each padded to 4 bytes; the AND mask all zero (opaque).
    xor = b""
    for row in reversed(rows):
        if bpp == 4:
            data = bytes((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
        else:
            data = bytes(row)
        xor += data + b"\0" * ((-len(data)) % 4)
    mask_row = (size + 31) // 32 * 4
    andmask = b"\0" * (mask_row * size)
    colours = len(pal)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, len(xor) + len(andmask), 0, 0, colours, 0)
    paldata = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in pal)
    return header + paldata + xor + andmask


def main(out):
    images = [(32, 4), (16, 4), (32, 8), (16, 8), (48, 4), (48, 8)]
    blobs = [image(s, b) for s, b in images]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (s, b), blob in zip(images, blobs):
        colours = 16 if b == 4 else 0
        data += struct.pack("<BBBBHHII", s, s, colours, 0, 1, b, len(blob), offset)
        offset += len(blob)
    data += b"".join(blobs)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vexa.ico")
