#!/usr/bin/python3
"""Lays every sprite that the art tools draw onto one contact sheet, so a
reviewer sees the whole family at a glance: frame 0 large in its cell, the
other frames small beneath it, each sprite's name and size under that.

Reads gamedata/assets.json and gamedata/sprites/; placeholders (the 1x1 slots)
and sprites without PNGs are left out. The output is the same on every run.

Usage: tools/art/make_contact_sheet.py [GAMEDATA_FOLDER [OUTPUT_PNG]]
"""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'gamedata')
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, 'contact_sheet.png')
FONT = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 12)

CELL, BIG, SMALL, COLUMNS = 200, 150, 30, 12
BACK, TILE, INK = (34, 38, 46, 255), (48, 54, 64, 255), (220, 226, 236, 255)


def fitted(image, box):
    """The image scaled down (never up past 2x) to fit a box x box square."""
    scale = min(box / image.width, box / image.height, 2.0)
    size = (max(1, round(image.width * scale)), max(1, round(image.height * scale)))
    return image.resize(size, Image.LANCZOS if scale < 1 else Image.NEAREST)


def checker(size):
    """A dark chequer, so that see-through sprites and black pixels both show."""
    tile = Image.new('RGBA', size, BACK)
    d = ImageDraw.Draw(tile)
    for y in range(0, size[1], 10):
        for x in range(0, size[0], 10):
            if (x // 10 + y // 10) % 2:
                d.rectangle([x, y, x + 9, y + 9], fill=TILE)
    return tile


def cell(slot):
    folder = os.path.join(ROOT, 'sprites', slot['name'])
    frames = [Image.open(os.path.join(folder, '%d.png' % i)).convert('RGBA') for i in range(slot['frames'])]
    image = Image.new('RGBA', (CELL, CELL + 40), BACK)
    big = fitted(frames[0], BIG)
    image.alpha_composite(checker(big.size), ((CELL - big.width) // 2, (BIG - big.height) // 2 + 4))
    image.alpha_composite(big, ((CELL - big.width) // 2, (BIG - big.height) // 2 + 4))
    rest = frames[1:7]
    for i, frame in enumerate(rest):
        small = fitted(frame, SMALL)
        x = (CELL - len(rest) * (SMALL + 2)) // 2 + i * (SMALL + 2)
        image.alpha_composite(checker(small.size), (x, BIG + 10))
        image.alpha_composite(small, (x, BIG + 10))
    d = ImageDraw.Draw(image)
    name = slot['name'] if len(slot['name']) <= 28 else slot['name'][:27] + '~'
    d.text((4, BIG + 44), name, font=FONT, fill=INK)
    d.text((4, BIG + 58), '%dx%d, %d frame%s' % (slot['width'], slot['height'], slot['frames'],
                                                  '' if slot['frames'] == 1 else 's'), font=FONT, fill=INK)
    return image


def main():
    table = json.load(open(os.path.join(ROOT, 'assets.json')))
    slots = [s for s in table['sprites'] if not s.get('placeholder') and s['width'] * s['height'] > 1 and
             os.path.exists(os.path.join(ROOT, 'sprites', s['name'], '0.png'))]
    slots.sort(key=lambda s: s['name'].lower())
    rows = (len(slots) + COLUMNS - 1) // COLUMNS
    sheet = Image.new('RGBA', (COLUMNS * CELL, rows * (CELL + 40)), BACK)
    for i, slot in enumerate(slots):
        sheet.alpha_composite(cell(slot), ((i % COLUMNS) * CELL, (i // COLUMNS) * (CELL + 40)))
    sheet.convert('RGB').save(OUT, optimize=True)


main()
