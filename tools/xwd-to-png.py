#!/usr/bin/env python3
"""Converts an XWD image to an 8-bit RGB PNG.

    xwd-to-png.py IN.xwd OUT.png

Reads what Xvfb keeps in its frame buffer file (-fbdir) and what xwd
writes: a ZPixmap of 24 or 32 bits per pixel, in either byte order. The PNG
has one IDAT chunk of unfiltered rows (tools/popup-shot-check.sh reads them
back). Standard library only.
"""
import struct
import sys
import zlib


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: xwd-to-png.py IN.xwd OUT.png')
    data = open(sys.argv[1], 'rb').read()
    if len(data) < 100:
        sys.exit('xwd-to-png: %s is too short for an xwd header' % sys.argv[1])
    h = struct.unpack('>25I', data[:100])
    header_size, fmt, width, height = h[0], h[2], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    if fmt != 2 or bpp not in (24, 32):
        sys.exit('xwd-to-png: unexpected xwd format %d with %d bits per pixel' % (fmt, bpp))
    step = bpp // 8
    pixels = data[header_size + 12 * ncolors:]
    if len(pixels) < height * bpl:
        sys.exit('xwd-to-png: %s holds fewer pixels than its header says' % sys.argv[1])
    rows = bytearray()
    for y in range(height):
        line = pixels[y * bpl:y * bpl + width * step]
        rows.append(0)
        px = bytearray(width * 3)
        if byte_order == 0:  # least significant byte first: B G R (X)
            px[0::3], px[1::3], px[2::3] = line[2::step], line[1::step], line[0::step]
        else:                # most significant byte first: (X) R G B
            o = step - 3
            px[0::3], px[1::3], px[2::3] = line[o::step], line[o + 1::step], line[o + 2::step]
        rows += px

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xffffffff
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', crc)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b'')
    with open(sys.argv[2], 'wb') as f:
        f.write(png)


if __name__ == '__main__':
    main()
