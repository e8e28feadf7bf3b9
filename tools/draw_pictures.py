#!/usr/bin/env python3
"""Draws the program's pictures into data/: the EIMAGE window icon, the portrait and landscape
print buttons and the main window's picture. Run it from anywhere; it needs only Python 3."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
SS = 4  # supersampling factor: shapes are drawn large and averaged down for smooth edges

INK = (38, 52, 77)
PAPER = (252, 252, 248)
BLUE = (46, 109, 180)
RED = (196, 58, 48)
GREY = (150, 158, 170)
LIGHT = (226, 232, 240)
GLASS = (200, 225, 245)


class Canvas:
    def __init__(self, w, h, background):
        self.w, self.h = w * SS, h * SS
        self.px = [list(background) for _ in range(self.w * self.h)]

    def _put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle x0..x1, y0..y1 (picture coordinates, ends excluded)."""
        for y in range(int(y0 * SS), int(y1 * SS)):
            for x in range(int(x0 * SS), int(x1 * SS)):
                self._put(x, y, c)

    def frame(self, x0, y0, x1, y1, t, c):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        for y in range(int((cy - r) * SS), int((cy + r) * SS) + 1):
            for x in range(int((cx - r) * SS), int((cx + r) * SS) + 1):
                d = math.hypot(x / SS - cx, y / SS - cy)
                if inner <= d <= r:
                    self._put(x, y, c)

    def line(self, x0, y0, x1, y1, t, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * SS * 2) + 1
        for i in range(n + 1):
            f = i / n
            self.disc(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, t / 2, c)

    def save_bmp(self, path):
        w, h = self.w // SS, self.h // SS
        row_bytes = (w * 3 + 3) & ~3
        rows = []
        for y in range(h - 1, -1, -1):  # BMP rows run bottom-up
            row = bytearray()
            for x in range(w):
                acc = [0, 0, 0]
                for sy in range(SS):
                    for sx in range(SS):
                        p = self.px[(y * SS + sy) * self.w + x * SS + sx]
                        acc = [a + b for a, b in zip(acc, p)]
                r, g, b = (round(a / (SS * SS)) for a in acc)
                row += bytes((b, g, r))
            row += bytes(row_bytes - len(row))
            rows.append(bytes(row))
        pixels = b"".join(rows)
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + pixels)


def calendar(c, x, y, w, h, marked):
    """A calendar leaf: a blue head with two rings and a grid of days, one day marked red."""
    c.rect(x, y, x + w, y + h, PAPER)
    c.rect(x, y, x + w, y + h * 0.24, BLUE)
    c.frame(x, y, x + w, y + h, max(1, w / 28), INK)
    for rx in (x + w * 0.28, x + w * 0.72):
        c.rect(rx - w * 0.04, y - h * 0.07, rx + w * 0.04, y + h * 0.1, INK)
    cols, rows = 5, 3
    gx0, gy0 = x + w * 0.12, y + h * 0.34
    cw, ch = w * 0.76 / cols, h * 0.58 / rows
    for r in range(rows):
        for k in range(cols):
            colour = RED if (r, k) == marked else GREY
            c.rect(gx0 + k * cw + cw * 0.15, gy0 + r * ch + ch * 0.15,
                   gx0 + (k + 1) * cw - cw * 0.15, gy0 + (r + 1) * ch - ch * 0.15, colour)


def magnifier(c, cx, cy, r, t):
    c.line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.9, cy + r * 1.9, t * 1.6, INK)
    c.disc(cx, cy, r, GLASS)
    c.disc(cx, cy, r, INK, inner=r - t)


def page(c, x, y, w, h):
    c.rect(x, y, x + w, y + h, PAPER)
    c.frame(x, y, x + w, y + h, 1, INK)
    lines = int(h // 4)
    for i in range(1, lines):
        c.rect(x + 2.5, y + i * 4 - 0.5, x + w - 2.5, y + i * 4 + 0.5, GREY)


def printer(c, paper_w, paper_h):
    """A printer with a sheet of the given shape coming out of its top."""
    page(c, 16 - paper_w / 2, 2, paper_w, paper_h)
    c.rect(3, 17, 29, 27, LIGHT)
    c.frame(3, 17, 29, 27, 1.5, INK)
    c.rect(7, 22, 25, 24, INK)
    c.disc(25.5, 19.8, 1.1, BLUE)


def main():
    icon = Canvas(32, 32, LIGHT)
    calendar(icon, 3, 5, 22, 22, (1, 2))
    magnifier(icon, 22, 20, 6, 1.8)
    icon.save_bmp(os.path.join(DATA, "EIMAGE.BMP"))

    port = Canvas(32, 32, LIGHT)
    printer(port, 12, 17)
    port.save_bmp(os.path.join(DATA, "PORT.BMP"))

    land = Canvas(32, 32, LIGHT)
    printer(land, 20, 13)
    land.save_bmp(os.path.join(DATA, "LAND.BMP"))

    picture = Canvas(120, 96, LIGHT)
    calendar(picture, 12, 14, 64, 64, (1, 3))
    magnifier(picture, 80, 54, 18, 4.5)
    picture.save_bmp(os.path.join(DATA, "DATEHUNT.BMP"))


if __name__ == "__main__":
    main()
