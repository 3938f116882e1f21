#!/usr/bin/env python3
"""Draws the images of the extension groups list into resources/images: the
selected-items badges "ext_badge_selection_1digit" (18 by 16),
"ext_badge_selection_2digits" (24 by 16) and "ext_badge_selection_3digits"
(32 by 16) in blue, the newest-items badges "ext_badge_1digit",
"ext_badge_2digits" and "ext_badge_3digits" of the same sizes in red, the
group icons (32 by 32) "ext_launchagent_icon", "ext_login_icon",
"ext_plugin_icon", "ext_widget_icon", "ext_screensaver_icon",
"ext_browser_plugins_icon", "ext_prefs_icon" and "ext_installations_icon",
and the group row's information button "ext_info_button" (14). Run again
after changing a shape; the PNGs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

NONE = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BLUE = hexrgb("3b82d6")
RED = hexrgb("e5483b")
GREY = hexrgb("9aa0ab")


def samples(x, y, inside):
    """Share of the pixel whose centre is (x, y) for which inside() holds."""
    count = 0
    for i in range(4):
        for j in range(4):
            count += inside(x - 0.5 + (i + 0.5) / 4, y - 0.5 + (j + 0.5) / 4)
    return count / 16


def capsule(width, height, colour):
    r = height / 2

    def inside(px, py):
        cx = min(max(px, r), width - r)
        return (px - cx) ** 2 + (py - r) ** 2 <= r * r

    def shape(x, y):
        share = samples(x, y, inside)
        return colour + (round(255 * share),) if share else NONE
    return shape


def tile(colour, symbol):
    """A rounded square of the colour with a white symbol drawn on it."""
    fill = hexrgb(colour)

    def inside(px, py):
        lo, hi, r = 2, 30, 6
        cx, cy = min(max(px, lo + r), hi - r), min(max(py, lo + r), hi - r)
        return lo <= px <= hi and lo <= py <= hi and (px - cx) ** 2 + (py - cy) ** 2 <= r * r

    def shape(x, y):
        share = samples(x, y, inside)
        if not share:
            return NONE
        if symbol(x - 16, y - 16):
            return WHITE[:3] + (round(255 * share),)
        return fill + (round(255 * share),)
    return shape


def rocket(x, y):  # launch agents: an upward arrow
    return (abs(x) <= 2 and -2 <= y <= 9) or (y < -1 and y >= -10 and abs(x) <= (y + 10) * 0.8)


def power(x, y):  # login items: a power sign
    d = math.hypot(x, y)
    return (6.5 <= d <= 9 and not (y < 0 and abs(x) < 3.5)) or (abs(x) <= 1.3 and -10 <= y <= 0)


def puzzle(x, y):  # plug-ins: a block with a knob
    return (abs(x) <= 8 and -4 <= y <= 9) or math.hypot(x, y + 6) <= 3.5


def widget(x, y):  # widgets: four dots
    return any(math.hypot(x - cx, y - cy) <= 3.5 for cx in (-5, 5) for cy in (-5, 5))


def screen(x, y):  # screen savers: a monitor with a stand
    frame = abs(x) <= 10 and -8 <= y <= 5 and not (abs(x) <= 8 and -6 <= y <= 3)
    return frame or (abs(x) <= 1.5 and 5 <= y <= 8) or (abs(x) <= 5 and 8 <= y <= 10)


def globe(x, y):  # browser extensions
    d = math.hypot(x, y)
    return 8 <= d <= 10 or (d < 10 and (abs(y) < 1 or abs(x) < 1 or abs(math.hypot(x * 2, y) - 10) < 1))


def gear(x, y):  # preference panes
    d = math.hypot(x, y)
    a = math.atan2(y, x)
    outer = 9.5 if math.cos(a * 8) > 0.3 else 7.5
    return 3.5 <= d <= outer


def box(x, y):  # installations: a package
    return abs(x) <= 9 and -7 <= y <= 9 and not (abs(x) <= 7 and -5 <= y <= 7 and abs(x) > 1.2)


def info(x, y):
    d = math.hypot(x - 7, y - 7)
    if d > 7:
        return NONE
    symbol = (abs(x - 7) <= 1 and 6 <= y <= 11) or math.hypot(x - 7, y - 3.8) <= 1.1
    return WHITE if symbol else GREY + (255,)


IMAGES = [
    ("ext_badge_selection_1digit", 18, 16, capsule(18, 16, BLUE)),
    ("ext_badge_selection_2digits", 24, 16, capsule(24, 16, BLUE)),
    ("ext_badge_selection_3digits", 32, 16, capsule(32, 16, BLUE)),
    ("ext_badge_1digit", 18, 16, capsule(18, 16, RED)),
    ("ext_badge_2digits", 24, 16, capsule(24, 16, RED)),
    ("ext_badge_3digits", 32, 16, capsule(32, 16, RED)),
    ("ext_launchagent_icon", 32, 32, tile("e58a3b", rocket)),
    ("ext_login_icon", 32, 32, tile("4caf6a", power)),
    ("ext_plugin_icon", 32, 32, tile("8a6fd1", puzzle)),
    ("ext_widget_icon", 32, 32, tile("2fa8c9", widget)),
    ("ext_screensaver_icon", 32, 32, tile("4a5b84", screen)),
    ("ext_browser_plugins_icon", 32, 32, tile("2e6cb6", globe)),
    ("ext_prefs_icon", 32, 32, tile("7d8591", gear)),
    ("ext_installations_icon", 32, 32, tile("c7913a", box)),
    ("ext_info_button", 14, 14, info),
]

if __name__ == "__main__":
    for name, width, height, shape in IMAGES:
        pixels = []
        for y in range(height):
            for x in range(width):
                pixels += shape(x + 0.5, y + 0.5)
        png(os.path.join(OUT, name + ".png"), width, height, pixels)
