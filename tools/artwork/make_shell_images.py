#!/usr/bin/env python3
"""Draws the images of the toolbar, the category switch and the About window
into resources/images: the tab icons "Icon_App", "Icon_Remains" and
"Icon_Extensions" (white, 24 points), the skip list's "Icon_Remains_preferences"
(the remains icon in navy, 24), the list's "remains_icon_in_apps_list" (the
remains icon on a grey tile, 64), the badges "Remains_Badge_1digit" (15 by
15) and "Remains_Badge_2digits" (22 by 15), the news button "btn_news1" (30),
its badge "news_badge" (12), the bottom bar's recommendation button
"btn_recommendation" (30), the helper's help button "btn_help_Brisqo" with its
pressed "btn_help_Brisqo_click" (22), the review's status marks "ok" and
"error" (16), the About window's globe "www" (16) and the main
window's own buttons (14): "btn_red", "btn_yellow" and "btn_green", each with
its hovered "_select" image (a cross, a bar, a plus), and the green button's
"btn_green_select-1" (enter full screen) and "btn_green_select-2" (leave it). Run again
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
REMAINS_GREY = hexrgb("727272") + (255,)
LINK = hexrgb("2e6cb6") + (255,)
ORANGE = hexrgb("f08a24") + (255,)
HELP = hexrgb("9aa0ad") + (255,)
GREEN = hexrgb("57b846") + (255,)
ERROR_RED = hexrgb("e24a40") + (255,)
HELP_DOWN = hexrgb("6f7685") + (255,)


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


def remains_in_list(x, y):
    # A remains entry's icon in the applications list (64 points): the remains
    # tab's icon, white on the tab's grey, on a rounded tile.
    inset, radius = 4, 12
    cx = min(max(x, inset + radius), 64 - inset - radius)
    cy = min(max(y, inset + radius), 64 - inset - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
        return NONE
    scale = 24 / (64 - 2 * inset)
    return WHITE if remains((x - inset) * scale, (y - inset) * scale) == WHITE else REMAINS_GREY


def remains_preferences(x, y):
    # The remains tab's icon in a colour that shows on the white skip list.
    return NAVY if remains(x, y) == WHITE else NONE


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


def recommendation(x, y):
    # An orange disc with a white exclamation mark: something is suggested.
    if (x - 15) ** 2 + (y - 15) ** 2 > 121:
        return NONE
    if rect(x, y, 13.5, 8, 16.5, 17) or (x - 15) ** 2 + (y - 21) ** 2 <= 3:
        return WHITE
    return ORANGE


def help_button(disc):
    # A round button with a question mark, as in the helper's notification.
    def shape(x, y):
        if (x - 11) ** 2 + (y - 11) ** 2 > 100:
            return NONE
        ring = (x - 11) ** 2 + (y - 8.5) ** 2
        hook = 6.25 <= ring <= 14.5 and not (y > 8.5 and x < 11)
        stem = rect(x, y, 10, 11.5, 12, 14)
        dot = (x - 11) ** 2 + (y - 16.5) ** 2 <= 1.6
        return WHITE if hook or stem or dot else disc
    return shape


def status_mark(removed):
    # The review's marks after a run: a white tick on green, a white "!" on red.
    disc = GREEN if removed else ERROR_RED

    def shape(x, y):
        if (x - 8) ** 2 + (y - 8) ** 2 > 56:
            return NONE
        if removed:
            on_short = abs((x - 4.5) - (y - 8.5)) <= 1.3 and 4 <= x <= 7.5
            on_long = abs((x - 7) + (y - 11)) <= 1.3 and 7 <= x <= 12
            return WHITE if on_short or on_long else disc
        return WHITE if rect(x, y, 7, 3.5, 9, 9.5) or rect(x, y, 7, 11, 9, 13) else disc
    return shape


def news_badge(x, y):
    return RED if (x - 6) ** 2 + (y - 6) ** 2 <= 25 else NONE


def globe(x, y):
    d = math.hypot(x - 8, y - 8)
    ring = 5.5 <= d <= 7
    cross = d < 7 and (abs(y - 8) < 0.8 or abs(x - 8) < 0.8)
    return LINK if ring or cross else NONE


WINDOW_BUTTONS = {
    "red": (hexrgb("ff5f57"), hexrgb("e0443e")),
    "yellow": (hexrgb("febc2e"), hexrgb("dea123")),
    "green": (hexrgb("28c840"), hexrgb("1aab29")),
}
SYMBOL = (77, 0, 0, 255)


def window_button(colour, symbol=None):
    fill, border = WINDOW_BUTTONS[colour]

    def shape(x, y):
        # Four by four samples per pixel smooth the circle's edge.
        inside = edge = 0
        for i in range(4):
            for j in range(4):
                d = math.hypot(x - 0.5 + (i + 0.5) / 4 - 7, y - 0.5 + (j + 0.5) / 4 - 7)
                inside += d <= 7
                edge += 6 < d <= 7
        if not inside:
            return NONE
        if symbol and symbol(x - 7, y - 7):
            return SYMBOL
        colour_ = border if edge * 2 > inside else fill
        return colour_ + (round(255 * inside / 16),)
    return shape


def cross(x, y):
    return abs(x) <= 3.5 and abs(y) <= 3.5 and (abs(x - y) < 1 or abs(x + y) < 1)


def bar(x, y):
    return abs(x) <= 3.5 and abs(y) < 0.8


def plus(x, y):
    return (abs(x) <= 3.5 and abs(y) < 0.8) or (abs(y) <= 3.5 and abs(x) < 0.8)


def outward(x, y):
    # Two corners pointing away from the centre.
    return (x <= -0.5 and y >= 0.5 and x >= -3.5 and y <= 3.5 and y - x <= 4.5) or \
           (x >= 0.5 and y <= -0.5 and x <= 3.5 and y >= -3.5 and x - y <= 4.5)


def inward(x, y):
    # Two corners pointing at the centre.
    return (x <= -0.5 and y >= 0.5 and x >= -3.5 and y <= 3.5 and y - x >= 2.5) or \
           (x >= 0.5 and y <= -0.5 and x <= 3.5 and y >= -3.5 and x - y >= 2.5)


IMAGES = [
    ("Icon_App", 24, 24, app),
    ("Icon_Remains", 24, 24, remains),
    ("Icon_Extensions", 24, 24, extensions),
    ("Icon_Remains_preferences", 24, 24, remains_preferences),
    ("remains_icon_in_apps_list", 64, 64, remains_in_list),
    ("Remains_Badge_1digit", 15, 15, badge_one),
    ("Remains_Badge_2digits", 22, 15, badge_two),
    ("btn_news1", 30, 30, news),
    ("news_badge", 12, 12, news_badge),
    ("btn_recommendation", 30, 30, recommendation),
    ("btn_help_Brisqo", 22, 22, help_button(HELP)),
    ("btn_help_Brisqo_click", 22, 22, help_button(HELP_DOWN)),
    ("ok", 16, 16, status_mark(True)),
    ("error", 16, 16, status_mark(False)),
    ("www", 16, 16, globe),
    ("btn_red", 14, 14, window_button("red")),
    ("btn_red_select", 14, 14, window_button("red", cross)),
    ("btn_yellow", 14, 14, window_button("yellow")),
    ("btn_yellow_select", 14, 14, window_button("yellow", bar)),
    ("btn_green", 14, 14, window_button("green")),
    ("btn_green_select", 14, 14, window_button("green", plus)),
    ("btn_green_select-1", 14, 14, window_button("green", outward)),
    ("btn_green_select-2", 14, 14, window_button("green", inward)),
]

if __name__ == "__main__":
    for name, width, height, shape in IMAGES:
        pixels = []
        for y in range(height):
            for x in range(width):
                pixels += shape(x + 0.5, y + 0.5)
        png(os.path.join(OUT, name + ".png"), width, height, pixels)
