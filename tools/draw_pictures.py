#!/usr/bin/env python3
"""Draws the program's pictures into data/: the EIMAGE window icon, the portrait and landscape
print buttons and the main window's picture; and the desktop icon drawn from that same picture,
as PNG files and an SVG, into packaging/icons/. Run it from anywhere; it needs only Python 3.
With --root DIR it writes DIR/data/ and DIR/packaging/icons/ instead, to compare with the
checked-in pictures."""
import argparse
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SS = 4  # supersampling factor: shapes are drawn large and averaged down for smooth edges

INK = (38, 52, 77)
PAPER = (252, 252, 248)
BLUE = (46, 109, 180)
RED = (196, 58, 48)
GREY = (150, 158, 170)
LIGHT = (226, 232, 240)
GLASS = (200, 225, 245)


class Canvas:
    """Pixels, drawn SS times larger than W by H and averaged down when saved. Picture
    coordinates are in UNIT pixels (1 unless a picture is drawn at another size), shifted by
    ORIGIN. A background of None is transparent."""

    def __init__(self, w, h, background, unit=1.0, origin=(0.0, 0.0)):
        self.w, self.h = w * SS, h * SS
        self.k = SS * unit
        self.ox, self.oy = origin
        fill = (0, 0, 0, 0) if background is None else tuple(background) + (255,)
        self.px = [fill] * (self.w * self.h)

    def _put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = tuple(c) + (255,)

    def _x(self, x):
        return (x + self.ox) * self.k

    def _y(self, y):
        return (y + self.oy) * self.k

    def rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle x0..x1, y0..y1 (picture coordinates, ends excluded)."""
        for y in range(int(self._y(y0)), int(self._y(y1))):
            for x in range(int(self._x(x0)), int(self._x(x1))):
                self._put(x, y, c)

    def frame(self, x0, y0, x1, y1, t, c):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        k = self.k
        px, py = self._x(cx), self._y(cy)
        for y in range(int(self._y(cy - r)), int(self._y(cy + r)) + 1):
            for x in range(int(self._x(cx - r)), int(self._x(cx + r)) + 1):
                d = math.hypot(x - px, y - py) / k
                if inner <= d <= r:
                    self._put(x, y, c)

    def line(self, x0, y0, x1, y1, t, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * self.k * 2) + 1
        for i in range(n + 1):
            f = i / n
            self.disc(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, t / 2, c)

    def _pixel(self, x, y):
        """The averaged pixel at X, Y as (r, g, b, alpha); colours weighted by their cover."""
        acc = [0, 0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                r, g, b, a = self.px[(y * SS + sy) * self.w + x * SS + sx]
                acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
        if acc[3] == 0:
            return (0, 0, 0, 0)
        return tuple(round(v / acc[3]) for v in acc[:3]) + (round(acc[3] / (SS * SS)),)

    def save_bmp(self, path):
        w, h = self.w // SS, self.h // SS
        row_bytes = (w * 3 + 3) & ~3
        rows = []
        for y in range(h - 1, -1, -1):  # BMP rows run bottom-up
            row = bytearray()
            for x in range(w):
                r, g, b, _ = self._pixel(x, y)
                row += bytes((b, g, r))
            row += bytes(row_bytes - len(row))
            rows.append(bytes(row))
        pixels = b"".join(rows)
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        write_file(path, header + info + pixels)

    def save_png(self, path):
        """An 8-bit RGBA PNG, with no time or text chunks, so the same picture gives the same
        bytes."""
        w, h = self.w // SS, self.h // SS
        raw = bytearray()
        for y in range(h):
            raw.append(0)  # filter: none
            for x in range(w):
                raw += bytes(self._pixel(x, y))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
        write_file(path, png)


class SvgCanvas:
    """The same drawing calls as Canvas, kept as SVG shapes: the scalable form of a picture."""

    def __init__(self, w, h, view):
        self.w, self.h, self.view = w, h, view
        self.shapes = []

    @staticmethod
    def _colour(c):
        return "#%02x%02x%02x" % tuple(c)

    @staticmethod
    def _n(v):
        return ("%.3f" % v).rstrip("0").rstrip(".")

    def rect(self, x0, y0, x1, y1, c):
        n = self._n
        self.shapes.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' %
                           (n(x0), n(y0), n(x1 - x0), n(y1 - y0), self._colour(c)))

    def frame(self, x0, y0, x1, y1, t, c):
        Canvas.frame(self, x0, y0, x1, y1, t, c)

    def disc(self, cx, cy, r, c, inner=0.0):
        n = self._n
        if inner <= 0:
            self.shapes.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' %
                               (n(cx), n(cy), n(r), self._colour(c)))
        else:
            self.shapes.append('<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" '
                               'stroke-width="%s"/>' %
                               (n(cx), n(cy), n((r + inner) / 2), self._colour(c), n(r - inner)))

    def line(self, x0, y0, x1, y1, t, c):
        n = self._n
        self.shapes.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" '
                           'stroke-linecap="round"/>' %
                           (n(x0), n(y0), n(x1), n(y1), self._colour(c), n(t)))

    def save(self, path):
        x, y, w, h = (self._n(v) for v in self.view)
        text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="%s %s %s %s">\n' % (self.w, self.h, x, y, w, h))
        text += "".join("  %s\n" % shape for shape in self.shapes) + "</svg>\n"
        write_file(path, text.encode("utf-8"))


def write_file(path, data):
    """Writes DATA to PATH through a file beside it, so a reader never sees half a picture."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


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
    parser = argparse.ArgumentParser(description="Draws the program's pictures and icons.")
    parser.add_argument("--root", default=ROOT, help="the tree to write data/ and packaging/ into")
    root = parser.parse_args().root
    data = os.path.join(root, "data")
    icons = os.path.join(root, "packaging", "icons")

    icon = Canvas(32, 32, LIGHT)
    calendar(icon, 3, 5, 22, 22, (1, 2))
    magnifier(icon, 22, 20, 6, 1.8)
    icon.save_bmp(os.path.join(data, "EIMAGE.BMP"))

    port = Canvas(32, 32, LIGHT)
    printer(port, 12, 17)
    port.save_bmp(os.path.join(data, "PORT.BMP"))

    land = Canvas(32, 32, LIGHT)
    printer(land, 20, 13)
    land.save_bmp(os.path.join(data, "LAND.BMP"))

    picture = Canvas(120, 96, LIGHT)
    datehunt_picture(picture)
    picture.save_bmp(os.path.join(data, "DATEHUNT.BMP"))

    # The desktop icon is the main window's picture without its background, cut to the square
    # around the calendar and the magnifier.
    for size in ICON_SIZES:
        icon = Canvas(size, size, None, unit=size / ICON_SQUARE[2],
                      origin=(-ICON_SQUARE[0], -ICON_SQUARE[1]))
        datehunt_picture(icon)
        icon.save_png(os.path.join(icons, "%dx%d" % (size, size), "datehunt.png"))
    svg = SvgCanvas(256, 256, ICON_SQUARE + (ICON_SQUARE[2],))
    datehunt_picture(svg)
    svg.save(os.path.join(icons, "scalable", "datehunt.svg"))


# The square of the main window's picture that the desktop icon shows: x, y, side.
ICON_SQUARE = (9.9, -4.3, 110.0)


def datehunt_picture(c):
    """The main window's picture, on a 120 by 96 canvas: a calendar under a magnifier."""
    calendar(c, 12, 14, 64, 64, (1, 3))
    magnifier(c, 80, 54, 18, 4.5)


if __name__ == "__main__":
    main()
