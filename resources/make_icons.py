#!/usr/bin/env python3
"""Draws the Quenora icon and writes every file the build and the installer use.

The icon is a rounded square shaded from deep teal to blue with a white "Q"
(a ring with a slanted tail), drawn with real alpha and supersampled edges.

Outputs, under resources/icons/:
  16x16.png 24x24.png 32x32.png 48x48.png 64x64.png 256x256.png
  128x128.png 128x128@2x.png   installer icons
  icon.ico                     icon group: 16, 24, 32, 48, 64, 256, each a 32-bit PNG
  32x32.rgba                   the 32 x 32 image as raw RGBA (4096 bytes), built
                               into the program as the default window icon

Standard library only. Run from anywhere: python3 resources/make_icons.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")

TOP_LEFT = (0x12, 0x8C, 0x84)  # teal
BOTTOM_RIGHT = (0x1B, 0x3F, 0x94)  # deep blue
WHITE = (0xFF, 0xFF, 0xFF)


def rounded_rect_inside(x, y, inset, radius):
    """Point in the square [inset, 1 - inset] with rounded corners."""
    lo, hi = inset, 1.0 - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def capsule_inside(x, y, ax, ay, bx, by, half_width):
    """Point within half_width of the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width


def glyph_inside(x, y, size):
    """The white "Q". Small sizes get a bolder stroke so the letter stays legible."""
    bold = 0.02 if size <= 24 else (0.015 if size <= 48 else 0.0)
    cx, cy = 0.485, 0.47
    outer = 0.265 + bold * 0.5
    inner = 0.165 - bold
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if inner * inner <= d2 <= outer * outer:
        return True
    # The tail crosses the ring at its lower right, starting well inside the
    # hole so the letter does not read as a magnifying glass.
    a = math.radians(38)
    sx, sy = cx + 0.05 * math.cos(a), cy + 0.05 * math.sin(a)
    ex, ey = cx + 0.345 * math.cos(a), cy + 0.345 * math.sin(a)
    return capsule_inside(x, y, sx, sy, ex, ey, 0.048 + bold * 0.5)


def render(size, samples=4):
    """RGBA bytes, rows top to bottom."""
    inset = 0.0 if size <= 32 else 0.03
    radius = 0.2
    pixels = bytearray(size * size * 4)
    step = 1.0 / (size * samples)
    offsets = [(i + 0.5) * step for i in range(samples)]
    total = samples * samples
    for py in range(size):
        for px in range(size):
            bg = 0
            fg = 0
            x0, y0 = px / size, py / size
            for oy in offsets:
                y = y0 + oy
                for ox in offsets:
                    x = x0 + ox
                    if rounded_rect_inside(x, y, inset, radius):
                        bg += 1
                        if glyph_inside(x, y, size):
                            fg += 1
            if bg == 0:
                continue
            # Shade along the diagonal, a little lighter towards the top.
            t = ((px + 0.5) / size + (py + 0.5) / size) / 2.0
            shade = [TOP_LEFT[c] + (BOTTOM_RIGHT[c] - TOP_LEFT[c]) * t for c in range(3)]
            white_share = fg / bg
            color = [shade[c] * (1.0 - white_share) + WHITE[c] * white_share for c in range(3)]
            o = (py * size + px) * 4
            pixels[o : o + 3] = bytes(int(round(min(max(v, 0.0), 255.0))) for v in color)
            pixels[o + 3] = int(round(255.0 * bg / total))
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = size * 4
    raw = b"".join(b"\x00" + rgba[row * stride : (row + 1) * stride] for row in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def ico(images):
    """images: list of (size, png bytes). Every entry is a 32-bit PNG image."""
    count = len(images)
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    entries = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + entries + b"".join(data for _, data in images)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    rendered = {}
    for size in (16, 24, 32, 48, 64, 128, 256):
        rendered[size] = render(size)
    pngs = {size: png(size, rgba) for size, rgba in rendered.items()}
    for size in (16, 24, 32, 48, 64, 256):
        write("%dx%d.png" % (size, size), pngs[size])
    write("128x128.png", pngs[128])
    write("128x128@2x.png", pngs[256])
    write("icon.ico", ico([(s, pngs[s]) for s in (16, 24, 32, 48, 64, 256)]))
    assert len(rendered[32]) == 32 * 32 * 4
    write("32x32.rgba", rendered[32])


if __name__ == "__main__":
    main()
