#!/usr/bin/env python3
"""Draws the images of the tutorial overlays into resources/images: the page
dots "overlay_btn_dot_blue" (the current slide) and "overlay_btn_dot_gray"
(12 points), the close button "overlay_btn_closehint" with its
"_hover" and "_click" forms (24 points, a cross for the white corner of the
overlay), and the stretchable hint arrow "overlay_stretch_arrow" (16 by 48,
a white shaft with a thin dark outline and its head at the top, since it is drawn pointing up and
stretched along its height). Run again after changing a shape; the PNGs are
committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

NONE = (0, 0, 0, 0)
WHITE = (255, 255, 255)
OUTLINE = (70, 76, 88)


def sampled(inside):
    """Four by four samples per pixel: the share of the pixel inside."""
    def share(x, y):
        hits = 0
        for i in range(4):
            for j in range(4):
                hits += inside(x - 0.5 + (i + 0.5) / 4, y - 0.5 + (j + 0.5) / 4)
        return hits / 16
    return share


def dot(colour):
    share = sampled(lambda x, y: math.hypot(x - 6, y - 6) <= 5.5)

    def shape(x, y):
        a = share(x, y)
        return colour + (round(255 * a),) if a else NONE
    return shape


def close_hint(colour):
    def cross(x, y):
        u, v = x - 12, y - 12
        return abs(u) <= 6 and abs(v) <= 6 and (abs(u - v) <= 1.2 or abs(u + v) <= 1.2)
    share = sampled(cross)

    def shape(x, y):
        a = share(x, y)
        return colour + (round(255 * a),) if a else NONE
    return shape


def arrow_shape(px, py):
    # Head: a triangle over the top 14 points; shaft: 3 points wide below it.
    if py < 1.5 or py > 46.5:
        return False
    if py <= 15:
        return abs(px - 8) <= ((py - 1.5) / 13.5) * 6.5
    return abs(px - 8) <= 1.5


def arrow_outline(px, py):
    # The shape grown by 1.25 points, so the white arrow shows on white too.
    return any(arrow_shape(px + dx * 1.25, py + dy * 1.25)
               for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7),
                              (0.7, -0.7), (-0.7, -0.7)))


def arrow(x, y):
    fill = sampled(arrow_shape)(x, y)
    edge = sampled(arrow_outline)(x, y)
    if not edge:
        return NONE
    # White over the dark outline colour.
    r = round(255 * fill + OUTLINE[0] * (1 - fill))
    g = round(255 * fill + OUTLINE[1] * (1 - fill))
    b = round(255 * fill + OUTLINE[2] * (1 - fill))
    return (r, g, b, round(255 * edge))


IMAGES = [
    ("overlay_btn_dot_blue", 12, 12, dot(hexrgb("2f80ed"))),
    ("overlay_btn_dot_gray", 12, 12, dot(hexrgb("c4c8d0"))),
    ("overlay_btn_closehint", 24, 24, close_hint(hexrgb("8a909c"))),
    ("overlay_btn_closehint_hover", 24, 24, close_hint(hexrgb("4a5060"))),
    ("overlay_btn_closehint_click", 24, 24, close_hint(hexrgb("2f80ed"))),
    ("overlay_stretch_arrow", 16, 48, arrow),
]

if __name__ == "__main__":
    for name, width, height, shape in IMAGES:
        pixels = []
        for y in range(height):
            for x in range(width):
                pixels += shape(x + 0.5, y + 0.5)
        png(os.path.join(OUT, name + ".png"), width, height, pixels)
