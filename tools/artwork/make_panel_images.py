#!/usr/bin/env python3
"""Draws the pictures of the right-hand panel into resources/images: the scan
summary's block icons "scanresults_icon_applications60",
"scanresults_icon_extensions60" and "scanresults_icon_remains60" (60 points),
the empty-state picture "magnet" (128), and two animated GIFs, each in two
resolutions: the scanning animation "uninstaller_AppStore_movie3_resized"
(a magnifier sweeping over a folder, 240 points) and the empty-selection
pointer "Comp-1_2" (a hand-drawn arrow nudging towards the list on the left,
200 by 120), with "@2x" twice as large. Run again after changing a shape; the
files are committed."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_images import OUT, hexrgb, png  # noqa: E402

NONE = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def rgba(text, alpha=255):
    return hexrgb(text) + (alpha,)


def rounded(px, py, left, top, right, bottom, radius):
    if not (left <= px <= right and top <= py <= bottom):
        return False
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius


def render(size_w, size_h, shade, samples=3):
    """RGBA bytes of a picture; shade(x, y) answers a colour for a point in
    the picture's own units (0..size), supersampled for smooth edges."""
    out = bytearray()
    for y in range(size_h):
        for x in range(size_w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = shade(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples)
                    a = c[3] / 255
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha <= 0:
                out += bytes(4)
            else:
                out += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha * 255)])
    return out


# --- Block icons (60 points, drawn in a 60-unit space)

def tile(colour):
    def inside(x, y):
        return rounded(x, y, 4, 4, 56, 56, 12)
    return colour, inside


def applications_icon(x, y):
    colour, inside = tile("5e73a3")
    if not inside(x, y):
        return NONE
    # Four white squares: a grid of applications.
    for left, top in ((16, 16), (32, 16), (16, 32), (32, 32)):
        if rounded(x, y, left, top, left + 12, top + 12, 3):
            return WHITE
    return rgba(colour)


def extensions_icon(x, y):
    colour, inside = tile("4aa3a2")
    if not inside(x, y):
        return NONE
    # A puzzle piece: a square with a knob on top and on the right.
    if rounded(x, y, 17, 21, 39, 43, 3) or (x - 28) ** 2 + (y - 19) ** 2 <= 25 or (x - 41) ** 2 + (y - 32) ** 2 <= 25:
        return WHITE
    return rgba(colour)


def remains_icon(x, y):
    colour, inside = tile("e0894a")
    if not inside(x, y):
        return NONE
    # A sheet with three lines of text and a folded corner.
    if rounded(x, y, 18, 14, 42, 46, 2) and not (x + (46 - y) * 0 > 34 and y < 22 and (x - 34) > (y - 14)):
        for top in (24, 30, 36):
            if 22 <= x <= (38 if top < 36 else 32) and top <= y <= top + 2.5:
                return rgba(colour)
        return WHITE
    return rgba(colour)


# --- Magnet (128 points)

def magnet(x, y):
    cx, cy = 64, 58
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    # A U open at the bottom: the arc on top, two legs below it.
    arc = y <= cy and 22 <= r <= 46
    legs = cy < y <= 104 and (18 <= x <= 42 or 86 <= x <= 110)
    if not (arc or legs):
        return NONE
    if legs and y >= 86:
        return rgba("c9ced6")  # the steel tips
    # Shading across the band: lighter towards its outer edge.
    t = (r - 22) / 24 if arc else (abs(x - cx) - 22) / 24
    base = hexrgb("e5483b")
    k = 0.85 + 0.15 * t
    return (round(base[0] * k), round(base[1] * k), round(base[2] * k), 255)


# --- Animated GIFs

