# Draws the images of the compare views' margin buttons (15 x 15 PNG with alpha) and
# the auto-merge window's toolbar strip (six 32 x 32 images on the light grey the
# toolbars take as transparent) and its expand/contract pair (two 10 x 10 images on
# black, the colour the window takes as transparent).
# Run: python3 make-margin-images.py res/margin
import os, struct, sys, zlib

def png(path, w, h, pixels):
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def bmp(path, w, h, pixels):
    stride = (w * 3 + 3) & ~3
    data = b''
    for row in reversed(pixels):
        line = b''.join(bytes((b, g, r)) for (r, g, b) in row)
        data += line + b'\0' * (stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)

def inside(poly, x, y):
    n, hit = len(poly), False
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit

def shape(w, h, polys, colour, back):
    return [[colour if any(inside(p, x + .5, y + .5) for p in polys) else back for x in range(w)] for y in range(h)]

CLEAR = (0, 0, 0, 0)
BLUE = (40, 90, 200, 255)
GREEN = (30, 140, 60, 255)
right_arrow = [(2, 4), (8, 4), (8, 1), (14, 7.5), (8, 14), (8, 11), (2, 11)]
left_arrow = [(15 - x, y) for (x, y) in right_arrow]
bar_left = [(0, 2), (2, 2), (2, 13), (0, 13)]
bar_right = [(15 - x, y) for (x, y) in bar_left]
up = [(7.5, 2), (14, 12), (1, 12)]
down = [(1, 3), (14, 3), (7.5, 13)]

def main(out):
    images = {
        'LeftCopyBlock.png': shape(15, 15, [right_arrow], BLUE, CLEAR),
        'LeftCopyLines.png': shape(15, 15, [right_arrow, bar_left], GREEN, CLEAR),
        'RightCopyBlock.png': shape(15, 15, [left_arrow], BLUE, CLEAR),
        'RightCopyLines.png': shape(15, 15, [left_arrow, bar_right], GREEN, CLEAR),
        'PreviousJump.png': shape(15, 15, [up], BLUE, CLEAR),
        'NextJump.png': shape(15, 15, [down], BLUE, CLEAR),
    }
    for name, pixels in images.items():
        png(os.path.join(out, name), 15, 15, pixels)
    # Play, Stop, Next and Previous Diff Block, Copy to Left, Copy to Right.
    grey, green, red, blue = (192, 192, 192), (30, 150, 60), (200, 40, 40), (40, 90, 200)
    s = 32
    play = [(9, 6), (25, 16), (9, 26)]
    stop = [(9, 9), (23, 9), (23, 23), (9, 23)]
    nxt = [(6, 10), (26, 10), (16, 24)]
    prev = [(16, 8), (26, 22), (6, 22)]
    to_left = [(26, 12), (14, 12), (14, 6), (4, 16), (14, 26), (14, 20), (26, 20)]
    to_right = [(s - x, y) for (x, y) in to_left]
    strip = [[grey] * (6 * s) for _ in range(s)]
    for i, (poly, colour) in enumerate([(play, green), (stop, red), (nxt, blue), (prev, blue), (to_left, blue),
                                        (to_right, blue)]):
        for y in range(s):
            for x in range(s):
                if inside(poly, x + .5, y + .5):
                    strip[y][i * s + x] = colour
    bmp(os.path.join(out, 'AutoMergeToolbar.bmp'), 6 * s, s, strip)
    # Collapsed (a down chevron) and expanded (an up chevron), on black.
    pair = [[(0, 0, 0)] * 20 for _ in range(10)]
    for y in range(10):
        for x in range(10):
            if inside([(1, 3), (9, 3), (5, 8)], x + .5, y + .5):
                pair[y][x] = (60, 60, 60)
            if inside([(5, 2), (9, 7), (1, 7)], x + .5, y + .5):
                pair[y][10 + x] = (60, 60, 60)
    bmp(os.path.join(out, 'ExpandContract.bmp'), 20, 10, pair)

main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
