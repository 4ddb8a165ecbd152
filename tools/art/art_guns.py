"""The ship's guns and their bullet: a turret on the ship's centre with its
barrel along the firing direction (angle 0 points right), the double gun with
a barrel each way, and a glowing slug."""
from PIL import ImageDraw

HULL = (64, 70, 82, 255)
EDGE = (22, 24, 30, 255)
STEEL = (150, 158, 172, 255)
LIGHT = (205, 212, 224, 255)
MUZZLE = (255, 150, 40, 255)


def barrel(d, x0, x1, cy):
    """A barrel from x0 to x1 (x0 < x1), 8 px thick, with a bright top edge."""
    d.rectangle([x0, cy - 4, x1, cy + 3], fill=STEEL, outline=EDGE)
    d.line([(x0 + 1, cy - 3), (x1 - 1, cy - 3)], fill=LIGHT)


def turret(d, cx, cy):
    d.ellipse([cx - 12, cy - 12, cx + 11, cy + 11], fill=HULL, outline=EDGE, width=2)
    d.ellipse([cx - 5, cy - 5, cx + 4, cy + 4], fill=STEEL, outline=EDGE)


def draw(save, blank):
    gun = blank('spr_weapon')
    d = ImageDraw.Draw(gun)
    barrel(d, 32, 63, 16)
    d.rectangle([58, 12, 63, 19], fill=MUZZLE, outline=EDGE)
    turret(d, 32, 16)
    save('spr_weapon', [gun])

    double = blank('spr_weapon2')
    d = ImageDraw.Draw(double)
    barrel(d, 0, 63, 16)
    for x in (0, 58):
        d.rectangle([x, 12, x + 5, 19], fill=MUZZLE, outline=EDGE)
    turret(d, 32, 16)
    save('spr_weapon2', [double])

    bullet = blank('spr_bullet')
    d = ImageDraw.Draw(bullet)
    d.rectangle([0, 0, 7, 3], fill=(255, 120, 20, 255))
    d.rectangle([2, 1, 7, 2], fill=(255, 230, 120, 255))
    d.point([(7, 1), (7, 2)], fill=(255, 255, 230, 255))
    save('spr_bullet', [bullet])
