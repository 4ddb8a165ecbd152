#!/usr/bin/python3
"""Draws the game's placeholder-quality art into gamedata/sprites/<name>/N.png.

Sizes, origins and frame counts come from gamedata/assets.json; this script
only decides what the pixels look like. Run it again after changing a slot or
a drawing below, then commit the PNGs: the build never draws. The output is
the same on every run (no randomness, no clock).

Usage: tools/art/make_art.py [GAMEDATA_FOLDER]
"""
import json
import math
import os
import sys

from PIL import Image, ImageDraw
from art_tutorial import tutorial_and_overlays

from art_menus import menus
from art_objectives import objectives
import art_guns

from art_hud import hud
from art_modes import modes
from art_touch import touch
from art_editor import editor
from art_previews import level_previews

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'gamedata')
TABLE = json.load(open(os.path.join(ROOT, 'assets.json')))
SLOTS = {s['name']: s for s in TABLE['sprites']}

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def save(name, frames):
    slot = SLOTS[name]
    assert len(frames) == slot['frames'], name
    folder = os.path.join(ROOT, 'sprites', name)
    os.makedirs(folder, exist_ok=True)
    for i, image in enumerate(frames):
        assert image.size == (slot['width'], slot['height']), name
        image.save(os.path.join(folder, '%d.png' % i), optimize=True)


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


# ---- walls and the room-anchored texture ---------------------------------

def wall_texture(size, base, line):
    """Steel plates: a base tone with a plate grid and rivets every 64 px."""
    image = Image.new('RGBA', (size, size), base)
    d = ImageDraw.Draw(image)
    for i in range(0, size, 64):
        d.line([(i, 0), (i, size - 1)], fill=line)
        d.line([(0, i), (size - 1, i)], fill=line)
    for y in range(8, size, 64):
        for x in range(8, size, 64):
            d.rectangle([x, y, x + 2, y + 2], fill=line)
    return image


def walls():
    save('Back_spr', [wall_texture(512, (86, 92, 104, 255), (62, 66, 76, 255))])
    save('Side_spr', [wall_texture(512, (54, 58, 66, 255), (36, 38, 44, 255))])
    for size in (512, 256, 128, 64, 32):
        image = Image.new('RGBA', (size, size), (96, 102, 114, 255))
        ImageDraw.Draw(image).rectangle([0, 0, size - 1, size - 1], outline=(140, 146, 160, 255), width=2)
        save('spr_wall%d' % size, [image])
    slopes = {'spr_wall_45_1': [(0, 0), (128, 0), (128, 128)], 'spr_wall_45_2': [(0, 128), (128, 0), (128, 128)],
              'spr_wall_45_3': [(0, 128), (0, 0), (128, 128)], 'spr_wall_45_4': [(0, 128), (0, 0), (128, 0)],
              'spr_30_1': [(0, 0), (256, 0), (256, 128)], 'spr_30_2': [(128, 256), (256, 0), (256, 256)],
              'spr_30_3': [(0, 256), (0, 128), (256, 256)], 'spr_30_4': [(0, 256), (0, 0), (128, 0)],
              'spr_30_5': [(0, 128), (0, 0), (256, 0)], 'spr_30_6': [(256, 256), (128, 0), (256, 0)],
              'spr_30_7': [(256, 256), (0, 256), (256, 128)], 'spr_30_8': [(128, 256), (0, 256), (0, 0)]}
    for name, poly in slopes.items():
        image = blank(name)
        fill_exact(image, poly, (96, 102, 114, 255))
        save(name, [image])
    for name in ('spr_laserwall_bottom', 'spr_laserwall_top', 'spr_laserwall_left', 'spr_laserwall_right',
                 'spr_laserwall_corner'):
        image = Image.new('RGBA', (SLOTS[name]['width'], SLOTS[name]['height']), (70, 40, 48, 255))
        d = ImageDraw.Draw(image)
        d.rectangle([0, 0, image.width - 1, image.height - 1], outline=(220, 60, 60, 255), width=3)
        save(name, [image])


# ---- ships: hulls and flames ---------------------------------------------

# Hull outlines relative to the origin, from the models' physics shapes.
SQUARE = [(-32, -32), (32, -32), (32, 32), (-32, 32)]
HULLS = {
    'spr_ship1': SQUARE, 'spr_ship2': SQUARE, 'spr_ship3': SQUARE, 'spr_ship4': SQUARE,
    'spr_ship5': [(-33, 29), (0, -28), (33, 29)],
    'spr_ship6': [(-32, -32), (12, -32), (32, -12), (32, 32), (-32, 32)],
    'spr_ship7': [(32, -32), (32, 16), (16, 32), (-32, 32), (-32, -16), (-16, -32)],
    'spr_ship8': [(-32, -32), (32, -32), (32, 6), (0, 37), (-32, 6)],
    'spr_ship12': [(-32, -32), (16, -32), (32, -16), (32, 0), (16, 32), (-16, 32), (-32, 16)],
    'spr_ship13': [(-29.5, 0), (29, -33), (29, 33.5)],
    'spr_ship15': SQUARE,
    'spr_ship16': [(-48, -8), (48, -8), (48, 8), (-48, 8)],
    'spr_ship21': [(-32, -32), (11, -32), (32, -11), (32, 32), (-32, 32)],
}

