"""The ships: each model's hull (frame 0 of its thrusters sprite), its flame
frames, and the small object sprites some models draw under the hull.

Every hull fills its physics outline and is told apart by its own paint: a
base tone, a darker trim, a canopy towards the nose (up, unless the model's
thrusters make another side its front) and marks of its own, with a nozzle
drawn at every thruster. Drawn four times larger and scaled down, so the
edges stay smooth at the hull's size. Called by make_art.py."""
import math

from PIL import Image, ImageDraw

SS = 4  # supersampling factor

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

# Paint per model: base, trim, accent, and the canopy's place and size.
PAINT = {
    'spr_ship1': ((226, 230, 238), (70, 96, 150), (60, 130, 230)),
    'spr_ship2': ((240, 170, 60), (120, 70, 20), (255, 230, 120)),
    'spr_ship3': ((90, 180, 140), (30, 80, 60), (200, 255, 220)),
    'spr_ship4': ((210, 70, 70), (100, 24, 28), (255, 200, 80)),
    'spr_ship5': ((250, 214, 70), (120, 90, 10), (60, 60, 70)),
    'spr_ship6': ((150, 110, 210), (60, 36, 100), (240, 220, 255)),
    'spr_ship7': ((80, 190, 220), (20, 80, 110), (250, 250, 255)),
    'spr_ship8': ((120, 140, 170), (40, 50, 70), (250, 200, 60)),
    'spr_ship12': ((230, 110, 170), (100, 30, 70), (255, 230, 240)),
    'spr_ship13': ((150, 210, 70), (50, 90, 20), (30, 40, 30)),
    'spr_ship15': ((70, 74, 84), (30, 32, 38), (250, 160, 40)),
    'spr_ship16': ((60, 120, 220), (20, 44, 100), (230, 240, 255)),
    'spr_ship21': ((60, 170, 170), (20, 70, 70), (250, 210, 80)),
}
GLASS, GLINT, NOZZLE = (40, 70, 110), (200, 230, 255), (44, 46, 54)

# The object sprites some models draw under their hull (and the spawner's
# sprite): each is its model's outline in the model's trim, so that nothing
# shows outside the hull drawn over it.
UNDERSIDES = {'spr_ship1_s': 'spr_ship1', 'spr_ship6_s': 'spr_ship6', 'spr_ship13_s': 'spr_ship13',
              'spr_ship_sand3': 'spr_ship5', 'spr_ship_sand4': 'spr_ship16', 'spr_ship_sand5': 'spr_ship12',
              'spr_ship_sand6': 'spr_ship21'}


class Pen:
    """Draws in hull coordinates (origin-relative pixels) on a supersampled
    canvas of the sprite's size."""

    def __init__(self, size, origin):
        self.size, self.ox, self.oy = size, origin[0], origin[1]
        self.image = Image.new('RGBA', (size[0] * SS, size[1] * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.image)

    def p(self, x, y):
        return ((self.ox + x) * SS, (self.oy + y) * SS)

    def poly(self, pts, fill=None, outline=None, width=1):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=fill)
        if outline:
            self.line(list(pts) + [pts[0]], outline, width)

    def line(self, pts, fill, width=1):
        self.d.line([self.p(x, y) for x, y in pts], fill=fill, width=int(width * SS), joint='curve')

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1):
        (x0, y0), (x1, y1) = self.p(cx - rx, cy - ry), self.p(cx + rx, cy + ry)
        self.d.ellipse([x0, y0, x1, y1], fill=fill, outline=outline, width=int(width * SS))

    def done(self):
        return self.image.resize(self.size, Image.LANCZOS)


def rgba(c, a=255):
    return tuple(c) + (a,)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shrunk(pts, k):
    cx = sum(x for x, _ in pts) / len(pts)
    cy = sum(y for _, y in pts) / len(pts)
    return [(cx + (x - cx) * k, cy + (y - cy) * k) for x, y in pts]


def nozzle(pen, x, y, angle, trim):
    """A bell at the hull edge, opening the way its flame points."""
    a = math.radians(angle)
    ux, uy, px, py = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    bx, by = x - ux * 7, y - uy * 7
    pen.poly([(bx + px * 4, by + py * 4), (x + px * 7, y + py * 7), (x - px * 7, y - py * 7), (bx - px * 4, by - py * 4)],
             fill=rgba(NOZZLE), outline=rgba(trim), width=1.5)


