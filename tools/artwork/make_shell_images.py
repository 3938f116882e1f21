#!/usr/bin/env python3
"""Draws the images of the toolbar, the category switch and the About window
into resources/images: the tab icons "Icon_App", "Icon_Remains" and
"Icon_Extensions" (white, 24 points), the badges "Remains_Badge_1digit" (15 by
15) and "Remains_Badge_2digits" (22 by 15), the news button "btn_news1" (30),
its badge "news_badge" (12) and the About window's globe "www" (16). Run again
after changing a shape; the PNGs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

WHITE = (255, 255, 255, 255)
NONE = (0, 0, 0, 0)
RED = hexrgb("e5483b") + (255,)
NAVY = hexrgb("4a5b84") + (255,)
LINK = hexrgb("2e6cb6") + (255,)


def rect(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def app(x, y):
    return WHITE if rect(x, y, 4, 4, 20, 20) and not rect(x, y, 7, 11, 17, 13) else NONE


def remains(x, y):
    if rect(x, y, 5, 3, 19, 21) and not rect(x, y, 7, 5, 17, 19):
        return WHITE
    if rect(x, y, 9, 8, 15, 9) or rect(x, y, 9, 12, 15, 13) or rect(x, y, 9, 16, 13, 17):
        return WHITE
    return NONE


def extensions(x, y):
    if rect(x, y, 3, 3, 10, 10) or rect(x, y, 14, 3, 21, 10) or rect(x, y, 3, 14, 10, 21):
        return WHITE
    return WHITE if (x - 17.5) ** 2 + (y - 17.5) ** 2 <= 16 else NONE


def badge_one(x, y):
    return RED if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 56 else NONE


def badge_two(x, y):
    centre = min(max(x, 7.5), 14.5)
    return RED if (x - centre) ** 2 + (y - 7.5) ** 2 <= 56 else NONE


def news(x, y):
    if rect(x, y, 8, 11, 22, 13) or rect(x, y, 8, 16, 18, 18):
        return WHITE
    return NAVY if rect(x, y, 4, 6, 26, 24) else NONE


def news_badge(x, y):
    return RED if (x - 6) ** 2 + (y - 6) ** 2 <= 25 else NONE


def globe(x, y):
    d = math.hypot(x - 8, y - 8)
    ring = 5.5 <= d <= 7
    cross = d < 7 and (abs(y - 8) < 0.8 or abs(x - 8) < 0.8)
    return LINK if ring or cross else NONE


IMAGES = [
    ("Icon_App", 24, 24, app),
    ("Icon_Remains", 24, 24, remains),
    ("Icon_Extensions", 24, 24, extensions),
    ("Remains_Badge_1digit", 15, 15, badge_one),
    ("Remains_Badge_2digits", 22, 15, badge_two),
    ("btn_news1", 30, 30, news),
    ("news_badge", 12, 12, news_badge),
    ("www", 16, 16, globe),
]

if __name__ == "__main__":
    for name, width, height, shape in IMAGES:
        pixels = []
        for y in range(height):
            for x in range(width):
                pixels += shape(x + 0.5, y + 0.5)
        png(os.path.join(OUT, name + ".png"), width, height, pixels)
