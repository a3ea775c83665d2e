#!/usr/bin/env python3
"""Turns a screen dump of xwd (a true-colour X server such as Xvfb) into a PNG.

    xwd_to_png.py SCREEN.xwd PICTURE.png [WINDOW.xwd X Y]...

Each WINDOW.xwd (a dump of one window, xwd -id) is laid over the screen at
X, Y: without a window manager the root dump shows a dialog as a black box.

make_pictures.sh takes the pictures of the editor that a user has worked in
this way: the editor's own --screenshot only shows a window as it opens.
Only the standard library is needed.
"""
import struct
import sys
import zlib


def mask_shift(mask):
    return (mask & -mask).bit_length() - 1


def decode(src):
    """The width, the height and the rows (RGB bytes) of a dump."""
    with open(src, "rb") as f:
        data = f.read()
    if len(data) < 100:
        sys.exit("xwd_to_png: %s is no xwd dump" % src)
    # The header: 25 unsigned 32-bit fields, most significant byte first.
    h = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = h[0], h[1], h[2]
    width, height, byte_order = h[4], h[5], h[7]
    bits_per_pixel, bytes_per_line = h[11], h[12]
    red, green, blue = h[14], h[15], h[16]
    ncolors = h[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32) or not (red and green and blue):
        sys.exit("xwd_to_png: %s is not a true-colour dump" % src)
    pixels = data[header_size + ncolors * 12:]
    if len(pixels) < bytes_per_line * height:
        sys.exit("xwd_to_png: %s is cut short" % src)
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    rs, gs, bs = mask_shift(red), mask_shift(green), mask_shift(blue)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:(y + 1) * bytes_per_line]
        out = bytearray()
        for x in range(width):
            v = int.from_bytes(line[x * step:(x + 1) * step], order)
            out += bytes(((v & red) >> rs, (v & green) >> gs, (v & blue) >> bs))
        rows.append(out)
    return width, height, rows


def convert(src, dst, windows=()):
    width, height, rows = decode(src)
    for path, left, top in windows:
        w, h, wrows = decode(path)
        for y in range(max(0, -top), min(h, height - top)):
            x0, x1 = max(0, -left), min(w, width - left)
            if x0 < x1:
                rows[top + y][(left + x0) * 3:(left + x1) * 3] = wrows[y][x0 * 3:x1 * 3]

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + bytes(r) for r in rows), 9))
    png += chunk(b"IEND", b"")
    with open(dst, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or len(args) % 3 != 2:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    convert(args[0], args[1], [(args[i], int(args[i + 1]), int(args[i + 2])) for i in range(2, len(args), 3)])