def canopy(pen, cx, cy, rx, ry):
    pen.ellipse(cx, cy, rx, ry, fill=rgba(GLASS), outline=(20, 26, 36, 255), width=1.5)
    pen.ellipse(cx - rx * 0.35, cy - ry * 0.35, rx * 0.35, ry * 0.3, fill=rgba(GLINT, 220))


def marks(name, pen, base, trim, accent):
    """What sets each model apart beyond its outline and paint."""
    if name == 'spr_ship1':  # twin side pods for its left and right engines
        for s in (-1, 1):
            pen.poly([(s * 31, -14), (s * 20, -14), (s * 20, 14), (s * 31, 14)], fill=rgba(mix(base, trim, 0.35)))
            pen.line([(s * 20, -14), (s * 20, 14)], rgba(trim), 2)
        pen.line([(-12, 20), (12, 20)], rgba(accent), 4)
        canopy(pen, 0, -8, 11, 13)
    elif name == 'spr_ship2':  # a lander: legs and one big engine under it
        pen.poly([(-26, 28), (-30, 31), (-18, 31)], fill=rgba(trim))
        pen.poly([(26, 28), (30, 31), (18, 31)], fill=rgba(trim))
        pen.line([(0, -28), (0, 22)], rgba(trim), 6)
        pen.line([(0, -28), (0, 22)], rgba(accent), 2)
        canopy(pen, 0, -10, 14, 10)
    elif name == 'spr_ship3':  # four-way: a cross of engine ducts
        pen.line([(0, -30), (0, 30)], rgba(trim), 10)
        pen.line([(-30, 0), (30, 0)], rgba(trim), 10)
        pen.line([(0, -30), (0, 30)], rgba(accent), 3)
        pen.line([(-30, 0), (30, 0)], rgba(accent), 3)
        for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            pen.ellipse(sx * 18, sy * 18, 4, 4, fill=rgba(mix(base, (255, 255, 255), 0.4)), outline=rgba(trim))
        canopy(pen, 0, 0, 9, 9)
    elif name == 'spr_ship4':  # a chevron on its nose, engines left, right and below
        pen.poly([(-24, 24), (0, 6), (24, 24), (24, 30), (0, 14), (-24, 30)], fill=rgba(accent))
        for s in (-1, 1):
            pen.line([(s * 27, -26), (s * 27, 26)], rgba(trim), 3)
        canopy(pen, 0, -12, 13, 11)
    elif name == 'spr_ship5':  # a delta with a dark spine
        pen.poly([(0, -20), (8, 24), (0, 18), (-8, 24)], fill=rgba(accent))
        canopy(pen, 0, 2, 6, 9)
    elif name == 'spr_ship6':  # a cut corner with a hazard stripe across it
        pen.poly([(4, -30), (12, -30), (30, -12), (30, -4)], fill=rgba(accent))
        pen.line([(-30, 12), (30, 12)], rgba(trim), 4)
        pen.line([(-20, 22), (20, 22)], rgba(accent), 3)
        canopy(pen, -6, -8, 12, 12)
    elif name == 'spr_ship7':  # an octagon with a ring around the canopy
        pen.ellipse(0, 0, 22, 22, outline=rgba(trim), width=4)
        pen.ellipse(0, 0, 22, 22, outline=rgba(accent), width=1.5)
        canopy(pen, 0, 0, 12, 12)
    elif name == 'spr_ship8':  # a shield with a gold keel line
        pen.poly([(-26, -26), (26, -26), (26, 3), (0, 30), (-26, 3)], outline=rgba(trim), width=2)
        pen.line([(0, -22), (0, 26)], rgba(accent), 4)
        canopy(pen, 0, -10, 11, 9)
    elif name == 'spr_ship12':  # stripes on a rounded body
        for y in (-18, 18):
            pen.line([(-28, y), (28, y)], rgba(trim), 4)
        canopy(pen, 0, 0, 14, 11)
    elif name == 'spr_ship13':  # an arrowhead flying left
        pen.poly([(-18, 0), (24, -24), (12, 0), (24, 25)], fill=rgba(mix(base, trim, 0.3)))
        pen.line([(-20, 0), (26, 0)], rgba(trim), 3)
        canopy(pen, 4, 0, 8, 6)
    elif name == 'spr_ship15':  # a tug: hazard stripes and a round turret
        for k in range(-64, 64, 16):
            pen.poly([(k, -30), (k + 8, -30), (k + 8 + 20, -10), (k + 20, -10)], fill=rgba(accent))
            pen.poly([(k, 10), (k + 8, 10), (k + 8 + 20, 30), (k + 20, 30)], fill=rgba(accent))
        pen.poly([(-32, -32), (-32, 32), (-36, 32), (-36, -32)], fill=(0, 0, 0, 0))
        pen.ellipse(0, 0, 17, 17, fill=rgba(mix(base, (255, 255, 255), 0.25)), outline=rgba(trim), width=2)
        canopy(pen, 0, 0, 9, 9)
    elif name == 'spr_ship16':  # a long bar: a row of cells and a cabin in the middle
        for x in range(-42, 43, 12):
            pen.line([(x, -5), (x, 5)], rgba(trim), 1.5)
        pen.line([(-44, 0), (44, 0)], rgba(accent, 160), 2)
        canopy(pen, 0, 0, 8, 5)
    elif name == 'spr_ship21':  # a cut corner and two gold bands
        pen.poly([(3, -30), (11, -30), (30, -11), (30, -3)], fill=rgba(accent))
        for x in (-18, 18):
            pen.line([(x, -28), (x, 28)], rgba(trim), 4)
        canopy(pen, 0, 4, 11, 13)


