#!/usr/bin/python3
"""Draws the game's placeholder-quality art into gamedata/sprites/<name>/N.png
and its backgrounds into gamedata/backgrounds/<name>.png.

Sizes, origins and frame counts come from gamedata/assets.json; this script
only decides what the pixels look like. Run it again after changing a slot or
a drawing below, then commit the PNGs: the build never draws. The output is
the same on every run (no randomness, no clock).

Usage: tools/art/make_art.py [--check] [GAMEDATA_FOLDER]

--check writes nothing and fails naming every committed frame whose pixels
differ from what the drawings give (a level map changed without its preview
drawn again, a frame edited by hand).
"""
import json
import math
import os
import sys

from PIL import Image, ImageDraw
from art_tutorial import tutorial_and_overlays

import art_menus
from art_menus import menus
from art_objectives import objectives
import art_guns
import art_hulls
import art_plates

from art_hud import hud
from art_modes import modes
from art_touch import touch
from art_editor import editor
from art_previews import level_previews
from art_backgrounds import backgrounds

CHECK = '--check' in sys.argv[1:]
FOLDERS = [a for a in sys.argv[1:] if a != '--check']
ROOT = FOLDERS[0] if FOLDERS else os.path.join(os.path.dirname(__file__), '..', '..', 'gamedata')
TABLE = json.load(open(os.path.join(ROOT, 'assets.json')))
SLOTS = {s['name']: s for s in TABLE['sprites']}
BACKGROUND_SLOTS = {s['name']: s for s in TABLE['backgrounds']}

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


STALE = []


def same_pixels(path, image):
    """Whether the file holds exactly the image's pixels (the PNG's own bytes
    may differ with the image library's version)."""
    if not os.path.exists(path):
        return False
    with Image.open(path) as kept:
        return kept.size == image.size and kept.convert('RGBA').tobytes() == image.convert('RGBA').tobytes()


def save(name, frames):
    slot = SLOTS[name]
    assert len(frames) == slot['frames'], name
    folder = os.path.join(ROOT, 'sprites', name)
    if not CHECK:
        os.makedirs(folder, exist_ok=True)
    for i, image in enumerate(frames):
        assert image.size == (slot['width'], slot['height']), name
        path = os.path.join(folder, '%d.png' % i)
        if CHECK:
            if not same_pixels(path, image):
                STALE.append(os.path.relpath(path, ROOT))
            continue
        image.save(path, optimize=True)


def save_background(name, image):
    slot = BACKGROUND_SLOTS[name]
    assert image.size == (slot['width'], slot['height']), name
    folder = os.path.join(ROOT, 'backgrounds')
    path = os.path.join(folder, name + '.png')
    if CHECK:
        if not same_pixels(path, image):
            STALE.append(os.path.relpath(path, ROOT))
        return
    os.makedirs(folder, exist_ok=True)
    image.save(path, optimize=True)


def blank(name):
    s = SLOTS[name]
    return Image.new('RGBA', (s['width'], s['height']), CLEAR)


def inside(poly, x, y):
    """A point inside a convex polygon or on its edge: on the same side of
    every edge. Points on an edge count, as the physics shape covers them."""
    sides = set()
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i - 1], poly[i]
        cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
        if cross != 0:
            sides.add(cross > 0)
    return len(sides) < 2


def fill_exact(image, poly, colour):
    """Sets exactly the pixels whose centres lie in the convex polygon, so the
    packed mask (every pixel with alpha) is the polygon's shape."""
    px = image.load()
    w, h = image.size
    for y in range(h):
        for x in range(w):
            if inside(poly, x + 0.5, y + 0.5):
                px[x, y] = colour


# ---- walls and ships: drawn by art_plates and art_hulls --------------------


# ---- buttons, stars, previews ----------------------------------------------

SHADES = [(60, 60, 60, 200), (255, 255, 255, 220), (170, 170, 170, 210), (30, 50, 140, 230)]


