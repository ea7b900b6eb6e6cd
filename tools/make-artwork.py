#!/usr/bin/env python3
"""Draws the framework's interface artwork and writes it as PNG files.

Every picture is drawn here in code (shapes on an RGBA canvas, 4 x 4
supersampled) and written with our own PNG writer into resources/artwork/:
single images under PNGf/, icon sets as one file per state under PICn/
(normal), PICp/ (pressed), PICr/ (rollover), PICi/ (inactive), PICd/
(disabled) and PICx/ (disabled in an inactive window). A state a set does
not supply is derived by the icon-set code. The resource list gets one line
per file between the artwork markers of resources/Resources.list.

Deterministic: the same script gives the same bytes. Run from anywhere:
    tools/make-artwork.py
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
OUT = os.path.join(ROOT, "artwork")
LIST = os.path.join(ROOT, "Resources.list")
BEGIN = "# Artwork: written by tools/make-artwork.py; do not edit by hand."
END = "# End of artwork."

SS = 4  # supersampling per axis


# --- drawing -----------------------------------------------------------------

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = colour
        a = a * coverage
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shape(self, inside, colour, box=None):
        """Fills the points for which inside(x, y) holds, x and y in pixels."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                self.blend(x, y, colour, hits / (SS * SS))

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, colour, t=1):
        self.rect(x0, y0, x1, y0 + t, colour)
        self.rect(x0, y1 - t, x1, y1, colour)
        self.rect(x0, y0 + t, x0 + t, y1 - t, colour)
        self.rect(x1 - t, y0 + t, x1, y1 - t, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            n, c = len(points), False
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                    c = not c
            return c
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def ellipse(self, cx, cy, rx, ry, colour, hole=0.0):
        def inside(x, y):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            return d <= 1 and (hole <= 0 or d >= hole * hole)
        self.shape(inside, colour, (cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1))

    def line(self, xa, ya, xb, yb, colour, width=1.5):
        def inside(x, y):
            dx, dy = xb - xa, yb - ya
            length2 = dx * dx + dy * dy or 1e-9
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            px, py = xa + t * dx - x, ya + t * dy - y
            return px * px + py * py <= (width / 2) ** 2
        self.shape(inside, colour, (min(xa, xb) - width, min(ya, yb) - width,
                                    max(xa, xb) + width, max(ya, yb) + width))

    def gradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = (y - y0 + 0.5) / max(1, y1 - y0)
            c = tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
            self.rect(x0, y, x1, y + 1, c)

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))
            rows.append(bytes(row))
        return encode_png(self.w, self.h, rows)


def encode_png(w, h, rows):
    """RGBA, 8 bits, each row with the filter that leaves the smallest sum."""
    bpp = 4
    raw = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        best = None
        for ftype in range(5):
            out = bytearray()
            for i, v in enumerate(row):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                if ftype == 0:
                    p = 0
                elif ftype == 1:
                    p = a
                elif ftype == 2:
                    p = b
                elif ftype == 3:
                    p = (a + b) // 2
                else:
                    q = a + b - c
                    pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
                    p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                out.append((v - p) & 0xFF)
            score = sum(x if x < 128 else 256 - x for x in out)
            if best is None or score < best[0]:
                best = (score, ftype, out)
        raw.append(best[1])
        raw += best[2]
        prev = row

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --- palette -----------------------------------------------------------------

def rgb(hexv, a=1.0):
    return ((hexv >> 16 & 255) / 255, (hexv >> 8 & 255) / 255, (hexv & 255) / 255, a)


INK = rgb(0x3A3A3A)
INK_PRESSED = rgb(0x101010)
INK_ROLL = rgb(0x1E5AA8)
INK_INACTIVE = rgb(0x8C8C8C)
INK_DISABLED = rgb(0xB4B4B4)
FACE = rgb(0xE8E8E8)
FACE_DARK = rgb(0xC8C8C8)
EDGE = rgb(0x7A7A7A)
LIGHT = rgb(0xFFFFFF)
ACCENT = rgb(0x3C7DD9)

STATE_INK = {"PICn": INK, "PICp": INK_PRESSED, "PICr": INK_ROLL, "PICi": INK_INACTIVE,
             "PICd": INK_DISABLED, "PICx": INK_DISABLED}


# --- pictures ----------------------------------------------------------------
# Each maker takes the state's resource type and returns a Canvas.

def triangle(w, h, direction, ink, inset=1.0):
    c = Canvas(w, h)
    x0, y0, x1, y1 = inset, inset, w - inset, h - inset
    mx, my = w / 2, h / 2
    pts = {"left": [(x1, y0), (x1, y1), (x0, my)], "right": [(x0, y0), (x0, y1), (x1, my)],
           "up": [(x0, y1), (x1, y1), (mx, y0)], "down": [(x0, y0), (x1, y0), (mx, y1)]}[direction]
    c.polygon(pts, ink)
    return c


def plus_minus(plus):
    def make(state):
        c = Canvas(11, 11)
        c.ellipse(5.5, 5.5, 5.4, 5.4, STATE_INK[state])
        c.rect(2.5, 5, 8.5, 6, LIGHT)
        if plus:
            c.rect(5, 2.5, 6, 8.5, LIGHT)
        return c
    return make


def zoom_back(state):
    # The strip behind the zoom panel's two buttons: 38 x 18, a face with a
    # divider between the halves.
    c = Canvas(38, 18)
    c.gradient(0, 0, 38, 18, LIGHT, FACE_DARK)
    c.frame(0, 0, 38, 18, EDGE)
    c.rect(18.5, 2, 19.5, 16, EDGE)
    return c


def zoom_sign(plus):
    # A magnifier with a plus or minus in its glass.
    def make(state):
        ink = STATE_INK[state]
        c = Canvas(13, 13)
        c.ellipse(5.5, 5.5, 4.6, 4.6, ink, hole=3.4)
        c.line(8.6, 8.6, 12, 12, ink, width=2.2)
        c.rect(3.5, 5, 7.5, 6, ink)
        if plus:
            c.rect(5, 3.5, 6, 7.5, ink)
        return c
    return make


def mountain(large):
    def make(state):
        c = Canvas(16, 12)
        ink = STATE_INK[state]
        s = 1.0 if large else 0.7
        c.polygon([(1, 11), (6 * s + 1, 11 - 9 * s), (9 * s + 2, 11 - 5 * s), (11 * s + 3, 11 - 8 * s),
                   (15, 11)], ink)
        c.ellipse(12, 3, 1.6, 1.6, ink)
        return c
    return make


def flyout(state):
    return triangle(7, 7, "right", STATE_INK[state], 1.5)


