#!/usr/bin/env python3
"""Draws the files panel's small buttons into resources/images: the reveal
button "show_in_finder_arrow" (an arrow in a circle), the help button
"question_button" (a question mark in a circle), each with a darker "_click"
form, and the "alias_badge" (a curved arrow on white) laid over the icons of
aliases. Drawn at 32 pixels for 16-point buttons. Run again after changing a
colour; the PNGs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

SIZE = 32
GREY = hexrgb("9aa3b5")
DARK = hexrgb("5e6167")
BLUE = hexrgb("468dd6")


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def render(name, shape, colour, size=SIZE):
    pixels = []
    for y in range(size):
        for x in range(size):
            cover = 0.0
            for sy in range(4):
                for sx in range(4):
                    cover += shape(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
            cover /= 16
            pixels += list(colour) + [round(255 * cover)]
    png(os.path.join(OUT, name + ".png"), size, size, pixels)


def ring(px, py):
    d = math.hypot(px - 16, py - 16)
    return 1.0 if 12.5 <= d <= 15 else 0.0


def arrow(px, py):
    if ring(px, py):
        return 1.0
    # A shaft from the left to the centre's right, with a head pointing right.
    strokes = [(9, 16, 22, 16), (22, 16, 17, 11), (22, 16, 17, 21)]
    return 1.0 if min(segment_distance(px, py, *s) for s in strokes) <= 1.4 else 0.0


def question(px, py):
    if ring(px, py):
        return 1.0
    # The hook of the mark: an arc over the top, then down to the middle.
    d = math.hypot(px - 16, py - 12.5)
    angle = math.degrees(math.atan2(py - 12.5, px - 16))
    on_arc = abs(d - 4.2) <= 1.4 and (angle <= 60 or angle >= 170)
    stem = segment_distance(px, py, 17.8, 16.2, 16, 19) <= 1.4
    dot = math.hypot(px - 16, py - 23) <= 1.7
    return 1.0 if on_arc or stem or dot else 0.0


def alias(px, py):
    # A white rounded square with a curved arrow pointing up and right.
    if not (1 <= px <= 15 and 1 <= py <= 15):
        return 0.0
    return 1.0


def alias_arrow(px, py):
    d = math.hypot(px - 12, py - 13)
    curve = abs(d - 6) <= 1.3 and px <= 12 and py <= 13
    head = min(segment_distance(px, py, 6, 7, 11, 7), segment_distance(px, py, 11, 7, 8.5, 4.5),
               segment_distance(px, py, 11, 7, 8.5, 9.5)) <= 1.2
    return 1.0 if curve or head else 0.0


def badge():
    size = 16
    pixels = []
    for y in range(size):
        for x in range(size):
            back = 0.0
            mark = 0.0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    back += alias(px, py)
                    mark += alias_arrow(px, py)
            back /= 16
            mark /= 16
            colour = [round(255 * (1 - mark) + c * mark) for c in DARK]
            pixels += colour + [round(255 * back)]
    png(os.path.join(OUT, "alias_badge.png"), size, size, pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    render("show_in_finder_arrow", arrow, GREY)
    render("show_in_finder_arrow_click", arrow, BLUE)
    render("question_button", question, GREY)
    render("question_button_click", question, BLUE)
    badge()


if __name__ == "__main__":
    main()