def ring(name, rgb, radius=12, width=6):
    """A selection ring: a bright band with a soft glow inside it."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius, outline=rgb + (255,), width=width)
    d.rounded_rectangle([width, width, w - 1 - width, h - 1 - width], max(1, radius - width), outline=rgb + (110,),
                        width=width)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius, outline=(255, 250, 220, 255), width=1)
    return image


def buttons():
    """The buttons the menus' generator leaves: the small toggle of the
    testing room, the craft and editor buttons, the on/off switch (red and
    green glass: its caption, drawn by the game, fills it), the selection
    rings and the check marks; in the menus' glass-panel style."""
    for name, frames in (('spr_buton_small', 1), ('spr_button_ship', 1), ('spr_button_editor', 1)):
        s = SLOTS[name]
        size = (s['width'], s['height'])
        save(name, [art_menus.glass_panel(size, art_menus.NORMAL)][:frames])
    size = (SLOTS['spr_button_toggle']['width'], SLOTS['spr_button_toggle']['height'])
    off = art_menus.glass_panel(size, ((90, 40, 40, 225), (230, 120, 120, 255)))
    on = art_menus.glass_panel(size, ((40, 110, 50, 225), (130, 230, 140, 255)))
    save('spr_button_toggle', [off, on])
    for name in ('spr_button_selected', 'spr_button_ship_selected', 'spr_button_small_selected'):
        save(name, [ring(name, (255, 210, 40))])
    cross, tick = blank('spr_check'), blank('spr_check')
    for image, points, rgb in ((cross, None, (220, 40, 40)), (tick, [(6, 20), (16, 31), (34, 8)], (40, 200, 60))):
        d = ImageDraw.Draw(image)
        for colour, width in (((20, 20, 24, 255), 10), (rgb + (255,), 6)):
            if points:
                d.line(points, fill=colour, width=width, joint='curve')
            else:
                d.line([(6, 6), (33, 33)], fill=colour, width=width)
                d.line([(6, 33), (33, 6)], fill=colour, width=width)
    save('spr_check', [cross, tick])


def star_points(cx, cy, outer, inner):
    return [(cx + (outer if i % 2 == 0 else inner) * math.cos(math.radians(-90 + 36 * i)),
             cy + (outer if i % 2 == 0 else inner) * math.sin(math.radians(-90 + 36 * i))) for i in range(10)]


def stars():
    # frames 0 white, 1 bronze, 2 silver, 3 gold; 4 to 7 repeat them dimmer.
    tones = [(255, 255, 255), (205, 127, 50), (192, 192, 200), (255, 200, 30)]
    points = star_points(100, 100, 92, 38)
    fills, hollows = [], []
    for i in range(8):
        rgb = tones[i % 4]
        alpha = 255 if i < 4 else 150
        image = blank('spr_star_fill')
        ImageDraw.Draw(image).polygon(points, fill=rgb + (alpha,))
        fills.append(image)
        image = blank('spr_star_hollow')
        ImageDraw.Draw(image).polygon(points, outline=rgb + (alpha,), width=8)
        hollows.append(image)
    save('spr_star_fill', fills)
    save('spr_star_hollow', hollows)


def previews():
    """The rings around the ship previews: normal, hovered, pressed and
    selected (the previews themselves are art_modes')."""
    selected = []
    for i in range(SLOTS['spr_ship_preview_selected']['frames']):
        rgb = SHADES[i][:3] if i != 0 else (110, 170, 230)
        selected.append(ring('spr_ship_preview_selected', rgb, radius=28, width=10))
    save('spr_ship_preview_selected', selected)


