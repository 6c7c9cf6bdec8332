#!/usr/bin/env python3
"""Draws the main window's pictures as XPM files (run once; the XPMs are
committed). Each picture is a few filled shapes on a transparent 16 x 16
canvas."""
import math

PALETTE = {
    '.': 'None', 'k': '#202020', 'w': '#FFFFFF', 'y': '#F2C230', 'o': '#C88A10',
    'b': '#2F6FD0', 'B': '#163C80', 'r': '#D03030', 'g': '#2E9E3E', 'G': '#1C6A28',
    's': '#C0C0C8', 'S': '#70707A', 'p': '#F4F0E0', 'c': '#30B0C8', 'm': '#A040A0',
}


class Canvas:
    def __init__(self, w=16, h=16):
        self.w, self.h = w, h
        self.px = [['.'] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.dot(x, y, edge if (edge and border) else fill)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(width):
                for dy in range(width):
                    self.dot(x + dx, y + dy, c)

    def disc(self, cx, cy, r, fill, edge=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.dot(x, y, edge if (edge and d > r - 1) else fill)

    def ring(self, cx, cy, r0, r1, c):
        for y in range(self.h):
            for x in range(self.w):
                if r0 <= math.hypot(x - cx, y - cy) <= r1:
                    self.dot(x, y, c)

    def text(self, x, y, rows, c):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.dot(x + i, y + j, c)

    def save(self, name):
        used = sorted({ch for row in self.px for ch in row})
        lines = ['/* XPM */', 'static const char *%s[] = {' % name,
                 '"%d %d %d 1",' % (self.w, self.h, len(used))]
        lines += ['"%s c %s",' % (ch, PALETTE[ch]) for ch in used]
        lines += ['"%s",' % ''.join(row) for row in self.px]
        lines[-1] = lines[-1].rstrip(',')
        lines.append('};')
        with open(name + '.xpm', 'w') as f:
            f.write('\n'.join(lines) + '\n')


def film_strip(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, 'k')
    for x in range(x0 + 1, x1, 2):
        c.dot(x, y0 + 1, 'w')
        c.dot(x, y1 - 1, 'w')
    c.rect(x0 + 1, y0 + 3, x1 - 1, y1 - 3, 'c')


def page(c, x0=3, y0=1, x1=12, y1=14):
    c.rect(x0, y0, x1, y1, 'w', 'S')
    for y in range(y0 + 3, y1 - 1, 2):
        c.line(x0 + 2, y, x1 - 2, y, 's')


def magnifier(c, cx=6, cy=6):
    c.disc(cx, cy, 4.5, 'w', 'B')
    c.line(cx + 3, cy + 3, cx + 7, cy + 7, 'k', 2)


def main_icon():
    c = Canvas()
    film_strip(c, 0, 3, 15, 12)
    c.disc(8, 7.5, 2.6, 'y', 'o')
    return c


icons = {}
icons['MAINICON'] = main_icon()

c = Canvas()  # open: folder
c.rect(1, 4, 6, 5, 'y', 'o'); c.rect(1, 5, 14, 13, 'y', 'o'); c.rect(3, 8, 15, 13, 'o')
c.line(4, 9, 14, 9, 'y'); icons['OPEN'] = c

c = Canvas()  # save: floppy
c.rect(1, 1, 14, 14, 'b', 'B'); c.rect(4, 2, 11, 6, 'w'); c.rect(4, 9, 11, 14, 's'); c.rect(9, 10, 10, 13, 'B')
icons['SAVE'] = c

c = Canvas()  # new film: strip and plus
film_strip(c, 0, 5, 11, 14); c.rect(10, 0, 15, 5, 'g'); c.line(12, 1, 12, 4, 'w'); c.line(11, 2, 14, 2, 'w')
c.px[2][13] = 'w'; c.px[3][12] = 'w'; icons['NEWFILM'] = c

c = Canvas()  # edit: page and pencil
page(c, 1, 1, 10, 14); c.line(14, 3, 6, 11, 'y', 2); c.line(15, 3, 7, 11, 'o'); c.dot(5, 12, 'k'); c.dot(14, 2, 'r')
icons['EDITFILM'] = c

c = Canvas()  # delete: red cross
c.line(2, 2, 13, 13, 'r', 2); c.line(13, 2, 2, 13, 'r', 2); icons['DELFILM'] = c

c = Canvas()  # copy: two pages
page(c, 1, 1, 9, 11); page(c, 6, 4, 14, 14); icons['COPYFILM'] = c

c = Canvas()  # text search: page and magnifier
page(c, 1, 1, 10, 12); magnifier(c, 9, 9); icons['FINDTEXT'] = c

c = Canvas()  # search
magnifier(c, 6, 6); icons['FIND'] = c

c = Canvas()  # export: page with arrow out
page(c, 0, 1, 8, 14); c.line(7, 8, 15, 8, 'g', 2); c.line(12, 5, 15, 8, 'g', 1); c.line(12, 11, 15, 8, 'g', 1)
icons['EXPORT'] = c

c = Canvas()  # import: page with arrow in
page(c, 7, 1, 15, 14); c.line(0, 8, 9, 8, 'b', 2); c.line(6, 5, 9, 8, 'b', 1); c.line(6, 11, 9, 8, 'b', 1)
icons['IMPORT'] = c

c = Canvas()  # transfer mode: two discs and arrows
c.disc(4, 4, 3.5, 's', 'S'); c.disc(11, 11, 3.5, 's', 'S'); c.dot(4, 4, 'k'); c.dot(11, 11, 'k')
c.line(9, 2, 13, 2, 'g'); c.line(13, 2, 13, 6, 'g'); c.line(2, 9, 2, 13, 'b'); c.line(2, 13, 6, 13, 'b')
icons['DISKSWAP'] = c

c = Canvas()  # end transfer mode: disc with stop bar
c.disc(7.5, 7.5, 6.5, 'r', 'k'); c.rect(3, 6, 12, 9, 'w'); icons['ENDSWAP'] = c

c = Canvas()  # send film: strip with arrow
film_strip(c, 0, 2, 9, 11); c.line(7, 12, 15, 12, 'g', 2); c.line(12, 9, 15, 12, 'g'); c.line(12, 15, 15, 12, 'g')
icons['SENDFILM'] = c

c = Canvas()  # settings: gear
c.disc(7.5, 7.5, 6.8, 'S'); c.disc(7.5, 7.5, 5, 's')
for a in range(8):
    ang = a * math.pi / 4
    c.disc(7.5 + 6 * math.cos(ang), 7.5 + 6 * math.sin(ang), 1.3, 'S')
c.disc(7.5, 7.5, 2, 'w', 'S'); icons['SETUP'] = c

c = Canvas()  # friends: two heads
c.disc(5, 4, 2.6, 'y', 'o'); c.rect(1, 8, 9, 14, 'b', 'B'); c.disc(11, 5, 2.6, 'y', 'o'); c.rect(8, 9, 15, 15, 'g', 'G')
icons['FRIENDS'] = c

c = Canvas()  # compare: two pages with equals
page(c, 0, 2, 6, 14); page(c, 9, 2, 15, 14); c.line(7, 7, 8, 7, 'r'); c.line(7, 9, 8, 9, 'r')
icons['COMPARE'] = c

c = Canvas()  # keyboard layout: US English
c.rect(0, 2, 15, 13, 'b', 'B')
c.text(2, 5, ['###.#.#', '#...#.#', '##..#.#', '#...#.#', '###.###'], 'w'); c.text(9, 5, ['#..#', '##.#', '#.##', '#..#', '#..#'], 'w')
icons['LAYOUT_EN'] = c
c = Canvas()  # keyboard layout: any other
c.rect(0, 2, 15, 13, 'r', 'k')
c.text(2, 5, ['###.', '#..#', '###.', '#.#.', '#..#'], 'w'); c.text(8, 5, ['#..#', '#..#', '#..#', '#..#', '.##.'], 'w')
icons['LAYOUT_OTHER'] = c

for i in range(8):  # busy animation: a dot running round a ring
    c = Canvas()
    c.ring(7.5, 7.5, 4.5, 6.5, 's')
    ang = i * math.pi / 4 - math.pi / 2
    c.disc(7.5 + 5.5 * math.cos(ang), 7.5 + 5.5 * math.sin(ang), 2.2, 'b', 'B')
    icons['BUSY%d' % i] = c

for name, canvas in icons.items():
    canvas.save(name)