def hull(name, slot):
    base, trim, accent = PAINT[name]
    pts = HULLS[name]
    pen = Pen((slot['width'], slot['height']), (slot['xorigin'], slot['yorigin']))
    pen.poly(pts, fill=rgba(mix(base, trim, 0.25)))
    pen.poly(shrunk(pts, 0.86), fill=rgba(base))
    # Light from the upper left: a soft highlight over the upper half.
    top = [(x, min(y, 0)) for x, y in shrunk(pts, 0.78)]
    pen.poly(top, fill=rgba(mix(base, (255, 255, 255), 0.18), 150))
    for nozzles in FLAMES[name]:
        for x, y, angle in nozzles:
            nozzle(pen, x, y, angle, trim)
    marks(name, pen, base, trim, accent)
    if name == 'spr_ship15':
        # The stripes stop at the hull's edge.
        clip = Image.new('L', pen.image.size, 0)
        ImageDraw.Draw(clip).polygon([pen.p(x, y) for x, y in pts], fill=255)
        clear = Image.new('RGBA', pen.image.size, (0, 0, 0, 0))
        pen.image = Image.composite(pen.image, clear, clip)
        pen.d = ImageDraw.Draw(pen.image)
    pen.poly(pts, outline=rgba(trim), width=2.5)
    return pen.done()


def flame(d, ox, oy, x, y, angle, length=26, half=8):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    bx, by = ox + x + ux, oy + y + uy
    # Three tongues, red-orange outside to white-hot at the nozzle.
    for k, colour in ((1.0, (240, 90, 30, 255)), (0.72, (255, 170, 50, 255)), (0.42, (255, 244, 190, 255))):
        d.polygon([(bx + px * half * k, by + py * half * k), (bx + ux * length * k, by + uy * length * k),
                   (bx - px * half * k, by - py * half * k)], fill=colour)


def underside(slot, model):
    base, trim, _ = PAINT[model]
    pen = Pen((slot['width'], slot['height']), (slot['xorigin'], slot['yorigin']))
    pts = [(max(-31, min(31, x)), max(-31, min(31, y))) for x, y in HULLS[model]]
    pen.poly(pts, fill=rgba(mix(base, trim, 0.6)))
    pen.poly(shrunk(pts, 0.7), fill=rgba(mix(base, trim, 0.4)))
    pen.poly(pts, outline=rgba(trim), width=2)
    return pen.done()


def ships(save, blank, slots):
    for name in HULLS:
        slot = slots[name]
        ox, oy = slot['xorigin'], slot['yorigin']
        frames = [hull(name, slot)]
        for nozzles in FLAMES[name]:
            image = blank(name)
            for x, y, angle in nozzles:
                flame(ImageDraw.Draw(image), ox, oy, x, y, angle)
            frames.append(image)
        save(name, frames)
    for name, model in UNDERSIDES.items():
        save(name, [underside(slots[name], model)])
