#!/usr/bin/env python3
"""Draws the large drop icon "icon_drop_big" of the main window's drop overlay
into resources/images: a white downward arrow over an open white tray, 96 by
96 points, on a transparent ground (the overlay dims the window beneath).
Run again after changing the shape; the PNG is committed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, png  # noqa: E402
from make_overlay_images import NONE, sampled  # noqa: E402

SIZE = 96


def drop_shape(x, y):
    # The arrow: a shaft 12 wide from the top down to y 44, a head down to 62.
    if abs(x - 48) <= 6 and 8 <= y <= 44:
        return True
    if 40 <= y <= 62 and abs(x - 48) <= (62 - y) * 1.0:
        return True
    # The tray: its floor and two low walls, 6 thick.
    if 78 <= y <= 84 and 14 <= x <= 82:
        return True
    if 60 <= y <= 84 and (14 <= x <= 20 or 76 <= x <= 82):
        return True
    return False


def drop(x, y):
    a = sampled(drop_shape)(x, y)
    return (255, 255, 255, round(255 * a)) if a else NONE


if __name__ == "__main__":
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            pixels += drop(x + 0.5, y + 0.5)
    png(os.path.join(OUT, "icon_drop_big.png"), SIZE, SIZE, pixels)
