# Draws the program's icons: the main window, the function view and diffmark panes,
# the tabs of the file compare, folder compare and three-way merge, the Refresh
# button of the compare tabs, the up buttons of the folder compare and the start
# page's Open button, each as a .ico file with a 16 x 16 and a 32 x 32 image; the
# start page's history images as one strip; the snapshot tool's icons (Save, Cancel,
# OK, Window, Area) and its tool strip's pictures, one bitmap per tool and one for the
# tool checked; the start page's two pictures of its mode switch.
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
    elif name == 'save':
        # A floppy disk: the shutter at the top, the label below.
        im.rect(1, 1, 14, 14, BL, K)
        im.rect(4, 1, 11, 5, WH, K)
        im.rect(9, 2, 10, 4, DG)
        im.rect(3, 8, 12, 14, WH, K)
        im.hline(5, 10, 10, DG)
        im.hline(5, 10, 12, DG)
    elif name == 'cancel':
        for i in range(2, 14):
            for d in (0, 1):
                im.px(i + d, i, RD)
                im.px(15 - i - d, i, RD)
    elif name == 'ok':
        for i in range(4):
            im.rect(2 + i, 7 + i, 2 + i, 9 + i, GR)
        for i in range(8):
            im.rect(6 + i, 9 - i, 6 + i, 11 - i, GR)
    elif name == 'window':
        # A window with its title bar: capture one window.
        im.rect(0, 1, 15, 14, WH, K)
        im.rect(1, 2, 14, 4, BL)
        im.rect(12, 2, 13, 3, WH)
    elif name == 'area':
        # A dashed frame with a crosshair at its corner: capture a part of the screen.
        for i in range(2, 14):
            if i % 3 != 1:
                for x, y in ((i, 2), (i, 13), (2, i), (13, i)):
                    im.px(x, y, K)
        im.rect(0, 0, 5, 0, RD)
        im.rect(0, 0, 0, 5, RD)
        im.rect(10, 15, 15, 15, RD)
        im.rect(15, 10, 15, 15, RD)
        im.rect(5, 5, 10, 10, (150, 190, 240))
    elif name == 'ways2':
        # Two pages side by side: the start page compares two inputs.
        page(im, 1, 2, 7, 13, [BL])
        page(im, 8, 2, 14, 13, [GR])
    elif name == 'ways3':
        # Three narrow pages: the start page merges three inputs.
        page(im, 0, 2, 4, 13, [OR])
        page(im, 5, 2, 10, 13, [GR])
        page(im, 11, 2, 15, 13, [PU])
    elif name in TOOLS:
        TOOLS[name](im)
    else:
        raise SystemExit('unknown ' + name)
    return im


def tool_select(im):
    # The mouse pointer.
    for y in range(1, 12):
        im.px(4, y, K)
        im.px(4 + y - 1 if y < 9 else 12 - y + 3, y, K)
        for x in range(5, 4 + y - 1 if y < 9 else 0):
            im.px(x, y, WH)
    im.hline(4, 11, 9, K)
    for i in range(4):
        im.px(7 + i // 2, 10 + i, K)
        im.px(9 + i // 2, 10 + i, K)


def tool_line(im):
    for i in range(12):
        im.px(2 + i, 13 - i, K)


def tool_arrow(im):
    tool_line(im)
    im.hline(9, 13, 2, K)
    for y in range(2, 7):
        im.px(13, y, K)
    im.px(12, 3, K)
    im.px(11, 4, K)


def tool_rect(im):
    im.rect(2, 3, 13, 12, None, K)


def tool_polygon(im):
    points = [(8, 2), (14, 7), (11, 13), (4, 13), (2, 7)]
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            im.px(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), K)


def tool_ellipse(im):
    for a in range(0, 360, 4):
        im.px(round(7.5 + 6 * math.cos(math.radians(a))), round(7.5 + 4.5 * math.sin(math.radians(a))), K)


def tool_text(im):
    # A capital A.
    for y in range(2, 14):
        half = (y - 2) // 2
        im.px(7 - half, y, K)
        im.px(8 + half, y, K)
    im.hline(5, 10, 9, K)


def tool_freehand(im):
    # A scribble.
    for x in range(1, 15):
        im.px(x, round(8 + 4 * math.sin(x * 0.9)), K)
        im.px(x, round(8 + 4 * math.sin(x * 0.9 + 0.3)), K)


def tool_curve(im):
    # A pencil drawing a stroke.
    for i in range(7):
        im.rect(6 + i, 7 - i, 7 + i, 8 - i, YE)
    im.px(5, 9, K)
    im.px(4, 10, K)
    im.rect(13, 1, 14, 2, RD)
    for x in range(1, 8):
        im.px(x, 13 - (x % 2), BL)


def tool_erase(im):
    # An eraser block on its edge.
    for i in range(6):
        im.hline(2 + i, 7 + i, 12 - i, WH)
        im.hline(8 + i, 11 + i, 12 - i, (230, 130, 150))
    im.hline(2, 14, 13, DG)


TOOLS = {'tool-select': tool_select, 'tool-line': tool_line, 'tool-arrow': tool_arrow, 'tool-rect': tool_rect,
         'tool-polygon': tool_polygon, 'tool-ellipse': tool_ellipse, 'tool-text': tool_text,
         'tool-freehand': tool_freehand, 'tool-curve': tool_curve, 'tool-erase': tool_erase}


def write_strip(names, path, transparent=(255, 0, 255)):
    write_bitmap([draw(n) if n else Img() for n in names], path, transparent)


def write_bitmap(images, path, transparent, scale=1):
    # One 16 x 16 image per name (each pixel a scale x scale square), side by side, the
    # clear pixels in the colour the image list takes as transparent.
    size = N * scale
    width = size * len(images)
    rowbytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for im in images:
            for x in range(size):
                c = im.p[y // scale][x // scale] or transparent
                row += bytes((c[2], c[1], c[0]))
        data += row + b'\0' * (rowbytes - len(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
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
# The snapshot tool's icons.
for name, file in (('save', 'Save.ico'), ('cancel', 'SnapshotCancel.ico'), ('ok', 'SnapshotOk.ico'),
                   ('window', 'SnapshotWindow.ico'), ('area', 'SnapshotArea.ico')):
    write_ico(name, os.path.join(folder_out, file))
# The tool strip's pictures: clear pixels in the light grey that the buttons show as their
# face; a checked tool sits on a pale blue ground.
for tool in TOOLS:
    file = 'Snapshot' + tool[5:].capitalize()
    write_bitmap([draw(tool)], os.path.join(folder_out, file + '.bmp'), (192, 192, 192))
    write_bitmap([draw(tool)], os.path.join(folder_out, file + 'Checked.bmp'), (190, 215, 245))
# The start page's mode switch: two inputs (unticked) or three (ticked), on the button face.
write_bitmap([draw('ways2')], os.path.join(folder_out, 'ModeTwoWay.bmp'), (192, 192, 192))
write_bitmap([draw('ways3')], os.path.join(folder_out, 'ModeThreeWay.bmp'), (192, 192, 192))
# The option sheet's page headers, one 32 x 32 picture per page in the order of the
# pages: Startup, General, Popular, Color, View Font, File View, File Compare, Folder
# Compare, Unified Diff Report, Auxiliary, Shortcuts.
write_bitmap([draw(n) for n in ('window', 'open', 'ok', 'tool-freehand', 'tool-text', 'file', 'diffmark', 'folder',
                                'save', 'function', 'tool-select')],
             os.path.join(folder_out, 'OptionPages.bmp'), (255, 0, 255), 2)