def flyout_x(state):
    c = Canvas(9, 9)
    c.ellipse(4.5, 4.5, 4.4, 4.4, STATE_INK[state])
    c.polygon([(3.2, 2.3), (3.2, 6.7), (6.6, 4.5)], LIGHT)
    return c


def up_down_arrows(state):
    c = Canvas(7, 11)
    ink = STATE_INK[state]
    c.polygon([(0.5, 4.5), (6.5, 4.5), (3.5, 0.5)], ink)
    c.polygon([(0.5, 6.5), (6.5, 6.5), (3.5, 10.5)], ink)
    return c


def folder(open_):
    def make(state):
        c = Canvas(16, 14)
        body = rgb(0x6E9BD8) if state != "PICd" else rgb(0xB9CBE4)
        c.polygon([(1, 2), (6, 2), (7.5, 4), (15, 4), (15, 13), (1, 13)], body)
        if open_:
            c.polygon([(3, 6.5), (16, 6.5), (14, 13), (1, 13)], rgb(0x9CBDEA))
        else:
            c.rect(1, 5, 15, 6, rgb(0x9CBDEA))
        return c
    return make


def chevron(up):
    def make(state):
        c = Canvas(13, 13)
        ink = STATE_INK[state]
        if up:
            c.line(3, 8, 6.5, 4.5, ink, 2)
            c.line(6.5, 4.5, 10, 8, ink, 2)
        else:
            c.line(3, 5, 6.5, 8.5, ink, 2)
            c.line(6.5, 8.5, 10, 5, ink, 2)
        return c
    return make


def disclose(direction, framed):
    def make(state):
        c = Canvas(13, 13)
        ink = STATE_INK[state]
        if framed:
            c.ellipse(6.5, 6.5, 6.3, 6.3, FACE_DARK if state == "PICp" else FACE)
        pts = [(4, 2.5), (4, 10.5), (10, 6.5)] if direction == "right" else [(2.5, 4), (10.5, 4),
                                                                              (6.5, 10)]
        c.polygon(pts, ink)
        return c
    return make


def eye(state):
    c = Canvas(16, 12)
    ink = STATE_INK[state]
    c.ellipse(8, 6, 7.5, 4.5, ink)
    c.ellipse(8, 6, 6.2, 3.4, LIGHT)
    c.ellipse(8, 6, 2.6, 2.6, ink)
    return c


def new_doc(state):
    c = Canvas(14, 16)
    ink = STATE_INK[state]
    c.polygon([(2, 1), (9, 1), (12, 4), (12, 15), (2, 15)], ink)
    c.polygon([(3, 2), (8.5, 2), (11, 4.5), (11, 14), (3, 14)], LIGHT)
    c.rect(6, 6, 7, 12, ink)
    c.rect(3.5, 8.5, 9.5, 9.5, ink)
    return c


def trash(state):
    c = Canvas(14, 16)
    ink = STATE_INK[state]
    c.rect(1, 3, 13, 4.5, ink)
    c.rect(5, 1, 9, 3, ink)
    c.polygon([(2.5, 5), (11.5, 5), (10.5, 15), (3.5, 15)], ink)
    for x in (5, 7, 9):
        c.rect(x - 0.4, 6.5, x + 0.4, 13.5, LIGHT)
    return c


def popout(colour):
    def make(state):
        c = Canvas(15, 15)
        c.ellipse(7.5, 7.5, 7.3, 7.3, colour if state != "PICd" else FACE_DARK)
        c.polygon([(6, 4), (6, 11), (10.5, 7.5)], LIGHT)
        return c
    return make


def tab_piece(front, piece):
    """Tabbed-frame pieces: 22 high; ends 8 wide, middles 1 wide."""
    def make(state):
        w = 1 if piece in ("fill", "center", "centerfill") else 8
        c = Canvas(w, 22)
        top = rgb(0xF4F4F4) if front else rgb(0xD2D2D2)
        bottom = rgb(0xE2E2E2) if front else rgb(0xBDBDBD)
        if state == "PICp":
            top, bottom = rgb(0xC0C8D6), rgb(0xAFB8C8)
        if state == "PICi":
            top, bottom = rgb(0xEEEEEE), rgb(0xE6E6E6)
        c.gradient(0, 1, w, 22, top, bottom)
        c.rect(0, 0, w, 1, EDGE)
        if piece in ("left", "leftnogrip"):
            c.rect(0, 0, 1, 22, EDGE)
            if piece == "left" and front:
                for y in (8, 11, 14):
                    c.rect(3, y, 5, y + 1, EDGE)
        if piece == "right":
            c.rect(w - 1, 0, w, 22, EDGE)
        return c
    return make


def tab_cycle(state):
    c = Canvas(16, 16)
    ink = STATE_INK[state]
    c.ellipse(8, 8, 6.5, 6.5, ink, hole=0.7)
    c.polygon([(10, 0.5), (15, 3), (10, 5.5)], ink)
    return c


def tab_flyout_shape(fill):
    def make(state):
        w = 1 if fill else 20
        c = Canvas(w, 22)
        c.gradient(0, 1, w, 22, rgb(0xE9E9E9), rgb(0xD6D6D6))
        c.rect(0, 0, w, 1, EDGE)
        if not fill:
            c.rect(w - 1, 0, w, 22, EDGE)
        return c
    return make


def option_flyout(state):
    c = Canvas(11, 8)
    ink = STATE_INK[state]
    c.rect(0, 0, 6, 1.2, ink)
    c.rect(0, 3, 6, 4.2, ink)
    c.polygon([(6.5, 5), (10.5, 5), (8.5, 7.5)], ink)
    return c


