#!/usr/bin/env python3
"""Writes hand.cur, the link labels' pointing-hand cursor (resource "HAND").

A 32 x 32 monochrome cursor: a hand with the index finger up, black outline,
white inside, transparent around it. The hot spot is the fingertip, column 5
of row 0.  Run from anywhere:  python3 make_hand_cur.py [output]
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


def rows():
    out = []
    for line in ART + [""] * (SIZE - len(ART)):
        if len(line) > SIZE or set(line) - set(".Xo"):
            raise SystemExit("bad art row: %r" % line)
        out.append(line.ljust(SIZE, "."))
    return out


def pack(bits):
    """32 pixels, leftmost in the most significant bit, as 4 bytes."""
    value = 0
    for b in bits:
        value = (value << 1) | b
    return value.to_bytes(4, "big")


def cursor_bytes():
    art = rows()
    if art[HOT_Y][HOT_X] != "X":
        raise SystemExit("the hot spot must lie on the fingertip")
    xor_rows, and_rows = [], []
    # Bitmaps are stored bottom-up. AND 1 = transparent; AND 0 with XOR 0/1 = black/white.
    for line in reversed(art):
        xor_rows.append(pack([1 if c == "o" else 0 for c in line]))
        and_rows.append(pack([1 if c == "." else 0 for c in line]))
    xor_mask = b"".join(xor_rows)
    and_mask = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0,
                         len(xor_mask) + len(and_mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + xor_mask + and_mask
    icondir = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, HOT_X, HOT_Y, len(image), 6 + 16)
    return icondir + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "hand.cur")
    with open(target, "wb") as f:
        f.write(cursor_bytes())


if __name__ == "__main__":
    main()
