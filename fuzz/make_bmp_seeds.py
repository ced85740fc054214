#!/usr/bin/env python3
"""Writes the tiny BMP seed files of the BMP reader fuzzer into fuzz/corpus/bmp_reader/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus', 'bmp_reader')


def bmp(width, height, bits, pixels, compression=0, table=b'', colors=0, header_size=40, masks=b''):
    """A BMP file; masks go inside a V4/V5 header or right after a 40-byte one."""
    if header_size == 12:
        header = struct.pack('<IHHHH', 12, width, height, 1, bits)
    else:
        header = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bits, compression,
                             len(pixels), 2835, 2835, colors, 0)
        if header_size > 40:
            header = (header + masks).ljust(header_size, b'\0')
            masks = b''
    offset = 14 + len(header) + len(masks) + len(table)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + header + masks + table + pixels


def grey_table(count, entry=4):
    return b''.join(bytes([i * 40 % 256] * 3) + b'\0' * (entry - 3) for i in range(count))


def rows(row_bytes, height):
    return b''.join(bytes((y * 7 + x * 3) % 256 for x in range(row_bytes)) for y in range(height))


SEEDS = {
    '1bit.bmp': bmp(9, 3, 1, rows(4, 3), table=grey_table(2), colors=2),
    '4bit.bmp': bmp(5, 3, 4, bytes(b & 0x33 for b in rows(4, 3)), table=grey_table(4), colors=4),
    '8bit.bmp': bmp(3, 3, 8, bytes(b & 3 for b in rows(4, 3)), table=grey_table(4), colors=4),
    '8bit_topdown.bmp': bmp(3, -2, 8, bytes(b & 3 for b in rows(4, 2)), table=grey_table(4), colors=4),
    '16bit_555.bmp': bmp(3, 2, 16, rows(8, 2)),
    '16bit_565.bmp': bmp(3, 2, 16, rows(8, 2), compression=3,
                         masks=struct.pack('<III', 0xF800, 0x07E0, 0x001F)),
    '16bit_444_v4.bmp': bmp(3, 2, 16, rows(8, 2), compression=3, header_size=108,
                            masks=struct.pack('<IIII', 0x0F00, 0x00F0, 0x000F, 0xF000)),
    '24bit.bmp': bmp(3, 2, 24, rows(12, 2)),
    '32bit.bmp': bmp(2, 2, 32, rows(8, 2)),
    '32bit_v5_bitfields.bmp': bmp(2, 2, 32, rows(8, 2), compression=3, header_size=124,
                                  masks=struct.pack('<IIII', 0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF)),
    '32bit_v5_alpha.bmp': bmp(2, 2, 32, rows(8, 2), compression=3, header_size=124,
                              masks=struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
    '32bit_alpha_bitfields.bmp': bmp(2, 2, 32, rows(8, 2), compression=6,
                                     masks=struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
    'os2_8bit.bmp': bmp(3, 2, 8, bytes(b & 3 for b in rows(4, 2)), table=grey_table(256, 3), header_size=12),
    'rle8.bmp': bmp(4, 3, 8, bytes([3, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 2, 1, 0, 0, 0, 1]),
                    compression=1, table=grey_table(4), colors=4),
    'rle4.bmp': bmp(5, 2, 4, bytes([5, 0x12, 0, 0, 0, 3, 0x30, 0x10, 2, 0x22, 0, 1]),
                    compression=2, table=grey_table(4), colors=4),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)
