# Draws the toolbar strips of the main frame: one 16 x 15 image per button, in the
# order of the toolbar resources, on the light grey the toolbars take as transparent.
# Run: python3 make-toolbar-bitmaps.py res/toolbars
import struct, math, sys, os
W, H = 16, 15
BG = (192, 192, 192)  # the transparent colour of toolbar strips

class Img:
    def __init__(s): s.p = [[BG]*W for _ in range(H)]
    def px(s, x, y, c):
        if 0 <= x < W and 0 <= y < H: s.p[y][x] = c
    def rect(s, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1+1):
            for x in range(x0, x1+1):
                if edge and (x in (x0, x1) or y in (y0, y1)): s.px(x, y, edge)
                elif fill: s.px(x, y, fill)
    def line(s, x0, y0, x1, y1, c):
        n = max(abs(x1-x0), abs(y1-y0), 1)
        for i in range(n+1):
            s.px(round(x0+(x1-x0)*i/n), round(y0+(y1-y0)*i/n), c)
    def tri(s, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts
        for y in range(H):
            for x in range(W):
                def side(px_, py_, qx, qy, rx, ry): return (qx-px_)*(ry-py_)-(qy-py_)*(rx-px_)
                d1 = side(ax, ay, bx, by, x+.5, y+.5); d2 = side(bx, by, cx, cy, x+.5, y+.5); d3 = side(cx, cy, ax, ay, x+.5, y+.5)
                neg = d1 < 0 or d2 < 0 or d3 < 0; pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos): s.px(x, y, c)
    def disc(s, cx, cy, r, c, inner=None, ic=None):
        for y in range(H):
            for x in range(W):
                d = math.hypot(x+.5-cx, y+.5-cy)
                if d <= r: s.px(x, y, c)
                if inner is not None and d <= inner: s.px(x, y, ic)

K = (0, 0, 0); WH = (255, 255, 255); BL = (40, 90, 200); GR = (30, 150, 60); RD = (200, 40, 40)
YE = (230, 180, 40); OR = (230, 120, 30); PU = (130, 60, 170); DG = (90, 90, 90); LB = (150, 190, 240)

def page(im, x0, y0, x1, y1, lines=None):
    im.rect(x0, y0, x1, y1, WH, DG)
    for i, y in enumerate(range(y0+2, y1-1, 2)):
        c = lines[i % len(lines)] if lines else DG
        im.line(x0+2, y, x1-2, y, c)

def folder(im, x0, y0, x1, y1, c=YE):
    im.rect(x0, y0+1, x0+3, y0+1, c); im.rect(x0, y0+2, x1, y1, c, (150, 110, 20))

def arrow(im, direction, c):
    if direction == 'left':
        im.tri([(1, 7), (7, 1), (7, 13)], c); im.rect(7, 5, 14, 9, c)
    elif direction == 'right':
        im.tri([(14, 7), (8, 1), (8, 13)], c); im.rect(1, 5, 8, 9, c)
    elif direction == 'up':
        im.tri([(7.5, 1), (1, 9), (14, 9)], c); im.rect(5, 9, 10, 13, c)
    else:
        im.tri([(7.5, 13), (1, 5), (14, 5)], c); im.rect(5, 1, 10, 5, c)

def floppy(im, c):
    im.rect(1, 1, 14, 13, c, K); im.rect(4, 1, 11, 5, WH); im.rect(9, 2, 10, 4, c); im.rect(4, 8, 11, 13, LB)

def arrow_down_small(im):
    im.rect(10, 2, 11, 10, DG); im.tri([(10.5, 14), (7, 10), (14, 10)], DG)

