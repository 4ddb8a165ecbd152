"""The level pictures of the level screens: each frame is a map of the level it
stands for, drawn from the room the game loads for it (its walls, slopes and
solid pieces from their collision shapes, the start, checkpoints, targets and
the finish), so a player sees the course before flying it.

Frame n of spr_level_preview_<zone> is level n of that zone; the level's room
comes from the zone's level table in src/game/Script_LevelData.cpp (the first
number of each row is the room's index in assets.json). Frame 0 is the level
screen's translucent overlay.
"""
import json
import math
import os
import re

from PIL import Image, ImageDraw

PLATE = (16, 22, 34, 255)
EDGE = (110, 170, 230, 255)
WALL = (92, 108, 136, 255)
START = (90, 220, 120, 255)
FINISH = (250, 210, 70, 255)
CHECK = (80, 200, 230, 255)
TARGET = (235, 80, 70, 255)
BATTERY = (240, 170, 60, 255)
MOVER = (200, 120, 220, 255)
OVERLAY = (128, 128, 128, 60)

# The zone level tables, by the name the level-table source gives them.
TABLES = {0: 'kTraining', 1: 'kBeginner', 2: 'kIntermediate', 3: 'kAdvanced'}


def _table_rooms(source, table):
    """The room index of each row of one level table, in row order."""
    match = re.search(r'constexpr LevelRow %s\[\] = \{(.*?)\n\};' % table, source, re.S)
    assert match, table
    return [int(n) for n in re.findall(r'^\s*\{(\d+),', match.group(1), re.M)]


def _objects(assets):
    """Each object's description, with physics and sprite taken from its
    nearest ancestor that has them."""
    by_name = {o['name']: o for o in assets['objects']}

    def inherited(name, key):
        seen = set()
        while name and name not in seen:
            seen.add(name)
            o = by_name.get(name)
            if o is None:
                return None
            if key in o:
                return o[key]
            name = o.get('parent')
        return None

    def ancestors(name):
        out = []
        while name and name not in out:
            out.append(name)
            name = by_name.get(name, {}).get('parent')
        return out

    return {n: {'physics': inherited(n, 'physics'), 'ancestors': ancestors(n)} for n in by_name}


def _shape(instance, physics):
    """The instance's collision polygon in room pixels."""
    angle = math.radians(-instance.get('angle', 0))
    sx, sy = instance.get('xscale', 1), instance.get('yscale', 1)
    c, s = math.cos(angle), math.sin(angle)
    out = []
    for px, py in physics['points']:
        px, py = px * sx, py * sy
        out.append((instance['x'] + px * c - py * s, instance['y'] + px * s + py * c))
    return out


def _kind(name, objects):
    """What a picture marks an instance as, or None to leave it out."""
    chain = objects.get(name, {}).get('ancestors', [name])
    if 'obj_create_ship' in chain:
        return 'start'
    if 'obj_physics_sensor' in chain:
        return 'finish'
    if 'obj_checkpoint' in chain:
        return 'check'
    if any(a.startswith('obj_target') for a in chain):
        return 'target'
    if any(a.startswith('obj_battery') for a in chain):
        return 'battery'
    physics = objects.get(name, {}).get('physics')
    if physics and not physics.get('sensor') and physics.get('points') and physics.get('shape') in (1, 2):
        return 'mover' if physics.get('density', 0) > 0 else 'wall'
    return None


def _marker(d, kind, x, y, r):
    if kind == 'start':
        d.polygon([(x, y - r * 1.3), (x - r, y + r), (x + r, y + r)], fill=START, outline=(20, 60, 30, 255))
    elif kind == 'finish':
        k = r / 2
        for i in range(4):
            for j in range(4):
                colour = FINISH if (i + j) % 2 == 0 else (40, 34, 12, 255)
                d.rectangle([x - 2 * k + i * k, y - 2 * k + j * k, x - k + i * k, y - k + j * k], fill=colour)
    elif kind == 'check':
        d.line([(x - r * 0.6, y + r), (x - r * 0.6, y - r)], fill=CHECK, width=max(2, int(r / 4)))
        d.polygon([(x - r * 0.6, y - r), (x + r, y - r * 0.5), (x - r * 0.6, y)], fill=CHECK)
    elif kind == 'target':
        d.ellipse([x - r * 0.7, y - r * 0.7, x + r * 0.7, y + r * 0.7], outline=TARGET, width=max(2, int(r / 4)))
        d.ellipse([x - r * 0.25, y - r * 0.25, x + r * 0.25, y + r * 0.25], fill=TARGET)
    elif kind == 'battery':
        d.rectangle([x - r * 0.5, y - r * 0.8, x + r * 0.5, y + r * 0.8], fill=BATTERY, outline=(60, 40, 10, 255))


def level_picture(room, objects, w, h):
    """A map of one room fitted into a w x h picture."""
    image = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    border = max(4, w // 96)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=w // 24, fill=PLATE, outline=EDGE, width=border)
    margin = w // 16
    scale = min((w - 2 * margin) / room['width'], (h - 2 * margin) / room['height'])
    ox = (w - room['width'] * scale) / 2
    oy = (h - room['height'] * scale) / 2

    def at(px, py):
        return ox + px * scale, oy + py * scale

    d.rectangle([*at(0, 0), *at(room['width'], room['height'])], fill=(8, 10, 16, 255))
    marks = []
    for instance in room['instances']:
        kind = _kind(instance['object'], objects)
        if kind in ('wall', 'mover'):
            polygon = [at(x, y) for x, y in _shape(instance, objects[instance['object']]['physics'])]
            d.polygon(polygon, fill=WALL if kind == 'wall' else MOVER)
        elif kind is not None:
            marks.append((kind, *at(instance['x'], instance['y'])))
    radius = max(8, w / 40)
    for kind, x, y in marks:
        _marker(d, kind, x, y, radius)
    return image


def _room(root, name):
    return json.load(open(os.path.join(root, 'rooms', name + '.json')))


def level_previews(save, slots, root):
    assets = json.load(open(os.path.join(root, 'assets.json')))
    rooms = [r['name'] for r in assets['rooms']]
    objects = _objects(assets)
    source = open(os.path.join(root, '..', 'src', 'game', 'Script_LevelData.cpp')).read()
    for zone, table in TABLES.items():
        name = 'spr_level_preview_%d' % zone
        slot = slots[name]
        w, h = slot['width'], slot['height']
        table_rooms = _table_rooms(source, table)
        frames = [Image.new('RGBA', (w, h), OVERLAY)]
        for level in range(1, slot['frames']):
            frames.append(level_picture(_room(root, rooms[table_rooms[level - 1]]), objects, w, h))
        save(name, frames)
    # The training screen's picture: the first training level under the overlay.
    slot = slots['spr_level_preview_training']
    w, h = slot['width'], slot['height']
    first = _room(root, rooms[_table_rooms(source, TABLES[0])[0]])
    save('spr_level_preview_training', [Image.new('RGBA', (w, h), OVERLAY), level_picture(first, objects, w, h)])
