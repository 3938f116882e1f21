#!/usr/bin/env python3
"""Draws the program's simple button backgrounds (rounded rectangles, each
with a darker "_click" form) and the "site_bg" pattern into resources/images.
Run again after changing a colour; the PNGs are committed."""
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images")
SIZE = 24
RADIUS = 6.0


def png(path, width, height, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def coverage(x, y, inset):
    """Share of the pixel (x, y) inside the rounded rectangle shrunk by inset."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            lo, hi, r = inset, SIZE - inset, RADIUS - inset
            cx = min(max(px, lo + r), hi - r)
            cy = min(max(py, lo + r), hi - r)
            if lo <= px <= hi and lo <= py <= hi and (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                inside += 1
    return inside / 16


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def button(name, fill, border):
    fill, border = hexrgb(fill), hexrgb(border)
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            outer, inner = coverage(x, y, 0), coverage(x, y, 1)
            colour = [round(f * inner + b * (1 - inner)) if outer else 0 for f, b in zip(fill, border)]
            pixels += colour + [round(255 * outer)]
    png(os.path.join(OUT, name + ".png"), SIZE, SIZE, pixels)


def darker(text, amount=0.85):
    return "".join("%02x" % round(c * amount) for c in hexrgb(text))


BUTTONS = {
    "CustomButtonBlueBG1": ("2f6fb4", "285f9b"),
    "CustomButtonWhiteBG1": ("ffffff", "8fb0d8"),
    "CustomButtonDarkGreyBG1": ("5a5f6b", "4a4e58"),
    "CustomButtonYellowBG1": ("f2c94c", "d4ad35"),
    "CustomButtonBlueBG2": ("468dd6", "3b78b6"),
    "CustomButtonBG102": ("e7f3ff", "cedcea"),
    "CustomButtonBG103": ("f4f5fa", "dbdde5"),
    "CustomButtonBG104": ("ffffff", "4f6bb3"),
    "CustomButtonBG105": ("eaebf1", "d3d5de"),
    "CustomButtonBG106": ("ffffff", "d7d7d7"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (fill, border) in BUTTONS.items():
        button(name, fill, border)
        button(name + "_click", darker(fill), darker(border))
    # "site_bg": a faint two-tone texture.
    pixels = []
    for y in range(8):
        for x in range(8):
            pixels += [236, 238, 243, 255] if (x + y) % 4 == 0 else [244, 245, 250, 255]
    png(os.path.join(OUT, "site_bg.png"), 8, 8, pixels)


if __name__ == "__main__":
    sys.exit(main())