# Flames per frame: (nozzle x, nozzle y, direction in degrees; 0 right,
# 90 down), relative to the origin. Frame 1 is the first flame frame.
R, D, L, U = 0, 90, 180, 270
FLAMES = {
    'spr_ship1': [[(32, 0, R)], [(-32, 0, L)]],
    'spr_ship2': [[(0, 32, D)]],
    'spr_ship3': [[(0, 32, D)], [(0, -32, U)], [(-32, 0, L)], [(32, 0, R)]],
    'spr_ship4': [[(32, 0, R)], [(0, 32, D)], [(-32, 0, L)]],
    'spr_ship5': [[(0, 29, D)], [(-17, 0, 225)], [(17, 0, 315)]],
    'spr_ship6': [[(22, -22, 315)], [(0, 32, D)], [(-32, 0, L)], [(0, -32, U)]],
    'spr_ship7': [[(-32, 8, L)], [(24, 24, 45)], [(32, -8, R)], [(-24, -24, 225)]],
    'spr_ship8': [[(0, -32, U)], [(-32, -12, L)], [(-16, 22, 135)], [(16, 22, 45)]],
    'spr_ship12': [[(-32, -8, L)], [(24, -24, 315)], [(24, 16, 45)], [(-24, 24, 135)]],
    'spr_ship13': [[(0, 18, 120)], [(29, 0, R)]],
    'spr_ship15': [[(-32, -20, L), (32, 20, R)], [(0, 32, D)], [(0, -32, U)], [(32, -20, R), (-32, 20, L)]],
    'spr_ship16': [[(-40, 8, D)], [(0, -8, U)], [(40, 8, D)]],
    'spr_ship21': [[(-32, -20, L), (32, 20, R)], [(-32, 20, L)], [(22, -22, 315)]],
}


def flame(d, ox, oy, x, y, angle, length=26, half=8):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    bx, by = ox + x + ux, oy + y + uy
    tip = (bx + ux * length, by + uy * length)
    d.polygon([(bx + px * half, by + py * half), tip, (bx - px * half, by - py * half)], fill=(255, 150, 40, 255))
    inner = (bx + ux * length * 0.55, by + uy * length * 0.55)
    d.polygon([(bx + px * half * 0.5, by + py * half * 0.5), inner, (bx - px * half * 0.5, by - py * half * 0.5)],
              fill=(255, 240, 160, 255))


def ships():
    for name, hull in HULLS.items():
        slot = SLOTS[name]
        ox, oy = slot['xorigin'], slot['yorigin']
        frames = [blank(name)]
        d = ImageDraw.Draw(frames[0])
        d.polygon([(ox + x, oy + y) for x, y in hull], fill=(200, 206, 220, 255), outline=(60, 70, 90, 255))
        d.ellipse([ox - 8, oy - 8, ox + 8, oy + 8], fill=(70, 150, 220, 255))
        for nozzles in FLAMES[name]:
            image = blank(name)
            for x, y, angle in nozzles:
                flame(ImageDraw.Draw(image), ox, oy, x, y, angle)
            frames.append(image)
        save(name, frames)
    for name in ('spr_ship1_s', 'spr_ship6_s', 'spr_ship13_s', 'spr_ship_sand3', 'spr_ship_sand4', 'spr_ship_sand5',
                 'spr_ship_sand6'):
        image = blank(name)
        ImageDraw.Draw(image).rectangle([8, 8, 55, 55], outline=(120, 130, 150, 160), width=2)
        save(name, [image])


# ---- buttons, stars, previews ----------------------------------------------

SHADES = [(60, 60, 60, 200), (255, 255, 255, 220), (170, 170, 170, 210), (30, 50, 140, 230)]


def panels(name, count=None, radius=12):
    slot = SLOTS[name]
    frames = []
    for i in range(count or slot['frames']):
        image = blank(name)
        ImageDraw.Draw(image).rounded_rectangle([0, 0, image.width - 1, image.height - 1], radius=radius,
                                                fill=SHADES[i % len(SHADES)], outline=(20, 20, 20, 255), width=3)
        frames.append(image)
    save(name, frames)


