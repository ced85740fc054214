#!/usr/bin/env python3
"""Writes the seeds of the DIB transfer fuzzer into fuzz/corpus/dib_transfer/, made from the BMP
reader's seeds: picture width, height, length of the info block, the info block, the pixel rows."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, 'corpus', 'bmp_reader')
OUT = os.path.join(HERE, 'corpus', 'dib_transfer')

os.makedirs(OUT, exist_ok=True)
for name in sorted(os.listdir(SOURCE)):
    with open(os.path.join(SOURCE, name), 'rb') as f:
        data = f.read()
    pixel_offset = struct.unpack_from('<I', data, 10)[0]
    info, bits = data[14:pixel_offset], data[pixel_offset:]
    if struct.unpack_from('<I', info, 0)[0] == 12:
        width, height = struct.unpack_from('<HH', info, 4)
    else:
        width, height = struct.unpack_from('<ii', info, 4)
    with open(os.path.join(OUT, os.path.splitext(name)[0] + '.dib'), 'wb') as f:
        f.write(struct.pack('<BBH', width, abs(height), len(info)) + info + bits)
