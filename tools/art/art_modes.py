"""The art of the sandbox, time-trial, training and testing screens: the ship
previews (each ship's own sprite, enlarged on a panel, with its number), the
crossed-out overlay of a ship that cannot be chosen, the leaderboard's panel,
the loading picture and the testing room's arrow buttons.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
PANEL = (22, 34, 56, 235)
EDGE = (110, 170, 230, 255)
TEXT = (235, 240, 250, 255)


def _font(size):
    return ImageFont.truetype(FONT, size)


def _canvas(slots, name, fill=(0, 0, 0, 0)):
    """A new picture of the slot's size, its drawing context and its size."""
    s = slots[name]
    w, h = s['width'], s['height']
    image = Image.new('RGBA', (w, h), fill)
    return image, ImageDraw.Draw(image), w, h


def _centred(d, box, text, font, fill):
    left, top, right, bottom = d.textbbox((0, 0), text, font=font)
    x0, y0, x1, y1 = box
    d.text(((x0 + x1 - (right - left)) / 2 - left, (y0 + y1 - (bottom - top)) / 2 - top), text, font=font, fill=fill)


def _ship_picture(root, n):
    """Ship n's own sprite spr_ship<n> (ship 9 flies with ship 3's); None
    when there is none."""
    path = os.path.join(root, 'sprites', 'spr_ship%d' % (3 if n == 9 else n), '0.png')
    return Image.open(path).convert('RGBA') if os.path.exists(path) else None


def _ship_previews(save, slots, root):
    """Frame n shows ship n: its picture at twice its size on a dark panel,
    the ship's number below it; a ship without a picture of its own gets a
    plain hull. Frame 0 is the bare panel."""
    s = slots['spr_ship_preview']
    w, h = s['width'], s['height']
    frames = []
    for n in range(s['frames']):
        image = Image.new('RGBA', (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(image)
        d.rounded_rectangle([12, 12, w - 13, h - 13], radius=28, fill=PANEL)
        if n > 0:
            ship = _ship_picture(root, n)
            if ship is not None:
                ship = ship.resize((ship.width * 2, ship.height * 2), Image.LANCZOS)
                image.alpha_composite(ship, ((w - ship.width) // 2, (h - 60 - ship.height) // 2 + 10))
            else:
                sides = 3 + n % 5
                d.polygon([(w / 2 + 70 * math.cos(2 * math.pi * k / sides), 130 + 70 * math.sin(2 * math.pi * k / sides))
                           for k in range(sides)], fill=(200, 206, 220, 255), outline=(60, 70, 90, 255))
            _centred(d, (0, h - 80, w, h - 24), 'SHIP %d' % n, _font(34), TEXT)
        frames.append(image)
    save('spr_ship_preview', frames)


def _excluded(save, slots):
    """A ship that cannot be chosen: dimmed, with a red cross over it."""
    image, d, w, h = _canvas(slots, 'spr_ship_sandbox_excluded')
    d.rounded_rectangle([12, 12, w - 13, h - 13], radius=28, fill=(10, 12, 20, 90))
    for line in (((56, 56), (w - 57, h - 57)), ((w - 57, 56), (56, h - 57))):
        d.line(line, fill=(220, 50, 50, 190), width=12)
    save('spr_ship_sandbox_excluded', [image])


# The leaderboard's table as the time-trial screen places the panel (at x 64):
# rows of 41 pixels from y 145, the place numbers ending at x 123 and the
# rules ending at x 849; right of it, from x 874 on, the player's place and
# the time to beat.
BOARD_ROWS = (145, 41, 24)
BOARD_TABLE = (40, 861)


def _leaderboard(save, slots):
    """The board's panel: a mid blue, on which both the white rows and the
    player's own dark-blue row read, with a lighter band behind every other
    row of the table. The bands keep to the table, so the place and the time
    to beat beside it stand on the plain panel, and they are as opaque as the
    panel: the scene behind never shows through."""
    image, d, w, h = _canvas(slots, 'spr_leaderboard_back')
    fill = (62, 104, 158, 235)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=32, fill=fill, outline=EDGE, width=6)
    # A tenth of the way to white.
    band = tuple(c + (255 - c) // 10 for c in fill[:3]) + (fill[3],)
    top, pitch, rows = BOARD_ROWS
    left, right = BOARD_TABLE
    for k in range(0, rows, 2):
        y = top + k * pitch
        d.rectangle([left, y - 2, right, y + 38], fill=band)
    save('spr_leaderboard_back', [image])


def _loading(save, slots):
    image, d, w, h = _canvas(slots, 'spr_loading', (8, 14, 28, 255))
    _centred(d, (0, 0, w, h), 'LOADING...', _font(120), TEXT)
    for k in range(3):
        x = w // 2 - 80 + k * 80
        d.ellipse([x - 16, h // 2 + 110, x + 16, h // 2 + 142], fill=EDGE)
    save('spr_loading', [image])


def _arrows(save, slots):
    for name, pointing in (('spr_testing_arrow_left', -1), ('spr_testing_arrow_right', 1)):
        image, d, w, h = _canvas(slots, name)
        d.ellipse([4, 4, w - 5, h - 5], fill=PANEL, outline=EDGE, width=5)
        cx, cy = w // 2, h // 2
        tip, back = cx + pointing * 30, cx - pointing * 22
        d.polygon([(tip, cy), (back, cy - 34), (back, cy + 34)], fill=TEXT)
        save(name, [image])


def modes(save, slots, root):
    _ship_previews(save, slots, root)
    _excluded(save, slots)
    _leaderboard(save, slots)
    _loading(save, slots)
    _arrows(save, slots)