def docking_frame(name, rgb, symbol):
    """A docking bay: a tinted floor, a dashed rim, heavy corner brackets the
    ship lines up with, and a symbol in the middle that tells the state."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, w - 1, h - 1], fill=rgb + (45,))
    dash = max(8, w // 15)
    for t in range(dash, w - dash, 2 * dash):
        d.line([(t, 2), (min(t + dash, w - dash), 2)], fill=rgb + (200,), width=3)
        d.line([(t, h - 3), (min(t + dash, w - dash), h - 3)], fill=rgb + (200,), width=3)
    for t in range(dash, h - dash, 2 * dash):
        d.line([(2, t), (2, min(t + dash, h - dash))], fill=rgb + (200,), width=3)
        d.line([(w - 3, t), (w - 3, min(t + dash, h - dash))], fill=rgb + (200,), width=3)
    arm = w // 5
    for cx, cy, sx, sy in ((0, 0, 1, 1), (w - 1, 0, -1, 1), (0, h - 1, 1, -1), (w - 1, h - 1, -1, -1)):
        d.line([(cx, cy + sy * 3), (cx + sx * arm, cy + sy * 3)], fill=rgb + (255,), width=7)
        d.line([(cx + sx * 3, cy), (cx + sx * 3, cy + sy * arm)], fill=rgb + (255,), width=7)
    symbol(d, w / 2, h / 2, w / 150.0, rgb)
    return image


def flag(d, cx, cy, k, rgb, chequered):
    d.line([(cx - 22 * k, cy - 30 * k), (cx - 22 * k, cy + 32 * k)], fill=(230, 230, 230, 255), width=max(2, int(4 * k)))
    x0, y0, cell = cx - 20 * k, cy - 30 * k, 10 * k
    for row in range(4):
        for col in range(4):
            box = [x0 + col * cell, y0 + row * cell, x0 + (col + 1) * cell - 1, y0 + (row + 1) * cell - 1]
            if chequered:
                d.rectangle(box, fill=(240, 240, 240, 255) if (row + col) % 2 == 0 else (20, 20, 20, 255))
            else:
                d.rectangle(box, fill=rgb + (255,))


def chequered_flag(d, cx, cy, k, rgb):
    flag(d, cx, cy, k, rgb, True)


def pennant(d, cx, cy, k, rgb):
    d.line([(cx - 18 * k, cy - 30 * k), (cx - 18 * k, cy + 32 * k)], fill=(230, 230, 230, 255), width=max(2, int(4 * k)))
    d.polygon([(cx - 16 * k, cy - 30 * k), (cx + 26 * k, cy - 17 * k), (cx - 16 * k, cy - 4 * k)], outline=rgb + (255,),
              width=max(2, int(3 * k)))


def pennant_filled(d, cx, cy, k, rgb):
    d.line([(cx - 18 * k, cy - 30 * k), (cx - 18 * k, cy + 32 * k)], fill=(230, 230, 230, 255), width=max(2, int(4 * k)))
    d.polygon([(cx - 16 * k, cy - 30 * k), (cx + 26 * k, cy - 17 * k), (cx - 16 * k, cy - 4 * k)], fill=rgb + (255,))


def tick(d, cx, cy, k, rgb):
    d.line([(cx - 26 * k, cy), (cx - 8 * k, cy + 20 * k), (cx + 28 * k, cy - 24 * k)], fill=rgb + (255,),
           width=max(3, int(9 * k)), joint='curve')


def padlock(d, cx, cy, k, rgb):
    d.arc([cx - 16 * k, cy - 32 * k, cx + 16 * k, cy + 4 * k], 180, 360, fill=rgb + (255,), width=max(2, int(6 * k)))
    d.line([(cx - 13 * k, cy - 14 * k), (cx - 13 * k, cy - 2 * k)], fill=rgb + (255,), width=max(2, int(6 * k)))
    d.line([(cx + 13 * k, cy - 14 * k), (cx + 13 * k, cy - 2 * k)], fill=rgb + (255,), width=max(2, int(6 * k)))
    d.rectangle([cx - 24 * k, cy - 4 * k, cx + 24 * k, cy + 30 * k], fill=rgb + (255,))
    d.ellipse([cx - 5 * k, cy + 6 * k, cx + 5 * k, cy + 16 * k], fill=(30, 30, 30, 255))


def nothing(d, cx, cy, k, rgb):
    pass


def areas():
    """Finish areas: 0 open (green, chequered flag), 1 finished (blue, tick),
    2 locked (red, padlock), 3 unused. Checkpoints: 0 waiting (amber pennant),
    1 reached (green, filled pennant), 2 and 3 unused."""
    green, blue, red, grey, amber = (40, 200, 80), (60, 140, 255), (220, 60, 60), (90, 90, 90), (230, 190, 40)
    for name in ('spr_finish_area', 'spr_finish_area2'):
        save(name, [docking_frame(name, green, chequered_flag), docking_frame(name, blue, tick),
                    docking_frame(name, red, padlock), docking_frame(name, grey, nothing)])
    for name in ('spr_checkpoint', 'spr_checkpoint2'):
        save(name, [docking_frame(name, amber, pennant), docking_frame(name, green, pennant_filled),
                    docking_frame(name, grey, nothing), docking_frame(name, grey, nothing)])


def pieces():
    """The ball, the tractor and the energizer; the objectives (targets,
    batteries, the crate and the beam) are art_objectives'."""
    ball = blank('spr_ball')
    d = ImageDraw.Draw(ball)
    d.ellipse([1, 1, 30, 30], fill=(230, 160, 40, 255), outline=(120, 80, 20, 255), width=2)
    d.arc([5, 5, 26, 26], 200, 290, fill=(255, 220, 140, 255), width=3)
    d.line([(4, 16), (27, 16)], fill=(170, 110, 30, 255), width=2)
    save('spr_ball', [ball])
    # The tractor: an emitter dish on a housing, its lens lit blue.
    tractor = blank('spr_tractor')
    d = ImageDraw.Draw(tractor)
    d.rounded_rectangle([14, 6, 49, 25], 5, fill=(120, 128, 142, 255), outline=(44, 48, 58, 255), width=2)
    d.line([(17, 9), (46, 9)], fill=(170, 178, 192, 255), width=2)
    d.ellipse([23, 8, 40, 24], fill=(40, 90, 140, 255), outline=(30, 50, 80, 255), width=2)
    d.ellipse([28, 12, 35, 19], fill=(150, 220, 255, 255))
    save('spr_tractor', [tractor])
    # The energizer: a coil around a glowing core; the frames pulse.
    frames = []
    for k in range(3):
        image = blank('spr_energizer')
        d = ImageDraw.Draw(image)
        d.ellipse([18 - k, 2 - k, 46 + k, 30 + k], fill=(250, 240, 90, 60 + 30 * k))
        d.ellipse([21, 5, 43, 27], fill=(70, 74, 86, 255), outline=(30, 32, 40, 255), width=2)
        for a in range(0, 360, 45):
            x, y = 32 + 9 * math.cos(math.radians(a + 15 * k)), 16 + 9 * math.sin(math.radians(a + 15 * k))
            d.ellipse([x - 2, y - 2, x + 2, y + 2], fill=(220, 150, 60, 255))
        d.ellipse([27, 11, 37, 21], fill=(255, 250, 170, 255), outline=(250, 220, 60, 255), width=2)
        frames.append(image)
    save('spr_energizer', frames)