def buttons():
    for name in ('spr_button', 'spr_button_zone', 'spr_button_back', 'spr_button_mode', 'spr_start_play',
                 'spr_start_sandbox', 'spr_start_options', 'spr_quit', 'spr_level_select', 'spr_buton_small',
                 'spr_button_ship', 'spr_button_editor'):
        panels(name)
    off, on = blank('spr_button_toggle'), blank('spr_button_toggle')
    ImageDraw.Draw(off).rounded_rectangle([0, 0, 511, 127], 12, fill=(90, 40, 40, 220), outline=(20, 20, 20, 255), width=3)
    ImageDraw.Draw(on).rounded_rectangle([0, 0, 511, 127], 12, fill=(40, 110, 50, 220), outline=(20, 20, 20, 255), width=3)
    save('spr_button_toggle', [off, on])
    for name in ('spr_button_selected', 'spr_button_ship_selected', 'spr_button_small_selected'):
        image = blank(name)
        ImageDraw.Draw(image).rounded_rectangle([0, 0, image.width - 1, image.height - 1], 12,
                                                outline=(255, 210, 40, 255), width=6)
        save(name, [image])
    cross, tick = blank('spr_check'), blank('spr_check')
    ImageDraw.Draw(cross).line([(6, 6), (33, 33)], fill=(220, 40, 40, 255), width=6)
    ImageDraw.Draw(cross).line([(6, 33), (33, 6)], fill=(220, 40, 40, 255), width=6)
    ImageDraw.Draw(tick).line([(6, 20), (16, 31), (34, 8)], fill=(40, 200, 60, 255), width=6)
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
    frames = [Image.new('RGBA', (320, 320), (30, 34, 44, 255))]
    for n in range(1, SLOTS['spr_ship_preview']['frames']):
        image = Image.new('RGBA', (320, 320), CLEAR)
        d = ImageDraw.Draw(image)
        sides = 3 + n % 5
        d.polygon([(160 + 90 * math.cos(2 * math.pi * k / sides), 160 + 90 * math.sin(2 * math.pi * k / sides))
                   for k in range(sides)], fill=(200, 206, 220, 255), outline=(60, 70, 90, 255))
        frames.append(image)
    save('spr_ship_preview', frames)
    selected = []
    for i in range(SLOTS['spr_ship_preview_selected']['frames']):
        image = Image.new('RGBA', (320, 320), CLEAR)
        ImageDraw.Draw(image).rectangle([0, 0, 319, 319], outline=SHADES[i][:3] + (255,), width=10)
        selected.append(image)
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


def solid(name, fill, outline, frames=1):
    image = blank(name)
    ImageDraw.Draw(image).rectangle([0, 0, image.width - 1, image.height - 1], fill=fill, outline=outline, width=3)
    save(name, [image] * frames)


def pieces():
    solid('spr_crate', (160, 110, 60, 255), (100, 60, 30, 255))
    # Targets: the bar where the sensor lies; frame 0 not hit (red), 1 hit (green).
    bars = {'spr_target': (3, 0, 125, 10), 'spr_target_2': (0, 3, 10, 125), 'spr_target_3': (54, 2, 63, 126),
            'spr_target_4': (2, 54, 126, 63)}
    for name, box in bars.items():
        frames = []
        for rgb in ((220, 50, 50), (50, 200, 70)):
            image = blank(name)
            ImageDraw.Draw(image).rectangle(box, fill=rgb + (255,))
            frames.append(image)
        save(name, frames)
    ball = blank('spr_ball')
    ImageDraw.Draw(ball).ellipse([1, 1, 30, 30], fill=(230, 160, 40, 255), outline=(120, 80, 20, 255), width=2)
    save('spr_ball', [ball])
    beam = blank('spr_beam')
    ImageDraw.Draw(beam).polygon([(65, 65), (87, 207), (40, 207)], fill=(120, 200, 255, 110))
    save('spr_beam', [beam])
    tractor = blank('spr_tractor')
    ImageDraw.Draw(tractor).rectangle([16, 8, 47, 23], fill=(80, 160, 220, 255), outline=(30, 70, 110, 255), width=2)
    save('spr_tractor', [tractor])
    # Battery: 0 its back, 1 its front; 2 and 3 unused.
    back, front = blank('spr_battery'), blank('spr_battery')
    ImageDraw.Draw(back).rectangle([14, 4, 47, 57], fill=(40, 40, 50, 255))
    ImageDraw.Draw(front).rectangle([14, 4, 47, 57], outline=(200, 200, 210, 255), width=3)
    ImageDraw.Draw(front).rectangle([26, 0, 35, 4], fill=(200, 200, 210, 255))
    save('spr_battery', [back, front, back, front])
    bar, full = blank('spr_battery_charge'), blank('spr_battery_charge')
    ImageDraw.Draw(bar).rectangle([18, 8, 44, 62], fill=(80, 220, 90, 255))
    ImageDraw.Draw(full).rectangle([18, 8, 44, 62], fill=(140, 255, 150, 255))
    save('spr_battery_charge', [bar, full])
    frames = []
    for k in range(3):
        image = blank('spr_energizer')
        ImageDraw.Draw(image).ellipse([20 - k, 4 - k, 44 + k, 28 + k], outline=(250, 240, 90, 255), width=3)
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


walls()
pieces()
objectives(SLOTS, blank, save)
level_pieces()
ships()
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