def icon(name):
    im = Img()
    if name == 'start':
        im.tri([(7.5, 1), (0, 8), (15, 8)], RD); im.rect(3, 8, 12, 13, WH, DG); im.rect(6, 10, 9, 13, BL)
    elif name == 'folders':
        folder(im, 0, 2, 8, 9); folder(im, 6, 6, 15, 13, (240, 200, 80))
    elif name == 'files':
        page(im, 0, 1, 7, 13, [BL]); page(im, 8, 1, 15, 13, [GR, RD])
    elif name == 'threeway':
        page(im, 0, 0, 6, 7, [OR]); page(im, 9, 0, 15, 7, [PU]); page(im, 4, 7, 11, 14, [GR])
    elif name == 'options':
        im.disc(7.5, 7.5, 6.5, DG); im.disc(7.5, 7.5, 4.5, (150, 150, 150), 2, BG)
        for a in range(8):
            t = a*math.pi/4; im.rect(round(7+6*math.cos(t)), round(7+6*math.sin(t)), round(8+6*math.cos(t)), round(8+6*math.sin(t)), DG)
    elif name == 'snapshot':
        im.rect(1, 4, 14, 13, DG, K); im.rect(5, 2, 10, 4, DG); im.disc(7.5, 8.5, 3.5, WH, 2, BL); im.px(12, 6, YE)
    elif name == 'about':
        im.disc(7.5, 7.5, 7, BL); im.rect(7, 3, 8, 4, WH); im.rect(7, 6, 8, 11, WH)
    elif name == 'saveleft':
        floppy(im, BL)
    elif name == 'saveright':
        floppy(im, GR)
    elif name in ('prevdiff', 'nextdiff'):
        arrow(im, 'up' if name == 'prevdiff' else 'down', BL)
    elif name in ('prevconflict', 'nextconflict'):
        arrow(im, 'up' if name == 'prevconflict' else 'down', RD)
    elif name == 'copyleft':
        arrow(im, 'left', GR)
    elif name == 'copyright':
        arrow(im, 'right', GR)
    elif name == 'fromtheir':
        arrow(im, 'right', OR)
    elif name == 'frommine':
        arrow(im, 'left', PU)
    elif name == 'mode':
        page(im, 2, 0, 13, 14, [BL, DG, DG, RD])
    elif name == 'refresh':
        im.disc(7.5, 7.5, 6.5, GR, 4, BG); im.rect(8, 0, 15, 7, BG); im.tri([(8, 0), (15, 4), (8, 8)], GR)
    elif name == 'expand':
        im.rect(2, 2, 12, 12, WH, K); im.rect(4, 7, 10, 7, K); im.rect(7, 4, 7, 10, K)
    elif name == 'collapse':
        im.rect(2, 2, 12, 12, WH, K); im.rect(4, 7, 10, 7, K)
    elif name == 'filter':
        im.tri([(0, 1), (15, 1), (7.5, 8)], BL); im.rect(6, 8, 9, 14, BL)
    elif name == 'filterbox':
        im.rect(0, 3, 15, 11, WH, DG); im.line(3, 5, 3, 9, K); im.line(5, 9, 7, 5, K); im.line(7, 5, 9, 9, K)
    elif name == 'sample':
        page(im, 2, 0, 13, 14, [DG]); im.disc(11, 11, 3.5, YE)
    elif name == 'feedback':
        im.rect(0, 3, 15, 12, WH, DG); im.line(0, 3, 7, 8, DG); im.line(15, 3, 8, 8, DG)
    elif name == 'showname':
        im.rect(0, 3, 15, 11, WH, DG); im.line(2, 9, 4, 5, BL); im.line(4, 5, 6, 9, BL); im.line(3, 7, 5, 7, BL)
        im.rect(8, 5, 13, 5, DG); im.rect(8, 7, 11, 7, DG); im.rect(8, 9, 12, 9, DG)
    elif name == 'sort':
        im.line(2, 2, 4, 2, BL); im.line(2, 2, 2, 6, BL); im.line(4, 2, 4, 6, BL); im.line(2, 4, 4, 4, BL)
        im.line(2, 9, 4, 9, RD); im.line(4, 9, 2, 13, RD); im.line(2, 13, 4, 13, RD); arrow_down_small(im)
    elif name == 'layout':
        im.rect(0, 1, 15, 6, WH, DG); im.rect(0, 8, 15, 13, WH, DG); im.rect(2, 3, 9, 3, BL); im.rect(2, 10, 9, 10, GR)
    elif name == 'listall':
        for y in (2, 6, 10):
            im.rect(1, y, 3, y + 2, BL); im.rect(5, y + 1, 14, y + 1, DG)
    elif name == 'listsame':
        for y in (2, 6, 10):
            im.rect(1, y, 3, y + 2, DG); im.rect(5, y + 1, 14, y + 1, DG)
    elif name == 'listdiff':
        for y in (2, 6, 10):
            im.rect(1, y, 3, y + 2, RD); im.rect(5, y + 1, 14, y + 1, DG)
    elif name == 'listiso':
        for y in (2, 6, 10):
            im.rect(1, y, 3, y + 2, GR); im.rect(5, y + 1, 14, y + 1, DG)
    elif name == 'treefolder':
        folder(im, 1, 2, 14, 12)
    elif name == 'treeclass':
        im.rect(2, 2, 13, 12, LB, BL); im.line(6, 4, 5, 7, K); im.line(5, 7, 6, 10, K); im.line(9, 4, 10, 7, K); im.line(10, 7, 9, 10, K)
    elif name == 'treefile':
        page(im, 3, 1, 12, 13, [DG])
    elif name == 'treefunction':
        im.disc(7.5, 7.5, 6, PU); im.rect(6, 4, 9, 4, WH); im.rect(6, 4, 6, 11, WH); im.rect(6, 7, 8, 7, WH)
    elif name == 'treefolderone':
        folder(im, 1, 2, 14, 12, (200, 200, 200))
    elif name == 'treerule':
        im.rect(2, 2, 13, 12, WH, GR); im.line(5, 4, 5, 10, GR); im.line(9, 4, 9, 10, GR); im.line(3, 6, 11, 6, GR); im.line(3, 9, 11, 9, GR)
    elif name == 'treeother':
        im.rect(3, 3, 12, 11, WH, DG)
    else:
        raise SystemExit('unknown ' + name)
    return im

