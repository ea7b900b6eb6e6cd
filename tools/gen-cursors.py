#!/usr/bin/env python3
"""Writes the framework's cursor resources ('CURS', 25000-25067) into
resources/cursors/: our own 16 x 16 images, each 32 bytes of image rows, 32
bytes of mask rows (big-endian words, leftmost pixel in the high bit) and the
hot spot (vertical, horizontal). '#' is black, '.' white, ' ' transparent; a
black pixel gets a white rim where the art leaves it transparent, so every
cursor shows on dark and light backgrounds.

Usage: tools/gen-cursors.py   (rewrites the files; prints the list lines)
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'cursors')


def grid():
    return [[' '] * 16 for _ in range(16)]


def from_art(rows):
    g = grid()
    for y, row in enumerate(rows):
        for x, c in enumerate(row[:16]):
            g[y][x] = c
    return g


def rim(g):
    """A white rim around the black pixels."""
    out = [r[:] for r in g]
    for y in range(16):
        for x in range(16):
            if g[y][x] != '#':
                continue
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < 16 and 0 <= xx < 16 and out[yy][xx] == ' ':
                        out[yy][xx] = '.'
    return out


def line(g, x0, y0, x1, y1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x = round(x0 + (x1 - x0) * i / n)
        y = round(y0 + (y1 - y0) * i / n)
        if 0 <= x < 16 and 0 <= y < 16:
            g[y][x] = '#'


def circle(g, cx, cy, r):
    for a in range(0, 360, 4):
        x = round(cx + r * math.cos(math.radians(a)))
        y = round(cy + r * math.sin(math.radians(a)))
        if 0 <= x < 16 and 0 <= y < 16:
            g[y][x] = '#'


ARROW = [
    "#               ",
    "##              ",
    "#.#             ",
    "#..#            ",
    "#...#           ",
    "#....#          ",
    "#.....#         ",
    "#......#        ",
    "#.......#       ",
    "#........#      ",
    "#.....#####     ",
    "#..#..#         ",
    "#.# #..#        ",
    "##  #..#        ",
    "#    #..#       ",
    "     ####       ",
]

IBEAM = [
    "   ### ###      ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "    #####       ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "      #         ",
    "   ### ###      ",
    "                ",
]

OPEN_HAND = [
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
]

CLOSED_HAND = [
    "                ",
    "                ",
    "                ",
    "                ",
    "    ## ## ##    ",
    "   #..#..#..##  ",
    "   #........#.# ",
    "    #..........#",
    "   ##..........#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "    #.........# ",
    "     #.......#  ",
    "      #......#  ",
    "      #......#  ",
]

POINT_HAND = [
    "     ##         ",
    "    #..#        ",
    "    #..#        ",
    "    #..#        ",
    "    #..###      ",
    "    #..#..###   ",
    " ## #..#..#..## ",
    "#..##........#.#",
    "#...#..........#",
    " #.............#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "    #........#  ",
    "     #.......#  ",
    "     #.......#  ",
]

CROSS = [
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "                ",
    "######   ###### ",
    "                ",
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "       #        ",
    "                ",
]


def magnifier(plus):
    g = grid()
    circle(g, 6, 6, 5)
    for y in range(2, 11):
        for x in range(2, 11):
            if (x - 6) ** 2 + (y - 6) ** 2 < 20 and g[y][x] == ' ':
                g[y][x] = '.'
    line(g, 4, 6, 8, 6)
    if plus:
        line(g, 6, 4, 6, 8)
    for i in range(4):
        line(g, 10 + i, 11 + i, 11 + i, 10 + i)
        line(g, 10 + i, 10 + i, 11 + i, 11 + i)
    return rim(g)


def watch(frame=None):
    g = grid()
    for x in range(5, 11):
        g[0][x] = g[1][x] = '#'
        g[14][x] = g[15][x] = '#'
    circle(g, 7.5, 7.5, 5.6)
    for y in range(3, 13):
        for x in range(3, 13):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 26 and g[y][x] == ' ':
                g[y][x] = '.'
    if frame is None:
        line(g, 8, 8, 8, 4)
        line(g, 8, 8, 11, 8)
    else:
        a = math.radians(frame * 45 - 90)
        line(g, 8, 8, round(8 + 4 * math.cos(a)), round(8 + 4 * math.sin(a)))
    return rim(g)


def bar(horizontal, open_bar=False):
    g = grid()
    if horizontal:
        for y in range(2, 14):
            g[y][7] = '#'
            if not open_bar:
                g[y][8] = '#'
        line(g, 1, 8, 5, 8)
        line(g, 10, 8, 14, 8)
        for i in range(3):
            line(g, 1 + i, 8 - i, 1 + i, 8 + i)
            line(g, 14 - i, 8 - i, 14 - i, 8 + i)
    else:
        for x in range(2, 14):
            g[7][x] = '#'
            if open_bar:
                g[9][x] = '#'
            else:
                g[8][x] = '#'
        line(g, 8, 1, 8, 5)
        line(g, 8, 11, 8, 14)
        for i in range(3):
            line(g, 8 - i, 1 + i, 8 + i, 1 + i)
            line(g, 8 - i, 14 - i, 8 + i, 14 - i)
    return rim(g)


def contextual():
    g = from_art(ARROW)
    for y in range(9, 15):
        for x in range(9, 16):
            g[y][x] = '.'
    for x in range(9, 16):
        g[9][x] = g[14][x] = '#'
    for y in range(9, 15):
        g[y][9] = g[y][15] = '#'
    line(g, 11, 11, 13, 11)
    line(g, 11, 12, 13, 12)
    return g


def scrub():
    g = grid()
    line(g, 1, 7, 14, 7)
    line(g, 1, 8, 14, 8)
    for i in range(4):
        line(g, 1 + i, 7 - i, 1 + i, 8 + i)
        line(g, 14 - i, 7 - i, 14 - i, 8 + i)
    return rim(g)


CURSORS = {
    25000: ('Arrow', from_art(ARROW), (1, 1)),
    25002: ('IBeam', rim(from_art(IBEAM)), (7, 6)),
    25003: ('ThemeIBeam', rim(from_art(IBEAM)), (7, 6)),
    25004: ('Cross', rim(from_art(CROSS)), (7, 7)),
    25005: ('OpenHand', from_art(OPEN_HAND), (8, 8)),
    25006: ('ClosedHand', from_art(CLOSED_HAND), (8, 8)),
    25007: ('PointHand', from_art(POINT_HAND), (0, 5)),
    25008: ('PlusMagnifier', magnifier(True), (6, 6)),
    25009: ('MinusMagnifier', magnifier(False), (6, 6)),
    25012: ('Busy', watch(), (8, 8)),
    25021: ('BarLeftRight', bar(True), (8, 8)),
    25022: ('BarTopBottom', bar(False), (8, 8)),
    25024: ('OpenBarTopBottom', bar(False, True), (8, 8)),
    25046: ('Contextual', contextual(), (1, 1)),
    25066: ('Scrub', scrub(), (7, 8)),
    25067: ('Invisible', grid(), (0, 0)),
}
for i in range(8):
    CURSORS[25038 + i] = ('Watch%d' % (i + 1), watch(i), (8, 8))


def encode(g, hot):
    data, mask = [], []
    for row in g:
        d = m = 0
        for x, c in enumerate(row):
            bit = 1 << (15 - x)
            if c == '#':
                d |= bit
            if c in '#.':
                m |= bit
        data.append(d)
        mask.append(m)
    return struct.pack('>16H16H2h', *data, *mask, hot[0], hot[1])


def main():
    os.makedirs(ROOT, exist_ok=True)
    for number in sorted(CURSORS):
        name, g, hot = CURSORS[number]
        with open(os.path.join(ROOT, '%d.curs' % number), 'wb') as f:
            f.write(encode(g, hot))
        print('CURS %d %s cursors/%d.curs' % (number, name, number))


if __name__ == '__main__':
    main()
