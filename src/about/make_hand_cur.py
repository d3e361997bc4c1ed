#!/usr/bin/env python3
"""Writes hand.cur, the link labels' pointing-hand cursor (resource "HAND").

A monochrome cursor: a hand with the index finger up, black outline, white
inside, transparent around it. Its first image is 32 x 32 with the hot spot at
the fingertip, column 5 of row 0; images of 48 x 48 and 64 x 64 follow for
displays scaled to 150 % and 200 % (the system loads the one nearest the size
its DPI asks for). The larger ones are the same art enlarged, with the outline
kept one pixel wide.  Run from anywhere:  python3 make_hand_cur.py [output]
"""
import os
import struct
import sys

# '.' transparent, 'X' black, 'o' white. Rows shorter than 32 are padded
# with transparency on the right.
ART = [
    "....XXX",
    "...XoooX",
    "...XoooX",
    "...XoooX",
    "...XoooX",
    "...XoooX",
    "...XoooXXXX",
    "...XoooXoooXXXX",
    "...XoooXoooXoooX",
    "...XoooXoooXoooXXX",
    "...XoooXoooXoooXooX",
    "...XoooXoooXoooXooX",
    "...XooooooooooooooX",
    ".XXXooooooooooooooX",
    "XooXooooooooooooooX",
    "XoooooooooooooooooX",
    "XoooooooooooooooooX",
    ".XooooooooooooooooX",
    ".XooooooooooooooooX",
    "..XoooooooooooooooX",
    "..XoooooooooooooooX",
    "...XooooooooooooooX",
    "...XooooooooooooooX",
    "....XooooooooooooX",
    "....XooooooooooooX",
    ".....XooooooooooX",
    ".....XXXXXXXXXXXX",
]
SIZE = 32
HOT_X, HOT_Y = 5, 0
LARGER = (48, 64)


def rows():
    out = []
    for line in ART + [""] * (SIZE - len(ART)):
        if len(line) > SIZE or set(line) - set(".Xo"):
            raise SystemExit("bad art row: %r" % line)
        out.append(line.ljust(SIZE, "."))
    return out


def pack(bits):
    """One row of pixels, leftmost in the most significant bit, padded to 4 bytes."""
    value = 0
    for b in bits:
        value = (value << 1) | b
    width = (len(bits) + 31) // 32 * 32
    return (value << (width - len(bits))).to_bytes(width // 8, "big")


def enlarged(art, size):
    """The art at size x size: each pixel takes the class of the one it covers, then
    every run of outline that grew wider than a pixel across a line is thinned back
    to one pixel, on the side facing transparency (else the left or top one), and
    the figure's border is outline again wherever it touches transparency."""
    src = len(art)

    def at(grid, x, y):
        if 0 <= y < len(grid) and 0 <= x < len(grid[y]):
            return grid[y][x]
        return "."

    of = [min(src - 1, (2 * i + 1) * src // (2 * size)) for i in range(size)]
    grid = [[art[of[y]][of[x]] for x in range(size)] for y in range(size)]
    out = [row[:] for row in grid]
    for y in range(size):
        for x in range(size):
            if grid[y][x] != "X":
                continue
            sx, sy = of[x], of[y]
            # Across a vertical line: the source's left and right are not outline.
            left, right = at(art, sx - 1, sy), at(art, sx + 1, sy)
            if left != "X" and right != "X":
                cols = [c for c in range(size) if of[c] == sx]
                keep = cols[-1] if (right == "." and left != ".") else cols[0]
                if x != keep:
                    out[y][x] = left if x < keep else right
            up, down = at(art, sx, sy - 1), at(art, sx, sy + 1)
            if up != "X" and down != "X":
                rows_ = [r for r in range(size) if of[r] == sy]
                keep = rows_[-1] if (down == "." and up != ".") else rows_[0]
                if y != keep:
                    out[y][x] = up if y < keep else down
    for y in range(size):
        for x in range(size):
            if out[y][x] == "o" and "." in (at(out, x - 1, y), at(out, x + 1, y), at(out, x, y - 1), at(out, x, y + 1)):
                out[y][x] = "X"
    return ["".join(row) for row in out]


def hot_spot(art):
    """The middle of the fingertip: the top row's run of outline."""
    top = art[0]
    first = top.index("X")
    last = top.rindex("X")
    return (first + last) // 2, 0


def image_bytes(art):
    size = len(art)
    xor_rows, and_rows = [], []
    # Bitmaps are stored bottom-up. AND 1 = transparent; AND 0 with XOR 0/1 = black/white.
    for line in reversed(art):
        xor_rows.append(pack([1 if c == "o" else 0 for c in line]))
        and_rows.append(pack([1 if c == "." else 0 for c in line]))
    xor_mask = b"".join(xor_rows)
    and_mask = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 1, 0,
                         len(xor_mask) + len(and_mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    return header + palette + xor_mask + and_mask


def cursor_bytes():
    art = rows()
    if art[HOT_Y][HOT_X] != "X":
        raise SystemExit("the hot spot must lie on the fingertip")
    arts = [(art, (HOT_X, HOT_Y))]
    for size in LARGER:
        big = enlarged(art, size)
        arts.append((big, hot_spot(big)))
    images = [image_bytes(a) for a, _ in arts]
    data = struct.pack("<HHH", 0, 2, len(images))
    offset = 6 + 16 * len(images)
    for (a, (hx, hy)), image in zip(arts, images):
        data += struct.pack("<BBBBHHII", len(a), len(a), 2, 0, hx, hy, len(image), offset)
        offset += len(image)
    return data + b"".join(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "hand.cur")
    with open(target, "wb") as f:
        f.write(cursor_bytes())


if __name__ == "__main__":
    main()