def strip(names, path, bg=None):
    imgs = [icon(n) for n in names]
    if bg:
        for im in imgs:
            im.p = [[bg if c == BG else c for c in row] for row in im.p]
    width = W * len(imgs)
    rowbytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for im in imgs:
            for x in range(W):
                r, g, b = im.p[y][x]; row += bytes((b, g, r))
        row += b'\0' * (rowbytes - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)

out = sys.argv[1]
strip(['start', 'folders', 'files', 'threeway', 'options', 'snapshot', 'about'], os.path.join(out, 'Standard.bmp'))
strip(['saveleft', 'saveright', 'prevdiff', 'nextdiff', 'copyleft', 'copyright', 'mode'], os.path.join(out, 'FileCompare.bmp'))
strip(['prevconflict', 'nextconflict', 'fromtheir', 'frommine', 'mode'], os.path.join(out, 'ThreeWay.bmp'))
strip(['refresh', 'expand', 'collapse', 'filter', 'filterbox'], os.path.join(out, 'FolderCompare.bmp'))
strip(['sample', 'feedback'], os.path.join(out, 'Images.bmp'))
strip(['copyleft', 'copyright', 'filter', 'showname', 'sort', 'filterbox', 'layout'], os.path.join(out, 'FunctionView.bmp'))
strip(['listall', 'listsame', 'listdiff', 'listiso', 'listdiff'], os.path.join(out, 'FunctionFilter.bmp'))
# The images of the section trees, on magenta, the trees' transparent colour.
strip(['treefolder', 'treeclass', 'treefile', 'treefunction', 'treefolderone', 'treerule', 'treeother'],
      os.path.join(out, 'SectionTree.bmp'), (255, 0, 255))