def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    prefix = ()
    for index in indices:
        candidate = prefix + (index,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_size + 1
        prefix = (index,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(path, width, height, frames, palette, delay_cs):
    """frames: lists of palette indices (index 0 is transparent)."""
    depth = max(1, (len(palette) - 1).bit_length())
    entries = 1 << depth
    table = b"".join(bytes(c) for c in palette) + bytes(3 * (entries - len(palette)))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0)
    data += table
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    min_size = max(2, depth)
    for frame in frames:
        # Each frame replaces the last (disposal 2) with transparency at 0.
        data += b"\x21\xF9\x04" + bytes([0x09]) + struct.pack("<H", delay_cs) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        data.append(min_size)
        body = lzw(frame, min_size)
        for i in range(0, len(body), 255):
            chunk = body[i:i + 255]
            data.append(len(chunk))
            data += chunk
        data.append(0)
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(bytes(data))


def indexed(width, height, scale, shade):
    """Palette indices of a frame drawn in unscaled units, one sample per pixel."""
    return [shade((x + 0.5) / scale, (y + 0.5) / scale) for y in range(height) for x in range(width)]


SCAN_PALETTE = [(0, 0, 0), hexrgb("f0c36a"), hexrgb("d9a441"), hexrgb("5e73a3"), hexrgb("dfe6f3"), (255, 255, 255)]


def scanning_frame(step, steps):
    angle = 2 * math.pi * step / steps
    lens_x, lens_y = 120 + 38 * math.cos(angle), 118 + 22 * math.sin(angle)

    def shade(x, y):
        # The magnifier: a ring, its glass and a handle towards the lower right.
        d = math.hypot(x - lens_x, y - lens_y)
        if 26 <= d <= 33:
            return 3
        hx, hy = x - lens_x, y - lens_y
        along = (hx + hy) / math.sqrt(2)
        across = abs(hx - hy) / math.sqrt(2)
        if 33 < along <= 62 and across <= 6:
            return 3
        if d < 26:
            return 4 if rounded(x, y, 50, 80, 190, 180, 10) else 5
        # The folder: a tab and a body.
        if rounded(x, y, 50, 70, 110, 96, 6):
            return 2
        if rounded(x, y, 50, 82, 190, 180, 10):
            return 1
        return 0

    return shade


POINTER_PALETTE = [(0, 0, 0), hexrgb("4a90e2"), hexrgb("a9c9f0")]


def pointer_frame(step, steps):
    # Slides 30 points to the left and back over the loop.
    shift = 30 * (0.5 - 0.5 * math.cos(2 * math.pi * step / steps))

    def shade(x, y):
        px = x + shift
        cy = 60
        # The arrow: a head pointing left and a shaft; a faint trail behind.
        if 40 <= px <= 80 and abs(y - cy) <= (px - 40) * 0.9:
            return 1
        if 80 < px <= 150 and abs(y - cy) <= 8:
            return 1
        if 150 < px <= 170 and abs(y - cy) <= 5 and int(px) % 8 < 5:
            return 2
        return 0

    return shade


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shade in (("scanresults_icon_applications60", applications_icon),
                        ("scanresults_icon_extensions60", extensions_icon),
                        ("scanresults_icon_remains60", remains_icon)):
        png(os.path.join(OUT, name + ".png"), 60, 60, render(60, 60, shade))
    png(os.path.join(OUT, "magnet.png"), 128, 128, render(128, 128, magnet))

    for scale, suffix in ((1, ""), (2, "@2x")):
        steps = 12
        frames = [indexed(240 * scale, 240 * scale, scale, scanning_frame(i, steps)) for i in range(steps)]
        gif(os.path.join(OUT, "uninstaller_AppStore_movie3_resized" + suffix + ".gif"), 240 * scale, 240 * scale,
            frames, SCAN_PALETTE, 8)
        steps = 10
        frames = [indexed(200 * scale, 120 * scale, scale, pointer_frame(i, steps)) for i in range(steps)]
        gif(os.path.join(OUT, "Comp-1_2" + suffix + ".gif"), 200 * scale, 120 * scale, frames, POINTER_PALETTE, 10)


if __name__ == "__main__":
    main()
