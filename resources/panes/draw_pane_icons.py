#!/usr/bin/env python3
"""Draws the pictures of the highlight buttons, the recycle bin and the side
panes as XPM files (run once in this folder; the XPMs are committed)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'ui'))
cwd = os.getcwd()
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'ui'))
from draw_icons import Canvas, page  # noqa: E402  (redraws its own pictures unchanged)
os.chdir(cwd)

icons = {}

c = Canvas()  # new films: a star
pts = []
for i in range(10):
    r = 7 if i % 2 == 0 else 3
    a = -math.pi / 2 + i * math.pi / 5
    pts.append((7.5 + r * math.cos(a), 7.5 + r * math.sin(a)))
for y in range(16):
    for x in range(16):
        inside = False
        for i in range(10):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % 10]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        if inside:
            c.dot(x, y, 'y')
icons['New'] = c

c = Canvas()  # viewed films: an eye
for y in range(16):
    for x in range(16):
        if ((x - 7.5) / 7.5) ** 2 + ((y - 7.5) / 4.2) ** 2 <= 1:
            c.dot(x, y, 'w')
c.disc(7.5, 7.5, 3, 'b', 'B'); c.disc(7.5, 7.5, 1.2, 'k')
icons['EYE'] = c


def disk(c, cx, cy, r, fill):
    c.disc(cx, cy, r, fill, 'S'); c.disc(cx, cy, 1.5, '.')


c = Canvas()  # lent films: a disk going right
disk(c, 6, 8, 5.5, 's'); c.line(11, 3, 15, 3, 'g', 1); c.line(13, 1, 15, 3, 'g'); c.line(13, 5, 15, 3, 'g')
icons['SENDDISK'] = c

c = Canvas()  # requested films: a disk with a question mark
disk(c, 6, 9, 5.5, 's')
c.text(11, 0, ['###', '..#', '.##', '.#.', '...', '.#.'], 'r')
icons['REQUEST'] = c

c = Canvas()  # films recorded for someone: a disk going left
disk(c, 9, 8, 5.5, 's'); c.line(0, 3, 4, 3, 'm'); c.line(0, 3, 2, 1, 'm'); c.line(0, 3, 2, 5, 'm')
icons['FROMMY'] = c

c = Canvas()  # DVD media
disk(c, 7.5, 7.5, 7, 'c')
c.text(2, 5, ['##..#.#.##.', '#.#.#.#.#.#', '#.#.#.#.#.#', '#.#.#.#.#.#', '##...#..##.'], 'k')
icons['DVD'] = c

c = Canvas()  # subtitles: a screen with text lines
c.rect(0, 2, 15, 13, 'k', 'S'); c.line(3, 9, 12, 9, 'w'); c.line(5, 11, 10, 11, 'w')
icons['SUBTITLES'] = c

c = Canvas()  # a superseded version in the bin: a page with a pencil
page(c); c.line(6, 11, 13, 4, 'o', 2)
icons['MENU_EDITFILM'] = c

c = Canvas()  # a deleted film: a page with a red cross
page(c); c.line(4, 4, 11, 11, 'r', 2); c.line(11, 4, 4, 11, 'r', 2)
icons['MENU_DELETEFILM'] = c


def bin_picture(full):
    c = Canvas(49, 49)
    c.rect(10, 8, 38, 11, 's', 'S')
    c.rect(20, 5, 28, 8, 's', 'S')
    for y in range(12, 46):
        inset = (y - 12) // 8
        c.line(12 + inset, y, 36 - inset, y, 's')
        c.dot(12 + inset, y, 'S'); c.dot(36 - inset, y, 'S')
    c.line(15, 45, 33, 45, 'S')
    for x in (18, 24, 30):
        c.line(x, 15, x, 41, 'S')
    if full:
        c.rect(13, 1, 22, 7, 'p', 'S'); c.rect(26, 0, 35, 6, 'y', 'o')
        c.line(16, 3, 20, 3, 'S'); c.line(29, 2, 33, 2, 'o')
    return c


icons['RECYCLED_FULL'] = bin_picture(True)
icons['RECYCLED_EMPTY'] = bin_picture(False)

for name, canvas in icons.items():
    canvas.save(name)
