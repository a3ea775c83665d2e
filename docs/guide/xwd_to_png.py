#!/usr/bin/env python3
"""Turns a screen dump of xwd (a true-colour X server such as Xvfb) into a PNG.

    xwd_to_png.py SCREEN.xwd PICTURE.png

make_pictures.sh takes the pictures of the editor that a user has worked in
this way: the editor's own --screenshot only shows a window as it opens.
Only the standard library is needed.
"""
import struct
import sys
import zlib


def mask_shift(mask):
    return (mask & -mask).bit_length() - 1


def convert(src, dst):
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
        out = bytearray(b"\0")  # no filter
        for x in range(width):
            v = int.from_bytes(line[x * step:(x + 1) * step], order)
            out += bytes(((v & red) >> rs, (v & green) >> gs, (v & blue) >> bs))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(dst, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    convert(sys.argv[1], sys.argv[2])
