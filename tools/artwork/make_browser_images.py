#!/usr/bin/env python3
"""Draws the web browsers' badges into resources/images: "safari_icon" (a
compass needle on blue), "chrome_icon" (three coloured sectors round a blue
centre), "firefox_icon" (an orange ring round a purple globe), "opera_icon"
(a red ring) and "removed_browser_icon" (a grey disc crossed out), shown on
browser extensions and their sections; the last stands for a browser that is
no longer installed. Drawn at 32 pixels for 16-point badges. Run again after
changing a colour; the PNGs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

SIZE = 32
C = SIZE / 2
WHITE = hexrgb("ffffff")


def render(name, paint):
    """paint(px, py) gives an (r, g, b) colour or None for a clear point;
    each pixel averages 4 x 4 samples."""
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            total = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(4):
                for sx in range(4):
                    colour = paint(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    if colour is None:
                        continue
                    cover += 1
                    for i in range(3):
                        total[i] += colour[i]
            if cover == 0:
                pixels += [0, 0, 0, 0]
            else:
                pixels += [round(t / cover) for t in total] + [round(255 * cover / 16)]
    png(os.path.join(OUT, name + ".png"), SIZE, SIZE, pixels)


def polar(px, py):
    return math.hypot(px - C, py - C), math.degrees(math.atan2(py - C, px - C)) % 360


def safari(px, py):
    d, _ = polar(px, py)
    if d > 15:
        return None
    if d > 13.5:
        return hexrgb("d0d4da")
    # A needle from the upper right (red half) to the lower left (white half).
    ux, uy = (px - C) / math.sqrt(2), (py - C) / math.sqrt(2)
    along, across = ux - uy, ux + uy
    if abs(across) <= 2.2 * (1 - abs(along) / 11) and abs(along) <= 11:
        return hexrgb("ff3b30") if along > 0 else WHITE
    return hexrgb("1e88e5")


def chrome(px, py):
    d, angle = polar(px, py)
    if d > 15:
        return None
    if d <= 5.5:
        return hexrgb("1a73e8")
    if d <= 7.5:
        return WHITE
    if 210 <= angle < 330:
        return hexrgb("ea4335")
    if 90 <= angle < 210:
        return hexrgb("34a853")
    return hexrgb("fbbc04")


def firefox(px, py):
    d, angle = polar(px, py)
    if d > 15:
        return None
    # The flame: an orange ring open at the upper right.
    if d > 10 and not (290 <= angle < 340):
        return hexrgb("ff7139")
    if d <= 10:
        return hexrgb("7542e5")
    return None


def opera(px, py):
    # An upright ring: an ellipse minus a narrower one.
    outer = ((px - C) / 13) ** 2 + ((py - C) / 15) ** 2
    inner = ((px - C) / 6) ** 2 + ((py - C) / 11) ** 2
    if outer > 1:
        return None
    return hexrgb("ff1b2d") if inner > 1 else None


def removed(px, py):
    d, _ = polar(px, py)
    if d > 15:
        return None
    # A white bar across the grey disc, from the upper left to the lower right.
    ux, uy = (px - C) / math.sqrt(2), (py - C) / math.sqrt(2)
    if abs(ux - uy) <= 2.0 and d <= 12:
        return WHITE
    return hexrgb("8e8e93")


def main():
    for name, paint in (("safari_icon", safari), ("chrome_icon", chrome), ("firefox_icon", firefox),
                        ("opera_icon", opera), ("removed_browser_icon", removed)):
        render(name, paint)


if __name__ == "__main__":
    main()
