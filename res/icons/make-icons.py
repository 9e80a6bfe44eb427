# Draws the program's icons: the main window, the function view and diffmark panes,
# the tabs of the file compare, folder compare and three-way merge, the Refresh
# button of the compare tabs, the up buttons of the folder compare and the start
# page's Open button, each as a .ico file with a 16 x 16 and a 32 x 32 image; and the
# start page's history images as one strip.
# Run: python3 make-icons.py res/icons
import math
import os
import struct
import sys

N = 16
CLEAR = None
K = (0, 0, 0); WH = (255, 255, 255); BL = (40, 90, 200); GR = (30, 150, 60); RD = (200, 40, 40)
YE = (230, 180, 40); OR = (230, 120, 30); PU = (130, 60, 170); DG = (90, 90, 90)


class Img:
    def __init__(self):
        self.p = [[CLEAR] * N for _ in range(N)]

    def px(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if edge and (x in (x0, x1) or y in (y0, y1)):
                    self.px(x, y, edge)
                elif fill:
                    self.px(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.px(x, y, c)


def page(im, x0, y0, x1, y1, colours):
    im.rect(x0, y0, x1, y1, WH, DG)
    for i, y in enumerate(range(y0 + 2, y1 - 1, 2)):
        im.hline(x0 + 2, x1 - 2, y, colours[i % len(colours)])


def folder(im, x0, y0, x1, y1, c):
    im.rect(x0, y0 + 1, x0 + 3, y0 + 1, c)
    im.rect(x0, y0 + 2, x1, y1, c, (150, 110, 20))


def draw(name):
    im = Img()
    if name in ('main', 'file'):
        page(im, 0, 1, 7, 14, [BL])
        page(im, 8, 1, 15, 14, [GR, RD] if name == 'file' else [RD, GR])
    elif name == 'folder':
        folder(im, 0, 2, 9, 10, YE)
        folder(im, 6, 6, 15, 14, (240, 200, 80))
    elif name == 'threeway':
        page(im, 0, 0, 6, 7, [OR])
        page(im, 9, 0, 15, 7, [PU])
        page(im, 4, 8, 11, 15, [GR])
    elif name == 'function':
        im.rect(1, 1, 5, 4, BL, K)
        for y in (7, 12):
            im.hline(3, 7, y, DG)
            im.rect(8, y - 2, 14, y + 2, WH, K)
            im.hline(10, 12, y, GR if y == 7 else RD)
        for y in range(5, 13):
            im.px(3, y, DG)
    elif name == 'diffmark':
        for y in range(1, 15):
            im.px(3, y, K)
        for y in range(1, 9):
            im.hline(4, 4 + (12 - abs(y - 4) * 2 if y < 5 else 12 - (y - 4) * 2), y, RD)
    elif name == 'refresh':
        # A ring open at the upper right, its end an arrowhead pointing round.
        for y in range(N):
            for x in range(N):
                r = math.hypot(x - 7.5, y - 7.5)
                a = math.degrees(math.atan2(7.5 - y, x - 7.5)) % 360
                if 4.0 <= r <= 6.4 and not 10 <= a <= 80:
                    im.px(x, y, GR)
        for i in range(6):
            im.hline(8 + i, 13, i, GR)
    elif name in ('up', 'bothup'):
        # An arrow pointing up (two stacked heads for both sides at once).
        heads = (1, 6) if name == 'bothup' else (2,)
        for top in heads:
            for i in range(6):
                im.hline(7 - i, 8 + i, top + i, BL)
        im.rect(6, heads[-1] + 6, 9, 14, BL)
    elif name == 'open':
        # A page with an arrow going into it from the left: open what the boxes name.
        page(im, 6, 1, 15, 14, [DG])
        im.rect(0, 6, 6, 9, GR)
        for i in range(5):
            im.rect(7 + i, 3 + i, 7 + i, 12 - i, GR)
    elif name == 'group':
        # A calendar leaf: the history's groups by age.
        im.rect(1, 2, 14, 14, WH, DG)
        im.rect(1, 2, 14, 4, RD)
        for y in (7, 10, 13):
            for x in (3, 6, 9, 12):
                if y < 13 or x < 9:
                    im.px(x, y, DG)
    else:
        raise SystemExit('unknown ' + name)
    return im


def write_strip(names, path, transparent=(255, 0, 255)):
    # One 16 x 16 image per name, side by side, the clear pixels in the colour the
    # image list takes as transparent.
    images = [draw(n) if n else Img() for n in names]
    width = N * len(images)
    rowbytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(N - 1, -1, -1):
        row = bytearray()
        for im in images:
            for x in range(N):
                c = im.p[y][x] or transparent
                row += bytes((c[2], c[1], c[0]))
        data += row + b'\0' * (rowbytes - len(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, N, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def dib(im, scale):
    size = N * scale
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            c = im.p[y // scale][x // scale]
            pixels += bytes((0, 0, 0, 0)) if c is None else bytes((c[2], c[1], c[0], 255))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(size):
            if im.p[y // scale][x // scale] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_ico(name, path):
    im = draw(name)
    images = [dib(im, 1), dib(im, 2)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, size in zip(images, (16, 32)):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


folder_out = sys.argv[1]
for name, file in (('main', 'Dyvex.ico'), ('file', 'FileCompare.ico'), ('folder', 'FolderCompare.ico'),
                   ('threeway', 'ThreeWayMerge.ico'), ('function', 'FunctionView.ico'),
                   ('diffmark', 'DiffmarkView.ico'), ('refresh', 'Refresh.ico'), ('up', 'Up.ico'),
                   ('bothup', 'BothUp.ico'), ('open', 'Open.ico')):
    write_ico(name, os.path.join(folder_out, file))
# The start page's history tree: a group, a folder pair, a file pair, a three-way merge
# and one image never shown.
write_strip(['group', 'folder', 'file', 'threeway', None], os.path.join(folder_out, 'HistoryTree.bmp'))