# ---- moving blocks, barriers, asteroids and laser mounts -----------------
# Every one of these is its own collision mask, so each fills its whole box
# (or, for the asteroids, exactly their physics polygon).

HAZARD, HAZARD_DARK = (230, 180, 40, 255), (40, 36, 30, 255)


def hazard_frame(d, w, h, band):
    """A yellow and black striped frame `band` pixels wide."""
    d.rectangle([0, 0, w - 1, h - 1], fill=HAZARD)
    for k in range(-h, w + h, 2 * band):
        d.polygon([(k, 0), (k + band, 0), (k + band - h, h), (k - h, h)], fill=HAZARD_DARK)


def arrow(d, cx, cy, length, vertical, colour):
    """A double-headed arrow along the block's axis of travel."""
    half, head = length / 2, length / 5
    if vertical:
        d.line([(cx, cy - half + head), (cx, cy + half - head)], fill=colour, width=max(3, int(head / 2)))
        d.polygon([(cx, cy - half), (cx - head, cy - half + head), (cx + head, cy - half + head)], fill=colour)
        d.polygon([(cx, cy + half), (cx - head, cy + half - head), (cx + head, cy + half - head)], fill=colour)
    else:
        d.line([(cx - half + head, cy), (cx + half - head, cy)], fill=colour, width=max(3, int(head / 2)))
        d.polygon([(cx - half, cy), (cx - half + head, cy - head), (cx - half + head, cy + head)], fill=colour)
        d.polygon([(cx + half, cy), (cx + half - head, cy - head), (cx + half - head, cy + head)], fill=colour)


