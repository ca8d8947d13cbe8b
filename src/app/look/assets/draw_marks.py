#!/usr/bin/env python3
"""Draws the workstation's mark: a shopping bag with a tick, in the brand blue on a white
rounded tile. Writes the window icon (icon.png, 512 x 512, 8-bit RGBA) and the header logo
(logo.rgba, 64 x 64, unmultiplied 8-bit RGBA, no header) into the folder given, or beside this
script. Standard library only, so that the committed files can be drawn again anywhere.

Every shape is a signed distance in the 512-unit design square; a pixel takes the part of its
area inside each shape, so the edges are smooth at any size and the output is the same on every
machine (no floating-point accumulation across pixels)."""

import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (0, 167, 231)
WHITE = (255, 255, 255)
BORDER = (222, 231, 241)


def rounded_box(px, py, x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def segment(px, py, ax, ay, bx, by, half_width):
    vx, vy = bx - ax, by - ay
    t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - ax - t * vx, py - ay - t * vy) - half_width


def upper_arc(px, py, cx, cy, radius, half_width):
    """The upper half of a ring, with round ends: the bag's handle."""
    if py <= cy:
        return abs(math.hypot(px - cx, py - cy) - radius) - half_width
    return min(math.hypot(px - (cx - radius), py - cy), math.hypot(px - (cx + radius), py - cy)) - half_width


def layers(px, py):
    """(distance, colour) from the bottom layer to the top one, in design units."""
    tile = rounded_box(px, py, 8, 8, 504, 504, 112)
    return [
        (tile, BORDER),
        (tile + 10, WHITE),
        (upper_arc(px, py, 256, 206, 62, 16), BLUE),
        (rounded_box(px, py, 132, 196, 380, 424, 40), BLUE),
        (min(segment(px, py, 196, 316, 238, 358, 17), segment(px, py, 238, 358, 318, 270, 17)), WHITE),
    ]


def draw(size):
    """Unmultiplied RGBA rows of the mark at size x size pixels."""
    scale = 512 / size
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            # Premultiplied "over" from the bottom up; coverage from the distance at the pixel's
            # centre, in pixels.
            r = g = b = a = 0.0
            for distance, (cr, cg, cb) in layers((x + 0.5) * scale, (y + 0.5) * scale):
                cover = min(max(0.5 - distance / scale, 0.0), 1.0)
                if cover == 0.0:
                    continue
                r = cr * cover + r * (1 - cover)
                g = cg * cover + g * (1 - cover)
                b = cb * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a == 0.0:
                row += bytes(4)
            else:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\x00" + row for row in rows)  # filter "none" on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    (out / "icon.png").write_bytes(png(512, draw(512)))
    (out / "logo.rgba").write_bytes(b"".join(draw(64)))


if __name__ == "__main__":
    main()
