#!/usr/bin/env python3
"""Writes the JPEG, GIF and WebP pictures of the plug-in tests with Python's PIL, each with the
pixels it must decode to as a 24-bit BMP beside it (NAME.jpg.bmp for NAME.jpg and so on) and, for a
picture with transparency, its opacity as an 8-bit grey BMP (NAME.gif.alpha.bmp). Lossy pictures
expect PIL's own decode; the others the exact source. The large pictures, whose pixels are too many
for a small block of memory, come without: they are read through the plug-in host against the
plug-ins' own decode."""
import io
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 37, 29  # odd: rows of the bitmaps need padding


def rgb_pattern(width=WIDTH, height=HEIGHT):
    image = Image.new('RGB', (width, height))
    image.putdata([(x * 255 // (width - 1), y * 255 // (height - 1), (x * 5 + y * 3) % 256)
                   for y in range(height) for x in range(width)])
    return image


def palette_picture(transparent_index, width=WIDTH, height=HEIGHT, shift=0):
    """A palette picture and what it must decode to: its colours, and with a transparent index an
    RGBA picture whose pixels of that index are fully transparent."""
    palette = [(i * 4 % 256, 255 - i * 3, (i * 37 + shift) % 256) for i in range(64)]
    indices = [(x // 3 + y // 3 * 13 + shift) % 64 for y in range(height) for x in range(width)]
    image = Image.new('P', (width, height))
    image.putpalette([c for color in palette for c in color])
    image.putdata(indices)
    if transparent_index is None:
        expected = Image.new('RGB', (width, height))
        expected.putdata([palette[i] for i in indices])
    else:
        expected = Image.new('RGBA', (width, height))
        expected.putdata([palette[i] + (0 if i == transparent_index else 255,) for i in indices])
    return image, expected


def save(name, data, expected):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)
    expected.convert('RGB').save(os.path.join(HERE, name + '.bmp'))
    alpha_file = os.path.join(HERE, name + '.alpha.bmp')
    if expected.mode == 'RGBA':
        expected.getchannel('A').save(alpha_file)
    elif os.path.exists(alpha_file):
        os.remove(alpha_file)


def encoded(image, format_name, **options):
    out = io.BytesIO()
    image.save(out, format_name, **options)
    return out.getvalue()


def decoded(data):
    return Image.open(io.BytesIO(data))


def cmyk_to_rgb(cmyk):
    out = Image.new('RGB', cmyk.size)
    out.putdata([tuple(((255 - v) * (255 - k) + 127) // 255 for v in (c, m, y))
                 for c, m, y, k in cmyk.getdata()])
    return out


def moved_onto_larger_screen(gif, screen, left, top):
    """The GIF with its logical screen enlarged and its first frame moved to (left, top)."""
    data = bytearray(gif)
    struct.pack_into('<HH', data, 6, *screen)
    flags = data[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    while data[pos] == 0x21:  # extensions: label, then sub-blocks up to an empty one
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    assert data[pos] == 0x2C
    struct.pack_into('<HH', data, pos + 1, left, top)
    return bytes(data)


def save_plain(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    photo = rgb_pattern()
    for name, options in [('baseline.jpg', {'quality': 90}),
                          ('progressive.jpg', {'quality': 90, 'progressive': True}),
                          ('exif.jpg', {'quality': 90, 'exif': exif_with_orientation()})]:
        data = encoded(photo, 'JPEG', **options)
        save(name, data, decoded(data))
    data = encoded(photo.convert('L'), 'JPEG', quality=90)
    save('grey.jpg', data, decoded(data))
    cmyk = Image.merge('CMYK', [photo.getchannel(0), photo.getchannel(1), photo.getchannel(2),
                                photo.getchannel(0).point(lambda v: v // 3)])
    data = encoded(cmyk, 'JPEG', quality=95)
    save('cmyk.jpg', data, cmyk_to_rgb(decoded(data)))

    image, expected = palette_picture(5)
    save('interlaced.gif', encoded(image, 'GIF', transparency=5, interlace=True), expected)
    image, expected = palette_picture(None)
    save('sequential.gif', encoded(image, 'GIF', interlace=False), expected)
    small, small_expected = palette_picture(27, 20, 11)
    # The screen outside the frame: white, fully transparent.
    screen = Image.new('RGBA', (WIDTH, HEIGHT), (255, 255, 255, 0))
    screen.paste(small_expected, (3, 2))
    save('frame_on_screen.gif',
         moved_onto_larger_screen(encoded(small, 'GIF', transparency=27), (WIDTH, HEIGHT), 3, 2), screen)
    first, first_expected = palette_picture(None)
    second, _ = palette_picture(None, shift=20)
    save('animated.gif', encoded(first, 'GIF', save_all=True, append_images=[second], duration=100, loop=0),
         first_expected)

    data = encoded(photo, 'WEBP', quality=90)
    save('lossy.webp', data, decoded(data))
    rgba = photo.copy()
    rgba.putalpha(Image.linear_gradient('L').resize((WIDTH, HEIGHT)))
    save('lossless_alpha.webp', encoded(rgba, 'WEBP', lossless=True, exact=True), rgba)
    other = rgb_pattern().transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    save('animated.webp', encoded(photo, 'WEBP', lossless=True, save_all=True, append_images=[other],
                                  duration=100), photo)

    large = rgb_pattern(400, 300)
    save_plain('large.jpg', encoded(large, 'JPEG', quality=90))
    large.putalpha(Image.linear_gradient('L').resize(large.size))
    save_plain('large_alpha.webp', encoded(large, 'WEBP', lossless=True, exact=True))


def exif_with_orientation():
    exif = Image.Exif()
    exif[0x0112] = 6  # orientation: shown turned; the pixels are kept as stored
    exif[0x010F] = 'Tessard test'
    return exif.tobytes()


if __name__ == '__main__':
    main()
