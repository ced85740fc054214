#!/usr/bin/env python3
"""An external paint program made with Python's PIL: pil_exchange.py KIND FILE mirrors the picture in
FILE left to right and writes it back as KIND:
  bgra       32-bit BMP, the fourth byte alpha without an alpha mask (as PIL and many programs write)
  bgr0       32-bit BMP, the fourth byte left 0
  bgrx       32-bit BMP, the fourth byte 0x80 whatever the picture (a byte its writer does not use)
  masks      32-bit BMP, bit fields after a 40-byte header without an alpha mask, alpha in the fourth byte
  v4alpha    32-bit BMP, version-4 header with an alpha mask
  rgb24      24-bit BMP
  png        PNG with alpha"""
import struct
import sys

from PIL import Image


def bmp32(image, fourth, header):
    width, height = image.size
    rows = b''.join(
        b''.join(struct.pack('BBBB', b, g, r, fourth(a)) for r, g, b, a in
                 (image.getpixel((x, y)) for x in range(width)))
        for y in reversed(range(height)))
    masks = struct.pack('<4I', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    if header == 'info':
        info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    elif header == 'masks':
        info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 32, 3, len(rows), 2835, 2835, 0, 0) + masks[:12]
    else:
        info = struct.pack('<IiiHHIIiiII', 108, width, height, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
        info += masks + b'BGRs' + bytes(48)
    offset = 14 + len(info)
    return b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + info + rows


def main():
    kind, path = sys.argv[1], sys.argv[2]
    image = Image.open(path).convert('RGBA').transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    if kind == 'png':
        image.save(path, 'PNG')
        return
    if kind == 'rgb24':
        image.convert('RGB').save(path, 'BMP')
        return
    writers = {
        'bgra': lambda: bmp32(image, lambda a: a, 'info'),
        'bgr0': lambda: bmp32(image, lambda a: 0, 'info'),
        'bgrx': lambda: bmp32(image, lambda a: 0x80, 'info'),
        'masks': lambda: bmp32(image, lambda a: a, 'masks'),
        'v4alpha': lambda: bmp32(image, lambda a: a, 'v4'),
    }
    with open(path, 'wb') as f:
        f.write(writers[kind]())


if __name__ == '__main__':
    main()
