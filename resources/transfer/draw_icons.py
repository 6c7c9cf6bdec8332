#!/usr/bin/env python3
"""Draws the pictures of the transfer mode, the comparison and the time
calculator as 16 x 16 XPM files (run once; the XPMs are committed)."""

PALETTE = {
    '.': 'None', 'k': '#202020', 'w': '#FFFFFF', 'y': '#F2C230', 'o': '#C88A10',
    'b': '#2F6FD0', 'r': '#D03030', 'g': '#2E9E3E', 'c': '#30B0C8', 's': '#C0C0C8',
}


def canvas():
    return [['.'] * 16 for _ in range(16)]


def rect(px, x0, y0, x1, y1, fill, edge):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = edge if x in (x0, x1) or y in (y0, y1) else fill


def arrow(px, y, x0, x1, c):
    step = 1 if x1 >= x0 else -1
    for x in range(x0, x1 + step, step):
        px[y][x] = c
    for d in range(1, 4):
        for yy in (y - d, y + d):
            if 0 <= yy < 16:
                px[yy][x1 - step * d] = c


def write(name, px):
    used = sorted({c for row in px for c in row})
    lines = ['/* XPM */', 'static const char *%s[] = {' % name,
             '"16 16 %d 1",' % len(used)]
    lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
    rows = ['"%s"' % ''.join(row) for row in px]
    lines += [r + ',' for r in rows[:-1]] + [rows[-1], '};', '']
    with open(name + '.xpm', 'w') as f:
        f.write('\n'.join(lines))


# Two film cans with an arrow from the left one to the right one.
px = canvas()
rect(px, 0, 2, 5, 7, 'c', 'k')
rect(px, 10, 8, 15, 13, 'y', 'k')
arrow(px, 11, 1, 8, 'g')
for y in range(7, 12):
    px[y][1] = 'g'
write('MSENDICON', px)

# Two overlapping lists, the differing lines red.
px = canvas()
rect(px, 0, 1, 8, 14, 'w', 'k')
rect(px, 7, 1, 15, 14, 'w', 'k')
for y, c in ((4, 'b'), (7, 'r'), (10, 'b')):
    for x in range(2, 7):
        px[y][x] = c
for y, c in ((4, 'b'), (7, 'b'), (10, 'r')):
    for x in range(9, 14):
        px[y][x] = c
write('MCOMPARE', px)

# The backspace key: an arrow pointing left.
px = canvas()
arrow(px, 8, 13, 2, 'k')
write('BACKSPACE', px)
