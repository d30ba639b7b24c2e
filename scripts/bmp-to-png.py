#!/usr/bin/env python3
"""Converts a 24-bit BMP (as the game's screenshots and vornres write them)
to a PNG, optionally cut to a rectangle first and shrunk by a whole factor
(each output pixel the mean of a FACTOR x FACTOR block). Standard library only.

    scripts/bmp-to-png.py IN.bmp OUT.png [FACTOR [X,Y,W,H]]
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24:
        sys.exit(f"{path}: {bits}-bit BMP; only 24-bit pictures are read")
    top_down = height < 0
    height = abs(height)
    pitch = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        src = y if top_down else height - 1 - y
        row = data[offset + src * pitch: offset + src * pitch + width * 3]
        rows.append(bytes(b for x in range(width) for b in (row[3 * x + 2], row[3 * x + 1], row[3 * x])))
    return width, height, rows


def shrink(width, height, rows, f):
    out = []
    for y in range(0, height - f + 1, f):
        line = bytearray()
        for x in range(0, width - f + 1, f):
            for c in range(3):
                line.append(sum(rows[y + dy][3 * (x + dx) + c] for dy in range(f) for dx in range(f)) // (f * f))
        out.append(bytes(line))
    return width // f, height // f, out


def write_png(path, width, height, rows):
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    raw = b"".join(b"\0" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def crop(width, height, rows, x, y, w, h):
    if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > width or y + h > height:
        sys.exit(f"the rectangle {x},{y},{w},{h} is not inside the {width} x {height} picture")
    return w, h, [r[3 * x: 3 * (x + w)] for r in rows[y: y + h]]


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    width, height, rows = read_bmp(sys.argv[1])
    if len(sys.argv) == 5:
        width, height, rows = crop(width, height, rows, *(int(v) for v in sys.argv[4].split(",")))
    factor = int(sys.argv[3]) if len(sys.argv) >= 4 else 1
    if factor > 1:
        width, height, rows = shrink(width, height, rows, factor)
    write_png(sys.argv[2], width, height, rows)


if __name__ == "__main__":
    main()
