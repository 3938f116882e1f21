#!/usr/bin/env python3
"""Draws the extensions pane's image into resources/images:
"ext-show-system-prefs", a grey gear with eight teeth round a clear hole, on
the button that opens an item's place in the system settings. Drawn at 32
pixels for a 16-point image. Run again after changing a colour; the PNG is
committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

SIZE = 32
C = SIZE / 2
GREY = hexrgb("7b7f8c")


def gear(px, py):
    d = math.hypot(px - C, py - C)
    a = math.atan2(py - C, px - C)
    # Teeth: the rim reaches out to 15 px on eight bands, 11.5 px between.
    tooth = (math.cos(8 * a) > 0.35)
    outer = 14.5 if tooth else 11.5
    if d > outer or d < 4.5:
        return None
    return GREY


def main():
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            cover = 0
            for sy in range(4):
                for sx in range(4):
                    if gear(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) is not None:
                        cover += 1
            if cover == 0:
                pixels += [0, 0, 0, 0]
            else:
                pixels += list(GREY) + [round(255 * cover / 16)]
    png(os.path.join(OUT, "ext-show-system-prefs.png"), SIZE, SIZE, pixels)


if __name__ == "__main__":
    main()