def moving_block(name, vertical, band):
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    hazard_frame(d, w, h, band)
    inset = band
    d.rectangle([inset, inset, w - 1 - inset, h - 1 - inset], fill=(120, 126, 138, 255), outline=(70, 74, 84, 255),
                width=2)
    for x, y in ((inset + 6, inset + 6), (w - inset - 9, inset + 6), (inset + 6, h - inset - 9),
                 (w - inset - 9, h - inset - 9)):
        d.rectangle([x, y, x + 3, y + 3], fill=(70, 74, 84, 255))
    if vertical is not None:
        arrow(d, w / 2, h / 2, min(w, h) - 2 * inset - 24, vertical, (40, 44, 52, 255))
    save(name, [image])


def barrier(name, fill, line):
    """A field barrier: a tinted pane with a diagonal mesh (drawn see-through
    by its object until something comes near)."""
    image = Image.new('RGBA', (SLOTS[name]['width'], SLOTS[name]['height']), fill)
    d = ImageDraw.Draw(image)
    w, h = image.size
    for k in range(-h, w, 16):
        d.line([(k, 0), (k + h, h)], fill=line, width=1)
        d.line([(k + h, 0), (k, h)], fill=line, width=1)
    d.rectangle([0, 0, w - 1, h - 1], outline=line, width=3)
    save(name, [image])


def asteroid(name, poly):
    slot = SLOTS[name]
    ox, oy = slot['xorigin'], slot['yorigin']
    shape = [(x + ox, y + oy) for x, y in poly]
    image = blank(name)
    fill_exact(image, shape, (118, 104, 92, 255))
    # Shading and craters, kept inside the shape so the mask stays the polygon.
    shade = Image.new('RGBA', image.size, CLEAR)
    d = ImageDraw.Draw(shade)
    scale = slot['width'] / 128
    for cx, cy, r in ((-18, -14, 13), (20, 10, 10), (-8, 26, 7), (28, -22, 6), (-30, 12, 5)):
        x, y, r = ox + cx * scale, oy + cy * scale, r * scale
        d.ellipse([x - r, y - r, x + r, y + r], fill=(84, 74, 66, 255), outline=(150, 136, 122, 255), width=2)
    d.polygon(shape, outline=(66, 58, 52, 255))
    px, sp = image.load(), shade.load()
    for y in range(image.height):
        for x in range(image.width):
            if px[x, y][3] and sp[x, y][3]:
                px[x, y] = sp[x, y]
    save(name, [image])


def level_pieces():
    moving_block('spr_block', False, 12)
    moving_block('spr_block_vert', True, 12)
    moving_block('spr_block_small', None, 6)
    moving_block('spr_pole', True, 6)
    moving_block('spr_pole2', False, 6)
    barrier('spr_player_block', (60, 130, 230, 255), (170, 210, 255, 255))
    barrier('spr_asteroid_block', (200, 110, 40, 255), (255, 190, 120, 255))
    asteroid('spr_asteroid', [(-44, -35), (-7, -53), (50, -29), (55, 17), (26, 45), (-25, 54), (-56, 8)])
    asteroid('spr_asteroid_large', [(-42, -100), (72, -93), (105.5, 1), (89, 83), (-12.5, 100), (-100.5, 42.5),
                                    (-101, 37.5), (-90, -65)])
    mount = blank('spr_laser_mount')
    d = ImageDraw.Draw(mount)
    d.ellipse([1, 1, 30, 30], fill=(70, 72, 82, 255), outline=(30, 30, 36, 255), width=2)
    d.ellipse([8, 8, 23, 23], fill=(150, 20, 20, 255), outline=(240, 80, 80, 255), width=2)
    d.ellipse([13, 13, 18, 18], fill=(255, 200, 200, 255))
    save('spr_laser_mount', [mount])


art_plates.walls(save, blank, SLOTS, fill_exact)
pieces()
objectives(SLOTS, blank, save)
level_pieces()
art_hulls.ships(save, blank, SLOTS)
buttons()
stars()
previews()
areas()
menus(save, SLOTS)
art_guns.draw(save, blank)
tutorial_and_overlays(save, blank)
hud(save, blank)
modes(save, SLOTS, ROOT)
touch(save, blank)
editor(save, blank)
level_previews(save, SLOTS, ROOT)
backgrounds(save_background, BACKGROUND_SLOTS)

if CHECK:
    for path in STALE:
        print('%s: not what tools/art/make_art.py draws; run it again' % path)
    sys.exit(1 if STALE else 0)
