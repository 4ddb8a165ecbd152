#!/usr/bin/python3
"""Draws the game's level rooms from ASCII maps.

Every tools/levels/maps/<room>.txt becomes gamedata/rooms/<room>.json, the
room file the packer reads. The documented instances of a room (those the
game's code knows by id, most with creation code) come from
tools/levels/placed.json and are added as they are.

    build_rooms.py            write every room a map describes
    build_rooms.py --check    write nothing; fail naming every room file that
                              differs from what its map makes
    build_rooms.py ROOM...    only these rooms

The map format is described in the project's LEVELS.md; in short:

    room: rm_1_5
    size: 6144 5120
    cell: 128
    view: 0 2864
    follow: none
    route: 6,28 40,28
    legend: t=obj_target+64+64 m=obj_laser_mount_top@90
    place: obj_pole 4896 3968 id=106078
    ---
    ####....

A level's view 0 follows the ship, kept inside the room (borders of one view
size each way, so that it stays centred on the ship but at the room's sides);
`follow: none` leaves the view where the game's code puts it.

`#` wall, `.` or space empty, `S` start, `F` finish, `C` checkpoint, `7 9 1 3`
45-degree slopes named by their solid corner as on a keypad.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAPS = os.path.join(HERE, "maps")
PLACED = os.path.join(HERE, "placed.json")
ROOMS = os.path.join(ROOT, "gamedata", "rooms")

WALLS = [(512, "obj_wall512"), (256, "obj_wall256"), (128, "obj_wall128"),
         (64, "obj_wall64"), (32, "obj_wall32")]
FIXED = {"S": "obj_create_ship", "F": "obj_physics_sensor", "C": "obj_checkpoint",
         "7": "obj_45_4", "9": "obj_45_1", "1": "obj_45_3", "3": "obj_45_2"}
EMPTY = ". "
DEFAULT_COLOUR = 657930
VIEW_SIZE = (2560, 1440)
# What a level's view follows unless its map says otherwise: the ship (every
# ship object is a child of obj_ship), with one view size as the borders.
FOLLOW = ("obj_ship", VIEW_SIZE[0], VIEW_SIZE[1])
LEGEND_ITEM = re.compile(r"^([A-Za-z0-9_]+)(?:([+-]-?\d+)([+-]-?\d+))?(?:@(-?\d+(?:\.\d+)?))?$")


class MapError(Exception):
    pass


def offset(text):
    """'+64' -> 64, '-64' -> -64, '+-64' -> -64."""
    if text.startswith("+"):
        text = text[1:]
    return int(text)


class Map:
    """One parsed map: its header and its grid of cells."""

    def __init__(self, path):
        self.path = path
        self.room = None
        self.size = None
        self.cell = None
        self.view = None
        self.follow = FOLLOW
        self.colour = DEFAULT_COLOUR
        self.route = []
        self.legend = {}
        self.place = []
        self.grid = []
        self.grid_line = 0
        self._read()

    def fail(self, line, reason):
        raise MapError("%s:%d: %s" % (self.path, line, reason))

    def _read(self):
        with open(self.path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        body = None
        for number, raw in enumerate(lines, 1):
            if body is not None:
                body.append((number, raw.rstrip("\r")))
                continue
            line = raw.split("#", 1)[0].strip() if not raw.startswith("---") else raw.strip()
            if not line:
                continue
            if line.startswith("---"):
                body = []
                continue
            if ":" not in line:
                self.fail(number, "a header line needs 'key: value'")
            key, value = (part.strip() for part in line.split(":", 1))
            self._header(number, key, value)
        if body is None:
            self.fail(len(lines), "no '---' line before the grid")
        # Trailing blank lines are not rows.
        while body and not body[-1][1].strip():
            body.pop()
        self.grid_line = body[0][0] if body else len(lines)
        self.grid = body
        for key in ("room", "size", "cell"):
            if getattr(self, key) is None:
                self.fail(1, "the header has no '%s:'" % key)
        expected = os.path.splitext(os.path.basename(self.path))[0]
        if self.room != expected:
            self.fail(1, "the room is '%s' but the file is named for '%s'" % (self.room, expected))
        width, height = self.size
        if width % self.cell or height % self.cell:
            self.fail(1, "the size is not a whole number of %d-pixel cells" % self.cell)
        self.columns, self.rows = width // self.cell, height // self.cell
        if len(self.grid) != self.rows:
            self.fail(self.grid_line, "the grid has %d rows, the size needs %d" % (len(self.grid), self.rows))
        for number, row in self.grid:
            if len(row) > self.columns:
                self.fail(number, "the row has %d columns, the size allows %d" % (len(row), self.columns))
            for ch in row:
                if ch != "#" and ch not in EMPTY and ch not in FIXED and ch not in self.legend:
                    self.fail(number, "'%s' is neither a fixed character nor in the legend" % ch)

    def _header(self, number, key, value):
        try:
            if key == "room":
                self.room = value
            elif key == "size":
                w, h = value.split()
                self.size = (int(w), int(h))
            elif key == "cell":
                self.cell = int(value)
                if self.cell not in (32, 64, 128, 256, 512):
                    self.fail(number, "the cell must be 32, 64, 128, 256 or 512 pixels")
            elif key == "view":
                x, y = value.split()
                self.view = (int(x), int(y))
            elif key == "follow":
                if value == "none":
                    self.follow = None
                else:
                    name, bx, by = value.split()
                    self.follow = (name, int(bx), int(by))
            elif key == "colour":
                self.colour = int(value)
            elif key == "route":
                for point in value.split():
                    c, r = point.split(",")
                    self.route.append((int(c), int(r)))
            elif key == "legend":
                for item in value.split():
                    letter, _, spec = item.partition("=")
                    match = LEGEND_ITEM.match(spec)
                    if len(letter) != 1 or not match:
                        self.fail(number, "a legend item is 'x=obj_name[+dx+dy][@angle]', not '%s'" % item)
                    if letter == "#" or letter in EMPTY or letter in FIXED:
                        self.fail(number, "'%s' is a fixed character and cannot be in the legend" % letter)
                    name, dx, dy, angle = match.groups()
                    self.legend[letter] = (name, offset(dx) if dx else 0, offset(dy) if dy else 0,
                                           float(angle) if angle else None)
            elif key == "place":
                words = value.split()
                entry = {"object": words[0], "x": int(words[1]), "y": int(words[2])}
                for extra in words[3:]:
                    k, _, v = extra.partition("=")
                    entry[k] = int(v) if re.match(r"^-?\d+$", v) else float(v) if re.match(r"^-?\d+\.\d*$", v) else v
                self.place.append((number, entry))
            else:
                self.fail(number, "unknown header key '%s'" % key)
        except (ValueError, IndexError):
            self.fail(number, "cannot read '%s: %s'" % (key, value))

    def at(self, column, row):
        line = self.grid[row][1]
        return line[column] if column < len(line) else "."

    def wall_cells(self):
        return {(c, r) for r in range(self.rows) for c in range(self.columns) if self.at(c, r) == "#"}


def merge_walls(cells, cell, columns, rows):
    """Covers the wall cells with the fewest large aligned blocks, largest first.

    A block of size s sits at a multiple of s, so its cells line up with the
    grid of every smaller block."""
    left = set(cells)
    blocks = []
    for size, name in WALLS:
        if size < cell or size % cell:
            continue
        k = size // cell
        for r in range(0, rows - k + 1, k):
            for c in range(0, columns - k + 1, k):
                square = [(c + i, r + j) for j in range(k) for i in range(k)]
                if all(p in left for p in square):
                    left.difference_update(square)
                    blocks.append({"object": name, "x": c * cell, "y": r * cell})
    assert not left
    return blocks


def load_placed():
    if not os.path.exists(PLACED):
        return {}
    with open(PLACED, encoding="utf-8") as f:
        return json.load(f)


def placed_for(placed, room):
    """The documented instances of a room and its creation code, if any."""
    entry = placed.get(room, [])
    if isinstance(entry, dict):
        return entry.get("instances", []), entry.get("creation_code", "")
    return entry, ""


def instance(entry):
    """Object, x and y first, the rest as given."""
    ordered = {"object": entry["object"], "x": entry["x"], "y": entry["y"]}
    for key, value in entry.items():
        if key not in ordered:
            ordered[key] = value
    return ordered


def build(m, placed):
    """The room file text a map makes."""
    cell = m.cell
    documented, creation = placed_for(placed, m.room)
    # The controller is a level room's first instance, unless the room's
    # documented instances place it later themselves.
    instances = []
    if not any(entry["object"] == "obj_control" for entry in documented):
        instances.append({"object": "obj_control", "x": 0, "y": 0})
    starts = 0
    for r in range(m.rows):
        for c in range(m.columns):
            ch = m.at(c, r)
            if ch == "S":
                starts += 1
            if ch in FIXED:
                instances.append({"object": FIXED[ch], "x": c * cell, "y": r * cell})
            elif ch in m.legend:
                name, dx, dy, angle = m.legend[ch]
                piece = {"object": name, "x": c * cell + dx, "y": r * cell + dy}
                if angle is not None:
                    piece["angle"] = int(angle) if angle == int(angle) else angle
                instances.append(piece)
    if starts != 1:
        m.fail(m.grid_line, "a level needs exactly one start 'S', the map has %d" % starts)
    walls = m.wall_cells()
    instances += merge_walls(walls, cell, m.columns, m.rows)

    documented_ids = {p.get("id") for p in documented if "id" in p}
    for number, entry in m.place:
        # A documented instance replaces the map's own stand-in of the same id.
        if entry.get("id") in documented_ids:
            continue
        check_free(m, walls, entry, "line %d" % number)
        instances.append(instance(entry))
    for entry in documented:
        if entry["object"] != "obj_control":  # the controller is no piece of the room
            check_free(m, walls, entry, "placed.json")
        instances.append(instance(entry))

    width, height = m.size
    lines = ["{",
             ' "width": %d,' % width,
             ' "height": %d,' % height,
             ' "speed": 60,',
             ' "colour": %d,' % m.colour,
             ' "physics": {"gravity_x": 0, "gravity_y": 0, "pixels_to_metres": 0.1},']
    if m.view is not None:
        follow = ""
        if m.follow is not None:
            follow = ', "follow": %s, "border_x": %d, "border_y": %d' % (json.dumps(m.follow[0]), m.follow[1], m.follow[2])
        lines.append(' "view0": {"x": %d, "y": %d, "width": %d, "height": %d, "port_width": %d, "port_height": %d%s},'
                     % (m.view[0], m.view[1], VIEW_SIZE[0], VIEW_SIZE[1], VIEW_SIZE[0], VIEW_SIZE[1], follow))
    if creation:
        lines.append(' "creation_code": %s,' % json.dumps(creation))
    lines.append(' "instances": [')
    body = [json.dumps(i) for i in instances]
    lines += ["  " + text + ("," if n + 1 < len(body) else "") for n, text in enumerate(body)]
    lines += [" ]", "}"]
    return "\n".join(lines) + "\n"


def check_free(m, walls, entry, where):
    x, y = entry["x"], entry["y"]
    width, height = m.size
    if not (0 <= x < width and 0 <= y < height):
        m.fail(m.grid_line, "%s: %s at (%d, %d) is outside the room" % (where, entry["object"], x, y))
    if (x // m.cell, y // m.cell) in walls:
        m.fail(m.grid_line + y // m.cell, "%s: a wall covers %s at (%d, %d)" % (where, entry["object"], x, y))


def map_paths(names):
    if names:
        return [os.path.join(MAPS, n + ".txt") for n in names]
    if not os.path.isdir(MAPS):
        return []
    return sorted(os.path.join(MAPS, f) for f in os.listdir(MAPS) if f.endswith(".txt"))


def main(argv):
    check = "--check" in argv
    names = [a for a in argv if not a.startswith("--")]
    placed = load_placed()
    differ = []
    try:
        for path in map_paths(names):
            m = Map(path)
            text = build(m, placed)
            target = os.path.join(ROOMS, m.room + ".json")
            current = open(target, encoding="utf-8").read() if os.path.exists(target) else None
            if current == text:
                continue
            if check:
                differ.append(m.room)
            else:
                with open(target, "w", encoding="utf-8") as f:
                    f.write(text)
    except MapError as error:
        print("build_rooms: %s" % error, file=sys.stderr)
        return 1
    if differ:
        print("build_rooms: these room files differ from their maps (run tools/levels/build_rooms.py): %s"
              % " ".join(differ), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
