#!/usr/bin/env python3
"""Draws the check-box images ("checkbox0" off, "checkbox1" on, "checkbox2"
mixed) and the progress bar's "progress1" stripes (they repeat every 40
points across, so the moving stripes loop without a seam) and "progress2"
fill into resources/images. Run again after changing a colour; the PNGs are
committed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

BOX = 14
BLUE = hexrgb("2f6fb4")
BORDER = hexrgb("9aa3b5")
WHITE = (255, 255, 255)


def box(name, mark):
    pixels = []
    for y in range(BOX):
        for x in range(BOX):
            edge = x in (0, BOX - 1) or y in (0, BOX - 1)
            corner = x in (0, BOX - 1) and y in (0, BOX - 1)
            if corner:
                pixels += [0, 0, 0, 0]
                continue
            if mark is None:
                colour = BORDER if edge else WHITE
            else:
                colour = WHITE if mark(x, y) else BLUE
            pixels += list(colour) + [255]
    png(os.path.join(OUT, name + ".png"), BOX, BOX, pixels)


def tick(x, y):
    # A check mark: down from (3, 7) to (6, 10), then up to (11, 4).
    return (3 <= x <= 6 and abs(y - (x + 4)) <= 0.6) or (6 <= x <= 11 and abs(y - (16 - x)) <= 0.6)


def dash(x, y):
    return 3 <= x <= 10 and 6 <= y <= 7


def main():
    os.makedirs(OUT, exist_ok=True)
    box("checkbox0", None)
    box("checkbox1", tick)
    box("checkbox2", dash)
    height = 14
    stripes = []
    for y in range(height):
        for x in range(40):
            stripes += [205, 222, 242, 255] if (x + y) % 20 < 10 else [232, 240, 250, 255]
    png(os.path.join(OUT, "progress1.png"), 40, height, stripes)
    fill = []
    for y in range(height):
        shade = 1.0 - 0.15 * y / (height - 1)
        for _ in range(4):
            fill += [round(c * shade) for c in BLUE] + [255]
    png(os.path.join(OUT, "progress2.png"), 4, height, fill)


if __name__ == "__main__":
    sys.exit(main())
