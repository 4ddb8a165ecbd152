"""The backgrounds: pictures that rooms show tiled behind everything else.

back_space is the level editor's field: a dark blue-black sky with faint
nebula bands and scattered stars. Every shape wraps round the picture's
edges, so the tiles meet without a seam. The stars are placed by an integer
hash, not by a random generator, so every run draws the same picture.
"""
import math

from PIL import Image

# The sky's own colour, far from a flat grey: a room without the picture
# shows at once.
SKY = (8, 12, 30)


def _hash(n):
    """A well-mixed 32-bit number from n (the same on every Python)."""
    n = (n * 0x9E3779B1) & 0xFFFFFFFF
    n ^= n >> 15
    n = (n * 0x85EBCA77) & 0xFFFFFFFF
    n ^= n >> 13
    n = (n * 0xC2B2AE3D) & 0xFFFFFFFF
    return n ^ (n >> 16)


def _unit(n):
    return _hash(n) / 4294967296.0


def _nebula(w, h):
    """Slow waves of a whole number of periods across the picture, so that
    its right edge runs on into its left, and its bottom into its top."""
    waves = ((1, 2, 0.4, 1.0), (3, -1, 1.9, 0.6), (-2, 3, 4.1, 0.45), (5, 4, 2.7, 0.25))
    field = []
    for y in range(h):
        row = []
        for x in range(w):
            v = sum(a * math.cos(2 * math.pi * (kx * x / w + ky * y / h) + phase) for kx, ky, phase, a in waves)
            row.append(max(0.0, v / 2.3))
        field.append(row)
    return field


def _sky(w, h):
    image = Image.new('RGBA', (w, h))
    px = image.load()
    field = _nebula(w, h)
    for y in range(h):
        for x in range(w):
            v = field[y][x]
            px[x, y] = (SKY[0] + int(14 * v), SKY[1] + int(6 * v), SKY[2] + int(22 * v), 255)
    return image


def _add(px, w, h, x, y, rgb, strength):
    """Lights the pixel (wrapped round the edges) toward the star's colour."""
    x, y = x % w, y % h
    r, g, b, a = px[x, y]
    px[x, y] = (min(255, r + int((rgb[0] - r) * strength)), min(255, g + int((rgb[1] - g) * strength)),
                min(255, b + int((rgb[2] - b) * strength)), a)


# White, ice blue and a warm white: never yellow, the editor's notice colour.
TINTS = ((255, 255, 255), (190, 215, 255), (255, 236, 214))


def _stars(image, count):
    w, h = image.size
    px = image.load()
    for k in range(count):
        x, y = int(_unit(4 * k) * w), int(_unit(4 * k + 1) * h)
        size, tint = _unit(4 * k + 2), TINTS[_hash(4 * k + 3) % len(TINTS)]
        if size < 0.7:
            # Far stars: one pixel, dim to middling.
            _add(px, w, h, x, y, tint, 0.25 + size)
        elif size < 0.95:
            # Near stars: a bright core and a soft plus round it.
            _add(px, w, h, x, y, tint, 1.0)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                _add(px, w, h, x + dx, y + dy, tint, 0.45)
        else:
            # The few brightest: a two-pixel core and rays that fade out.
            for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
                _add(px, w, h, x + dx, y + dy, tint, 1.0)
            for step in range(1, 6):
                fade = 0.7 * (1 - step / 6)
                for dx, dy in ((-step, 0), (1 + step, 0), (0, -step), (0, 1 + step)):
                    _add(px, w, h, x + dx, y + dy, tint, fade)
                    _add(px, w, h, x + dx + (dy != 0), y + dy + (dx != 0), tint, fade)


def backgrounds(save_background, slots):
    image = _sky(slots['back_space']['width'], slots['back_space']['height'])
    _stars(image, 420)
    save_background('back_space', image)
