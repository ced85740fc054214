"""Draws the transparent sprite sheet that the screenshots show (PNG, RGBA): 8 x 3 cells of 32 x 32,
a row each of round, diamond and half-transparent square sprites on a transparent background.

Usage: screenshot_sheet.py OUT.png
"""
import sys

from PIL import Image, ImageDraw

CELL = 32
COLUMNS, ROWS = 8, 3
COLOURS = [(230, 80, 60), (80, 180, 90), (70, 120, 230), (240, 200, 60),
           (180, 90, 200), (60, 200, 200), (250, 140, 40), (200, 200, 210)]
OUTLINE = (30, 30, 40, 255)


def main():
    sheet = Image.new("RGBA", (COLUMNS * CELL, ROWS * CELL), (0, 0, 0, 0))
    draw = ImageDraw.Draw(sheet)
    for row in range(ROWS):
        for column in range(COLUMNS):
            x, y = column * CELL, row * CELL
            colour = COLOURS[(column + row) % len(COLOURS)]
            if row == 0:
                draw.ellipse([x + 4 + column % 3, y + 6, x + 27 - column % 3, y + 29],
                             fill=colour + (255,), outline=OUTLINE)
            elif row == 1:
                draw.polygon([(x + 16, y + 3 + column % 4), (x + 29, y + 16), (x + 16, y + 29), (x + 3, y + 16)],
                             fill=colour + (255,), outline=OUTLINE)
            else:
                draw.rectangle([x + 6, y + 8 + column % 5, x + 25, y + 27], fill=colour + (200,), outline=OUTLINE)
    sheet.save(sys.argv[1])


if __name__ == "__main__":
    main()