def popup_arrow(direction, size):
    dims = {"Lg": 9, "Md": 7, "Sm": 5}[size]
    def make(state):
        if direction in ("down", "up"):
            return triangle(dims, (dims + 1) // 2 + 1, direction, STATE_INK[state], 0.5)
        return triangle((dims + 1) // 2 + 1, dims, direction, STATE_INK[state], 0.5)
    return make


def slider_button(direction, w, h, colour):
    """A slider indicator: a pentagon pointing in direction."""
    def make(state):
        c = Canvas(w, h)
        body = {"PICp": rgb(0xB8C7DE), "PICr": rgb(0xEAF1FB), "PICd": rgb(0xEFEFEF)}.get(state, colour)
        edge = INK_DISABLED if state == "PICd" else EDGE
        x0, y0, x1, y1 = 0.5, 0.5, w - 0.5, h - 0.5
        t = min(w, h) * 0.4
        pts = {"down": [(x0, y0), (x1, y0), (x1, y1 - t), (w / 2, y1), (x0, y1 - t)],
               "up": [(x0, y1), (x1, y1), (x1, y0 + t), (w / 2, y0), (x0, y0 + t)],
               "left": [(x1, y0), (x1, y1), (x0 + t, y1), (x0, h / 2), (x0 + t, y0)],
               "right": [(x0, y0), (x0, y1), (x1 - t, y1), (x1, h / 2), (x1 - t, y0)]}[direction]
        c.polygon(pts, edge)
        shrink = [(x + (w / 2 - x) * 0.18, y + (h / 2 - y) * 0.18) for x, y in pts]
        c.polygon(shrink, body)
        return c
    return make


def dial(state):
    c = Canvas(32, 32)
    c.ellipse(16, 16, 15.5, 15.5, EDGE)
    c.ellipse(16, 16, 14.5, 14.5, FACE if state != "PICd" else rgb(0xF2F2F2))
    for k in range(12):
        import math
        a = k * math.pi / 6
        c.line(16 + 11.5 * math.cos(a), 16 + 11.5 * math.sin(a), 16 + 13.5 * math.cos(a),
               16 + 13.5 * math.sin(a), STATE_INK[state], 1)
    return c


def dial_hub(state):
    c = Canvas(6, 6)
    c.ellipse(3, 3, 2.8, 2.8, STATE_INK[state])
    return c


def scroll_piece(horizontal, piece, style):
    """Custom scroll-bar pieces, 15 pixels across the bar."""
    def make(state):
        across = 15
        along = {"track": 1, "background": 1, "mid": 1, "end": 6, "grip": 8, "button": 15}[piece]
        w, h = (along, across) if horizontal else (across, along)
        c = Canvas(w, h)
        if piece in ("track", "background"):
            base = rgb(0xDADADA) if style == "KSB1" else rgb(0xEBEBEB)
            if horizontal:
                c.gradient(0, 0, w, h, rgb(0xC6C6C6), base)
            else:
                c.rect(0, 0, w, h, base)
                c.rect(0, 0, 1, h, rgb(0xC6C6C6))
            return c
        thumb = ACCENT if style == "KSB1" else rgb(0x9A9A9A)
        if state == "PICi":
            thumb = rgb(0xBFBFBF)
        if state == "PICp":
            thumb = rgb(0x2B5FA8)
        if piece == "button":
            c.rect(0, 0, w, h, FACE if state != "PICp" else FACE_DARK)
            c.frame(0, 0, w, h, EDGE)
            return c
        if horizontal:
            c.rect(0, 2, w, h - 2, thumb)
        else:
            c.rect(2, 0, w - 2, h, thumb)
        if piece == "grip":
            for k in (1, 3.5, 6):
                if horizontal:
                    c.rect(k, 5, k + 1, 10, LIGHT)
                else:
                    c.rect(5, k, 10, k + 1, LIGHT)
        return c
    return make


def scroll_arrow(direction):
    def make(state):
        c = scroll_piece(direction in ("left", "right"), "button", "KSB1")(state)
        t = triangle(15, 15, direction, STATE_INK[state], 4.5)
        for i, p in enumerate(t.px):
            if p[3] > 0:
                c.blend(i % 15, i // 15, (p[0], p[1], p[2], 1.0), p[3])
        return c
    return make


def icon_tab_box(state):
    c = Canvas(16, 16)
    c.frame(1, 1, 15, 15, STATE_INK[state])
    c.rect(1, 1, 15, 4, STATE_INK[state])
    return c


def vyq_tab(front, piece):
    def make(state):
        w = {"cont": 1, "edge": 6, "divider": 1}[piece]
        c = Canvas(w, 18)
        if piece == "divider":
            c.rect(0, 3, 1, 15, EDGE)
            return c
        top, bottom = (rgb(0xF7F7F7), rgb(0xE4E4E4)) if front else (rgb(0xCFCFCF), rgb(0xBEBEBE))
        c.gradient(0, 0, w, 18, top, bottom)
        if piece == "edge":
            c.polygon([(0, 0), (w, 0), (w, 18), (w - 1.2, 18), (0, 1.2)], EDGE)
        return c
    return make


def vyq_flyout(dark):
    def make(state):
        c = Canvas(13, 11)
        ink = STATE_INK[state] if not dark else (rgb(0x202020) if state != "PICd" else INK_DISABLED)
        for y in (1, 4, 7):
            c.rect(1, y, 7, y + 1.5, ink)
        c.polygon([(8, 6.5), (12.5, 6.5), (10.25, 9.5)], ink)
        return c
    return make


def groove(horizontal, piece, family):
    thick = {1: 6, 2: 5, 3: 4}[family]
    colour = {1: rgb(0xA6A6A6), 2: rgb(0x8E9CB3), 3: rgb(0x7D7D7D)}[family]
    def make(state):
        along = 1 if piece == "mid" else 4
        w, h = (along, thick) if horizontal else (thick, along)
        c = Canvas(w, h)
        if horizontal:
            c.rect(0, 1, w, h - 1, colour)
            c.rect(0, 1, w, 2, rgb(0x6A6A6A))
            if piece == "start":
                c.rect(0, 1, 1, h - 1, rgb(0x6A6A6A))
            if piece == "end":
                c.rect(w - 1, 1, w, h - 1, rgb(0x6A6A6A))
        else:
            c.rect(1, 0, w - 1, h, colour)
            c.rect(1, 0, 2, h, rgb(0x6A6A6A))
            if piece == "start":
                c.rect(1, 0, w - 1, 1, rgb(0x6A6A6A))
            if piece == "end":
                c.rect(1, h - 1, w - 1, h, rgb(0x6A6A6A))
        return c
    return make


def tab_fill(kind):
    def make(state):
        c = Canvas(1, 24)
        if kind == "Top":
            c.gradient(0, 0, 1, 24, rgb(0xDCDCDC), rgb(0xCBCBCB))
        elif kind == "TopFront":
            c.gradient(0, 0, 1, 24, rgb(0xF7F7F7), rgb(0xE9E9E9))
        else:
            c.gradient(0, 0, 1, 24, rgb(0xE9E9E9), rgb(0xD4D4D4))
        return c
    return make


def alert(kind):
    def make(state):
        c = Canvas(64, 64)
        if kind == "stop":
            pts = []
            import math
            for k in range(8):
                a = math.pi / 8 + k * math.pi / 4
                pts.append((32 + 30 * math.cos(a), 32 + 30 * math.sin(a)))
            c.polygon(pts, rgb(0xC62828))
            c.rect(17, 28, 47, 36, LIGHT)
        elif kind == "caution":
            c.polygon([(32, 3), (61, 58), (3, 58)], rgb(0xF2B705))
            c.polygon([(32, 9), (55.5, 54.5), (8.5, 54.5)], rgb(0xFFD23F))
            c.rect(29.5, 22, 34.5, 42, rgb(0x202020))
            c.ellipse(32, 48.5, 3, 3, rgb(0x202020))
        else:
            c.ellipse(32, 32, 29, 29, rgb(0x2F6FD0))
            c.ellipse(32, 17, 4, 4, LIGHT)
            c.rect(28, 25, 36, 50, LIGHT)
        return c
    return make


# --- catalogue -----------------------------------------------------------------
# (file name, maker, resource types). Icons use PNGf; icon sets list the
# states they supply.

N = ["PICn"]
NP = ["PICn", "PICp"]
NPR = ["PICn", "PICp", "PICr"]
NPI = ["PICn", "PICp", "PICi"]
NI = ["PICn", "PICi"]
ND = ["PICn", "PICd"]
NPRD = ["PICn", "PICp", "PICr", "PICd"]
NPIX = ["PICn", "PICp", "PICi", "PICd", "PICx"]

ICONS = []
for fam, prefix in ((1, "Slider"), (2, "Slider2"), (3, "Slider3")):
    for name, hor, piece in (("GrooveLeft", True, "start"), ("GrooveHMid", True, "mid"),
                             ("GrooveRight", True, "end"), ("GrooveTop", False, "start"),
                             ("GrooveVMid", False, "mid"), ("GrooveBottom", False, "end")):
        ICONS.append((f"{prefix}{name}.png", groove(hor, piece, fam)))
for kind in ("Top", "TopFront", "Bottom"):
    ICONS.append((f"IconTabFill{kind}.png", tab_fill(kind)))
ALERTS = [("AlertNote.png", alert("note")), ("AlertCaution.png", alert("caution")),
          ("AlertStop.png", alert("stop"))]

SETS = [
    ("Plus.png", plus_minus(True), N), ("Minus.png", plus_minus(False), N),
    ("ZoomInMtn.png", mountain(True), NP), ("ZoomOutMtn.png", mountain(False), NP),
    ("Flyout.png", flyout, NP), ("FlyoutX.png", flyout_x, NP),
    ("UpDnPopupArrows.png", up_down_arrows, NPI),
    ("FolderClose.png", folder(False), N), ("FolderOpen.png", folder(True), N),
    ("DiscloseChevronDown.png", chevron(False), NPR), ("DiscloseChevronUp.png", chevron(True), NPR),
    ("DiscloseRight.png", disclose("right", False), NPIX),
    ("DiscloseRightX.png", disclose("right", True), NPIX),
    ("DiscloseDown.png", disclose("down", False), NPIX),
    ("DiscloseDownX.png", disclose("down", True), NPIX),
    ("Eye.png", eye, NI), ("New.png", new_doc, NPI), ("Trash.png", trash, NPI),
    ("PopoutRightAqua.png", popout(rgb(0x3C7DD9)), NPRD),
    ("PopoutRightGraphite.png", popout(rgb(0x7C8696)), NPRD),
]
for front, tag in ((True, "Front"), (False, "Back")):
    left = "LeftNoGrip" if front else "Left"
    for piece, suffix in ((left.lower(), left), ("fill", "LeftFill"), ("center", "Center"),
                          ("centerfill", "CenterFill"), ("right", "Right"), ("fill", "RightFill")):
        SETS.append((f"Tb2{tag}{suffix}.png", tab_piece(front, piece), NPI))
SETS += [("Tb2Cycle.png", tab_cycle, NP), ("Tb2FlyoutShape.png", tab_flyout_shape(False), NP),
         ("Tb2FlyoutShapeFill.png", tab_flyout_shape(True), NP),
         ("Tb2OptionFlyout.png", option_flyout, NPI)]
for direction, tag in (("down", "Dn"), ("left", "Lf"), ("right", "Rt"), ("up", "Up")):
    for size in ("Lg", "Md", "Sm"):
        SETS.append((f"Popup{tag}Arrow{size}.png", popup_arrow(direction, size), ND))
for tag, direction in (("Dn", "down"), ("Lf", "left"), ("Rt", "right"), ("Up", "up")):
    for size, (w, h) in (("Lg", (11, 13)), ("Sm", (9, 10))):
        if direction in ("left", "right"):
            w, h = h, w
        SETS.append((f"Slider{tag}Button{size}.png", slider_button(direction, w, h, FACE), NPRD))
for fam, colour in ((2, rgb(0xDDE6F3)), (3, rgb(0xD9D9D9))):
    for tag, direction in (("Dn", "down"), ("Lf", "left"), ("Rt", "right"), ("Up", "up")):
        w, h = (10, 12) if direction in ("down", "up") else (12, 10)
        SETS.append((f"Slider{fam}{tag}Button.png", slider_button(direction, w, h, colour), NPRD))
SETS += [("Dial.png", dial, ND), ("DialHub.png", dial_hub, ND)]
for hor, axis in ((True, "H"), (False, "V")):
    ends = ("Left", "Right") if hor else ("Top", "Bottom")
    arrows = (("Left", "left"), ("Right", "right")) if hor else (("Up", "up"), ("Down", "down"))
    SETS += [(f"KSB1{axis}_Track.png", scroll_piece(hor, "track", "KSB1"), N),
             (f"KSB1{axis}_Thumb{ends[0]}.png", scroll_piece(hor, "end", "KSB1"), NPI),
             (f"KSB1{axis}_ThumbMid.png", scroll_piece(hor, "mid", "KSB1"), NPI),
             (f"KSB1{axis}_Thumb{ends[1]}.png", scroll_piece(hor, "end", "KSB1"), NPI),
             (f"KSB1{axis}_Grip.png", scroll_piece(hor, "grip", "KSB1"), NPI)]
    SETS += [(f"KSB1{axis}_Btn{t}.png", scroll_arrow(d), NPI) for t, d in arrows]
for hor, axis in ((True, "H"), (False, "V")):
    ends = ("Left", "Right") if hor else ("Top", "Bottom")
    arrows = (("Left", "left"), ("Right", "right")) if hor else (("Up", "up"), ("Down", "down"))
    SETS += [(f"SB{axis}_Background.png", scroll_piece(hor, "background", "SB"), N),
             (f"SB{axis}_Thumb{ends[0]}.png", scroll_piece(hor, "end", "SB"), NPI),
             (f"SB{axis}_ThumbMid.png", scroll_piece(hor, "mid", "SB"), NPI),
             (f"SB{axis}_Thumb{ends[1]}.png", scroll_piece(hor, "end", "SB"), NPI)]
    SETS += [(f"SB{axis}_Btn{t}.png", scroll_arrow(d), NPI) for t, d in arrows]
SETS += [("IconTabBox.png", icon_tab_box, NP), ("IconTabFlyout.png", option_flyout, NP),
         ("VyqTabBackCont.png", vyq_tab(False, "cont"), N),
         ("VyqTabBackEdge.png", vyq_tab(False, "edge"), N),
         ("VyqTabFrontCont.png", vyq_tab(True, "cont"), N),
         ("VyqTabFrontEdge.png", vyq_tab(True, "edge"), N),
         ("VyqTabDivider.png", vyq_tab(False, "divider"), N),
         ("VyqTabFlyoutD.png", vyq_flyout(True), NPRD), ("VyqTabFlyoutL.png", vyq_flyout(False), NPRD)]
SETS += [("ZoomBack.png", zoom_back, N), ("ZoomMinus.png", zoom_sign(False), NPI),
         ("ZoomPlus.png", zoom_sign(True), NPI)]


def about_splash():
    """The about box's picture: 660 x 500, a deep blue to teal field with
    a light panel where the scrolling text runs (120, 100, 475 x 315) and
    a strip for the buttons below it."""
    def make(state):
        w, h = 660, 500
        cv = Canvas(w, h)
        top, bottom = (0.08, 0.16, 0.32), (0.05, 0.42, 0.47)
        for y in range(h):
            for x in range(w):
                t = (x / w * 0.35 + y / h * 0.65)
                cv.px[y * w + x] = [top[i] + (bottom[i] - top[i]) * t for i in range(3)] + [1.0]
        for cx, cy, r, col in ((64, 58, 34, (0.98, 0.72, 0.25, 0.9)), (98, 58, 34, (0.35, 0.80, 0.90, 0.8)),
                               (81, 86, 34, (0.93, 0.36, 0.42, 0.75))):
            cv.ellipse(cx, cy, r, r, col)
        panel = (0.97, 0.97, 0.96, 1.0)
        for y in range(96, 420):
            for x in range(116, 600):
                cv.px[y * w + x] = list(panel)
        cv.frame(115, 95, 601, 421, (1.0, 1.0, 1.0, 0.5))
        for y in range(430, 463):
            for x in range(116, 642):
                cv.px[y * w + x] = [0.30, 0.30, 0.30, 1.0]
        cv.line(20, 480, 640, 480, (1.0, 1.0, 1.0, 0.25), 1.0)
        return cv
    return make


PICTURES = [("Shipping_AboutSplash.png", about_splash())]


# --- content pane glyphs -------------------------------------------------------
# Rating glyphs (14 x 13, five in a row with 2-pixel gaps fit the 79-pixel
# rating row) and the 16 x 16 badges a cell draws over its picture.

def star_points(cx, cy, outer, inner):
    import math
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rating_star(ink):
    def make(state):
        c = Canvas(14, 13)
        c.polygon(star_points(7, 7, 6.6, 2.7), ink)
        return c
    return make


def rating_dot(ink):
    def make(state):
        c = Canvas(14, 13)
        c.ellipse(7, 6.5, 1.6, 1.6, ink)
        return c
    return make


def rating_clear(state):
    c = Canvas(14, 13)
    c.ellipse(7, 6.5, 5.6, 5.6, rgb(0x8A8A8A), hole=0.78)
    c.line(3.3, 10.2, 10.7, 2.8, rgb(0x8A8A8A), 1.3)
    return c


def badge_lock(state):
    c = Canvas(16, 16)
    c.ellipse(8, 6, 3.6, 3.8, rgb(0x4A4A4A), hole=0.55)
    c.rect(2.5, 7, 13.5, 15, rgb(0x4A4A4A))
    c.rect(3.5, 8, 12.5, 14, rgb(0xE0B43C))
    c.rect(7.2, 9.5, 8.8, 12.5, rgb(0x4A4A4A))
    return c


def badge_raw(state):
    c = Canvas(16, 16)
    c.rect(1, 3, 15, 13, rgb(0x3A3A3A))
    c.rect(2, 4, 14, 12, rgb(0xF2F2F2))
    for x in (3.5, 7, 10.5):
        c.rect(x, 6, x + 2, 10, rgb(0x3A3A3A))
    return c


def badge_cropped(state):
    c = Canvas(16, 16)
    ink = rgb(0x3A3A3A)
    c.rect(4, 1, 6, 12, ink)
    c.rect(4, 10, 15, 12, ink)
    c.rect(1, 4, 12, 6, ink)
    c.rect(10, 4, 12, 15, ink)
    return c


def badge_link(state):
    c = Canvas(16, 16)
    c.rect(1, 1, 15, 15, rgb(0x3A3A3A))
    c.rect(2, 2, 14, 14, LIGHT)
    ink = rgb(0x202020)
    c.line(4.5, 11.5, 10, 6, ink, 1.8)
    c.polygon([(7, 4), (12, 4), (12, 9)], ink)
    return c


CONTENT_GLYPHS = [
    ("P_RatingAdd_N", rating_star(rgb(0x2E2E2E))),
    ("P_RatingAdd_White_N", rating_star(LIGHT)),
    ("P_RatingNone_N", rating_dot(rgb(0x6A6A6A))),
    ("P_RatingNone_White_N", rating_dot(rgb(0xDADADA))),
    ("P_RatingClear_N", rating_clear),
    ("P_Lock_16x16", badge_lock),
    ("P_Raw_16x16", badge_raw),
    ("P_Cropped_16x16", badge_cropped),
    ("P_Link_16x16", badge_link),
]


def place_divider(state):
    # The rule under the Favorites panel's standard places: a grey line over
    # a light one, stretched to the section's width.
    c = Canvas(64, 2)
    c.rect(0, 0, 64, 1, rgb(0xA8A8A8))
    c.rect(0, 1, 64, 2, rgb(0xFFFFFF, 0.7))
    return c


PANEL_GLYPHS = [
    ("PlaceDivider_Lower_M", place_divider),
]


# --- camera placard ------------------------------------------------------------
# The Metadata panel's settings placard: its backdrop, the f-stop and ISO
# marks, and one 20 x 18 glyph per metering mode and white balance.

def slot_mark(check, bright):
    # The Keywords list's check mark or dash, dark on light rows or light
    # on dark ones.
    def make(state):
        c = Canvas(11, 11)
        ink = rgb(0xF0F0F0) if bright else rgb(0x202020)
        if check:
            c.line(1.5, 5.5, 4.2, 8.4, ink, 2.0)
            c.line(4.2, 8.4, 9.5, 2.0, ink, 2.0)
        else:
            c.rect(2, 4.5, 9, 6.5, ink)
        return c
    return make


def keyword_lookup_arrow(state):
    # The find field's lookup control: a small magnifier over a downward
    # arrow.
    c = Canvas(16, 12)
    c.ellipse(5, 5, 3.6, 3.6, INK, hole=0.62)
    c.line(7.6, 7.6, 10, 10, INK, 1.8)
    c.polygon([(11, 4), (15, 4), (13, 7)], INK)
    return c


def keyword_clear_find(state):
    # Clears the find field: a grey disc with a white cross.
    c = Canvas(12, 12)
    c.ellipse(6, 6, 5.8, 5.8, rgb(0x8C8C8C))
    c.line(3.8, 3.8, 8.2, 8.2, LIGHT, 1.5)
    c.line(8.2, 3.8, 3.8, 8.2, LIGHT, 1.5)
    return c


def busy_frame(index):
    # One of the eight frames of a panel's busy indicator: eight spokes, the
    # one at this frame's place darkest and the ones behind it fading.
    def make(state):
        import math
        c = Canvas(16, 16)
        for spoke in range(8):
            age = (index - spoke) % 8
            shade = 0x30 + age * 0x18
            a = spoke * math.pi / 4 - math.pi / 2
            x0, y0 = 8 + 3.2 * math.cos(a), 8 + 3.2 * math.sin(a)
            x1, y1 = 8 + 6.8 * math.cos(a), 8 + 6.8 * math.sin(a)
            c.line(x0, y0, x1, y1, rgb((shade << 16) | (shade << 8) | shade), 1.8)
        return c
    return make


# Looked up by these names as icon sets, with or without an extension.
SETS += [("PSlotCheckmark.png", slot_mark(True, False), N),
         ("PSlotCheckmarkBright.png", slot_mark(True, True), N),
         ("PSlotDashMark.png", slot_mark(False, False), N),
         ("PSlotDashMarkBright.png", slot_mark(False, True), N),
         ("KeywordLookupArrow", keyword_lookup_arrow, N),
         ("KeywordClearFind", keyword_clear_find, N)]
SETS += [("Busy_%02d" % (i + 1), busy_frame(i), N) for i in range(8)]


def compact_switch(kind):
    """The tool bar's display-mode button: a window frame with the mode it
    goes to drawn inside (full: the whole frame filled, compact: a small
    window in its corner, ultra: a bar only, back from ultra: a bar over a
    window)."""
    def make(state):
        c = Canvas(15, 15)
        ink = STATE_INK[state]
        c.frame(1, 2, 14, 13, ink, 1.2)
        c.rect(1, 2, 14, 4, ink)  # the title bar
        if kind == "full":
            c.rect(3, 6, 12, 11, ink)
        elif kind == "compact":
            c.frame(6.5, 7, 12, 11, ink, 1.0)
            c.polygon([(3, 6), (6, 6), (3, 9)], ink)
        elif kind == "ultra":
            c.polygon([(4, 7), (11, 7), (7.5, 11)], ink)
        else:
            c.polygon([(4, 11), (11, 11), (7.5, 7)], ink)
        return c
    return make


def return_to_application(state):
    """A bent arrow that goes back to the left: back to the calling program."""
    c = Canvas(16, 16)
    ink = STATE_INK[state]
    c.rect(11, 3, 13, 10, ink)   # down from the top right
    c.rect(6, 8, 13, 10, ink)    # and along to the left
    c.polygon([(2, 9), (6.5, 5), (6.5, 13)], ink)
    return c


SETS += [("ReturnToApplication.png", return_to_application, NPRD)]


# Looked up by these names, as the display-mode switches set them.
SETS += [("P_CompactToFull_Md", compact_switch("full"), NPRD),
         ("P_CompactFromFull_Md", compact_switch("compact"), NPRD),
         ("P_CompactToUltra_Md", compact_switch("ultra"), NPRD),
         ("P_CompactFromUltra_Md", compact_switch("back"), NPRD)]


PLACARD_INK = rgb(0x2A2A2A)


def placard_background(state):
    c = Canvas(120, 66)
    c.gradient(0, 0, 120, 66, rgb(0xF4F4F4), rgb(0xD9D9D9))
    c.frame(0, 0, 120, 66, rgb(0x9A9A9A))
    return c


def placard_fstop(state):
    c = Canvas(20, 18)
    c.ellipse(10, 9, 8, 8, PLACARD_INK, hole=0.7)
    for k in range(6):
        import math
        a = k * math.pi / 3
        c.line(10 + 2 * math.cos(a), 9 + 2 * math.sin(a), 10 + 6.5 * math.cos(a + 1.1),
               9 + 6.5 * math.sin(a + 1.1), PLACARD_INK, 1.0)
    return c


def placard_iso(state):
    c = Canvas(22, 18)
    c.frame(1, 3, 21, 15, PLACARD_INK)
    c.rect(4, 6, 5.5, 12, PLACARD_INK)
    c.ellipse(10, 9, 2.3, 3, PLACARD_INK, hole=0.45)
    c.ellipse(16.5, 9, 2.3, 3, PLACARD_INK, hole=0.45)
    return c


def metering(kind):
    def make(state):
        c = Canvas(20, 18)
        c.frame(1, 2, 19, 16, PLACARD_INK)
        if kind == "Average":
            c.rect(3, 4, 17, 14, rgb(0x2A2A2A, 0.45))
        elif kind == "CenterWeighted":
            c.ellipse(10, 9, 5, 4, PLACARD_INK)
        elif kind == "Spot":
            c.ellipse(10, 9, 1.8, 1.8, PLACARD_INK)
        elif kind == "MultiSpot":
            for x in (6, 10, 14):
                c.ellipse(x, 9, 1.4, 1.4, PLACARD_INK)
        elif kind in ("MultiSegment", "Evaluate", "ESP"):
            c.line(7, 2, 7, 16, PLACARD_INK, 1.0)
            c.line(13, 2, 13, 16, PLACARD_INK, 1.0)
            c.line(1, 9, 19, 9, PLACARD_INK, 1.0)
            if kind != "MultiSegment":
                c.ellipse(10, 9, 2.2, 2.2, PLACARD_INK)
            if kind == "ESP":
                c.frame(4, 5, 16, 13, PLACARD_INK)
        elif kind == "Partial":
            c.ellipse(10, 9, 3.2, 3.2, PLACARD_INK, hole=0.5)
        else:
            c.rect(9, 5, 11, 10.5, PLACARD_INK)
            c.rect(9, 12, 11, 14, PLACARD_INK)
        return c
    return make


def white_balance(kind):
    def make(state):
        import math
        c = Canvas(20, 18)
        if kind in ("Sun", "AWB", "AsShot"):
            c.ellipse(10, 9, 3.5, 3.5, PLACARD_INK)
            for k in range(8):
                a = k * math.pi / 4
                c.line(10 + 5 * math.cos(a), 9 + 5 * math.sin(a), 10 + 7.5 * math.cos(a),
                       9 + 7.5 * math.sin(a), PLACARD_INK, 1.1)
            if kind == "AWB":
                c.rect(2, 14, 18, 16, PLACARD_INK)
            if kind == "AsShot":
                c.frame(1, 1, 19, 17, PLACARD_INK)
        elif kind == "Cloud":
            c.ellipse(7, 10, 4, 3.5, PLACARD_INK)
            c.ellipse(12, 8, 5, 4.5, PLACARD_INK)
            c.rect(4, 10, 16, 13.5, PLACARD_INK)
        elif kind == "Shade":
            c.polygon([(3, 11), (10, 4), (17, 11)], PLACARD_INK)
            c.rect(5, 11, 15, 15, rgb(0x2A2A2A, 0.5))
        elif kind == "Tung":
            c.ellipse(10, 7, 4.5, 4.5, PLACARD_INK, hole=0.65)
            c.rect(8, 11, 12, 15, PLACARD_INK)
        elif kind == "Flor":
            c.rect(2, 6, 18, 9, PLACARD_INK)
            for x in (4, 10, 16):
                c.line(x, 10, x, 14, PLACARD_INK, 1.0)
        elif kind == "Flash":
            c.polygon([(11, 1), (5, 10), (9.5, 10), (8, 17), (15, 7), (10.5, 7)], PLACARD_INK)
        else:
            c.ellipse(10, 6, 3, 3, PLACARD_INK)
            c.polygon([(4, 16), (10, 10), (16, 16)], PLACARD_INK)
        return c
    return make


PLACARD = [("PMetaPlacardBackground", placard_background), ("PMetaPlacardFstop", placard_fstop),
           ("PMetaPlacardISO", placard_iso)]
for _kind in ("Unknown", "Average", "CenterWeighted", "Spot", "MultiSpot", "MultiSegment",
              "Evaluate", "ESP", "Partial"):
    PLACARD.append((f"PMetaPlacard{_kind}", metering(_kind)))
for _kind in ("AsShot", "AWB", "User", "Flash", "Shade", "Flor", "Cloud", "Sun", "Tung"):
    PLACARD.append((f"PMetaPlacard{_kind}", white_balance(_kind)))


def alias_shortcut(state):
    # The link arrow drawn over a linked item's picture, at its foot.
    c = Canvas(14, 14)
    c.rect(0, 0, 14, 14, rgb(0xFFFFFF))
    c.frame(0, 0, 14, 14, rgb(0x2A2A2A))
    ink = rgb(0x111111)
    c.line(3.5, 10.5, 8.5, 5.5, ink, 2.0)
    c.polygon([(5.5, 3), (11, 3), (11, 8.5)], ink)
    return c


def stack_play(state):
    c = Canvas(14, 14)
    c.polygon([(3.5, 2), (12, 7), (3.5, 12)], rgb(0x1E1E1E, 0.85))
    return c


def stack_pause(state):
    c = Canvas(14, 14)
    c.rect(3, 2, 6, 12, rgb(0x1E1E1E, 0.85))
    c.rect(8, 2, 11, 12, rgb(0x1E1E1E, 0.85))
    return c


def slide_back(state):
    # The slide mount under each picture of a drag out of the content pane:
    # a light card with rounded corners and a dark window from (10, 10) to
    # (104, 104), where the item's picture goes.
    c = Canvas(114, 114)
    r = 7.0

    def card(x, y):
        dx = max(r - x, 0, x - (114 - r))
        dy = max(r - y, 0, y - (114 - r))
        return dx * dx + dy * dy <= r * r

    c.shape(card, rgb(0x8A8A8A))
    c.shape(lambda x, y: card((x - 1) * 114 / 112, (y - 1) * 114 / 112) and 1 <= x <= 113 and 1 <= y <= 113,
            rgb(0xEDEDED))
    c.rect(9, 9, 105, 105, rgb(0x9C9C9C))
    c.rect(10, 10, 104, 104, rgb(0x1C1C1C))
    return c


# After the others, so that their resource numbers stay as they were.
STACK_GLYPHS = [("AliasShortcut", alias_shortcut), ("Play14", stack_play),
                ("Pause14", stack_pause)]
# The slide of the drag image, last of all.
DRAG_PICTURES = [("slide_back", slide_back)]


def review_button(glyph):
    # The buttons along the bottom of review mode: a light glyph on a dark
    # translucent disc, 40 x 40; the spacer between the groups is a faint
    # bar 16 wide.
    def make(state):
        if glyph == "spacer":
            c = Canvas(16, 40)
            c.rect(7.5, 10, 8.5, 30, rgb(0xFFFFFF, 0.35))
            return c
        c = Canvas(40, 40)
        c.ellipse(20, 20, 18, 18, rgb(0x000000, 0.55))
        c.ellipse(20, 20, 18, 18, rgb(0xFFFFFF, 0.45), hole=0.93)
        ink = rgb(0xF2F2F2)
        if glyph == "prev":
            c.polygon([(25, 11), (25, 29), (12, 20)], ink)
        elif glyph == "next":
            c.polygon([(15, 11), (15, 29), (28, 20)], ink)
        elif glyph == "remove":
            c.rect(17, 10, 23, 20, ink)
            c.polygon([(11, 19), (29, 19), (20, 30)], ink)
        elif glyph == "exit":
            c.line(13, 13, 27, 27, ink, 3)
            c.line(27, 13, 13, 27, ink, 3)
        elif glyph == "collection":
            c.rect(10, 15, 24, 29, rgb(0xF2F2F2, 0.6))
            c.rect(15, 10, 29, 24, ink)
            c.rect(17, 12, 27, 22, rgb(0x3C7DD9))
        elif glyph == "loupe":
            c.ellipse(17, 17, 8, 8, ink, hole=0.7)
            c.line(23, 23, 30, 30, ink, 3.5)
        return c
    return make


# The review mode buttons, after the drag picture.
REVIEW_BUTTONS = [("review_prev_item", review_button("prev")), ("review_next_item", review_button("next")),
                  ("review_spacer", review_button("spacer")), ("review_remove_item", review_button("remove")),
                  ("review_exit", review_button("exit")),
                  ("review_exit_collection", review_button("collection")),
                  ("review_loupe", review_button("loupe"))]


def sort_arrow(up, dark):
    # The list view header's sort arrow: a small solid triangle, light on
    # a dark interface.
    def make(state):
        c = Canvas(9, 7)
        ink = rgb(0xE6E6E6 if dark else 0x3A3A3A, 0.9)
        if up:
            c.polygon([(0.5, 6), (4.5, 1), (8.5, 6)], ink)
        else:
            c.polygon([(0.5, 1), (8.5, 1), (4.5, 6)], ink)
        return c
    return make


SORT_ARROWS = [("SortArrow_Up", sort_arrow(True, False)), ("SortArrow_Up_DBG", sort_arrow(True, True)),
               ("SortArrow_Dn", sort_arrow(False, False)), ("SortArrow_Dn_DBG", sort_arrow(False, True))]


# --- colour settings dialog ----------------------------------------------------
# The suite's state (48 x 48 icon sets) and one 48 x 48 page per kind of
# colour-settings file, a coloured band telling the kinds apart.

def colour_state(synchronised):
    def make(state):
        c = Canvas(48, 48)
        if synchronised:
            c.ellipse(24, 24, 21, 21, rgb(0x2E7D32))
            c.line(13, 25, 21, 33, LIGHT, 4.0)
            c.line(21, 33, 35, 15, LIGHT, 4.0)
        else:
            c.polygon([(24, 3), (46, 43), (2, 43)], rgb(0xE08A00))
            c.rect(21.5, 16, 26.5, 32, LIGHT)
            c.ellipse(24, 37.5, 2.8, 2.8, LIGHT)
        return c
    return make


def colour_file(band, mark):
    def make(state):
        c = Canvas(48, 48)
        c.polygon([(9, 3), (32, 3), (40, 11), (40, 45), (9, 45)], rgb(0x8A8A8A))
        c.polygon([(10, 4), (31.5, 4), (39, 11.5), (39, 44), (10, 44)], LIGHT)
        c.polygon([(31.5, 4), (39, 11.5), (31.5, 11.5)], rgb(0xD0D0D0))
        c.rect(10, 30, 39, 40, rgb(band))
        if mark == "screen":
            c.frame(15, 12, 33, 25, rgb(0x404040), 2)
            c.rect(22, 25, 26, 28, rgb(0x404040))
        elif mark == "drops":
            for i, col in enumerate((0x00A0E0, 0xE0007A, 0xF0D000)):
                c.ellipse(17 + 7 * i, 19, 3.5, 3.5, rgb(col))
        elif mark == "globe":
            c.ellipse(24, 18, 8, 8, rgb(0x2F6FD0))
            c.line(16, 18, 32, 18, LIGHT, 1.2)
            c.line(24, 10, 24, 26, LIGHT, 1.2)
        elif mark == "lines":
            for y in (12, 16, 20, 24):
                c.rect(15, y, 34, y + 2, rgb(0x707070))
        else:
            c.ellipse(24, 18, 7, 7, rgb(0xB0B0B0))
        return c
    return make


COLOUR_FILES = [("Pref_Color_General_CSF", colour_file(0x2F6FD0, "globe")),
                ("Pref_Color_Prepress_CSF", colour_file(0xC2185B, "drops")),
                ("Pref_Color_Web_CSF", colour_file(0x2E7D32, "globe")),
                ("Pref_Color_Magazine_CSF", colour_file(0x7B1FA2, "drops")),
                ("Pref_Color_Newsprint_CSF", colour_file(0x616161, "lines")),
                ("Pref_Color_Monitor_CSF", colour_file(0x00838F, "screen")),
                ("Pref_Color_Generic_CSF", colour_file(0x9E9E9E, "plain"))]
SETS += [("Pref_Color_Sync", colour_state(True), N), ("Pref_Color_Unsync", colour_state(False), N)]


def refresh_arrows(state):
    # The diagnostics panel's refresh button: a ring open at the top right
    # with an arrow head, filled in while the refresh repeats (pressed).
    import math
    c = Canvas(16, 16)
    ink = STATE_INK[state]
    for k in range(40):
        a = math.radians(-60 + k * 7)
        c.ellipse(8 + 5.5 * math.cos(a), 8 + 5.5 * math.sin(a), 1.1, 1.1, ink)
    c.polygon([(11.5, 1.0), (15.0, 5.5), (9.5, 6.0)], ink)
    if state == "PICp":
        c.ellipse(8, 8, 2.2, 2.2, ink)
    return c


SETS += [("DebugRefresh.png", refresh_arrows, NP)]


def metadata_button(kind):
    # The Metadata panel's Cancel and Apply buttons: a ring holding a cross
    # (cancel the edits) or a tick (apply them); grey while nothing is edited.
    def make(state):
        c = Canvas(18, 18)
        ink = STATE_INK[state]
        c.ellipse(9, 9, 8, 8, ink, hole=0.8)
        if kind == "cancel":
            c.line(6, 6, 12, 12, ink, 1.8)
            c.line(12, 6, 6, 12, ink, 1.8)
        else:
            c.line(5.2, 9.4, 8, 12.2, ink, 1.8)
            c.line(8, 12.2, 13, 5.8, ink, 1.8)
        return c
    return make


# The Japanese pictures are the same: they carry no text.
SETS += [(name, metadata_button(kind), NPRD)
         for name, kind in (("PMetadataCancel.png", "cancel"), ("PMetadataApply.png", "apply"),
                            ("PMetadataJPNCancel.png", "cancel"), ("PMetadataJPNApply.png", "apply"))]


# The Filter panel's clear button shows the rating clear glyph as an icon set.
SETS += [("P_RatingClear_N.png", rating_clear, N)]


def main():
    lines = []
    next_id = {}

    def emit(kind, name, canvas, file_name=None):
        file_name = file_name or name
        folder = os.path.join(OUT, kind)
        os.makedirs(folder, exist_ok=True)
        data = canvas.png()
        path = os.path.join(folder, file_name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
        rid = next_id.get(kind, 1000)
        next_id[kind] = rid + 1
        lines.append(f"{kind} {rid} {name} artwork/{kind}/{file_name}")

    for name, make in ICONS + ALERTS + PICTURES:
        emit("PNGf", name, make("PICn"))
    # Looked up by these names, without the file's extension.
    for name, make in (CONTENT_GLYPHS + PANEL_GLYPHS + PLACARD + STACK_GLYPHS + SORT_ARROWS + COLOUR_FILES +
                       DRAG_PICTURES + REVIEW_BUTTONS):
        emit("PNGf", name, make("PICn"), name + ".png")
    for kind in ("PICn", "PICp", "PICr", "PICi", "PICd", "PICx"):
        for name, make, kinds in SETS:
            if kind in kinds:
                emit(kind, name, make(kind), name if name.endswith(".png") else name + ".png")

    text = open(LIST).read()
    block = BEGIN + "\n" + "\n".join(lines) + "\n" + END + "\n"
    if BEGIN in text:
        start = text.index(BEGIN)
        end = text.index(END, start) + len(END) + 1
        text = text[:start] + block + text[end:]
    else:
        text = text.rstrip("\n") + "\n" + block
    with open(LIST, "w") as f:
        f.write(text)
    print(f"{len(ICONS) + len(ALERTS) + len(PICTURES) + len(CONTENT_GLYPHS) + len(PANEL_GLYPHS) + len(PLACARD) + len(STACK_GLYPHS) + len(SORT_ARROWS) + len(COLOUR_FILES) + len(DRAG_PICTURES) + len(REVIEW_BUTTONS)} images, {len(SETS)} icon sets, {len(lines)} files")


if __name__ == "__main__":
    main()
