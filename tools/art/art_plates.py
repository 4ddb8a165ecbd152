"""The level's walls: square wall pieces, angled pieces, laser walls and the
two room-anchored textures, all in one steel-plate style: a base tone, plate
seams every 64 pixels with rivets, a lit top-left bevel and a shaded
bottom-right one. Called by make_art.py with its save(), blank() and
fill_exact(); the angled pieces keep exactly their polygon as their mask."""
from PIL import Image, ImageDraw

BASE, SEAM, LIGHT, SHADE, RIVET = (96, 102, 114, 255), (70, 75, 86, 255), (138, 145, 160, 255), (56, 60, 70, 255), \
    (150, 156, 170, 255)
GLOW, CORE, SLOT = (235, 60, 50, 255), (255, 190, 170, 255), (34, 20, 24, 255)


def plates(size, base=BASE, seam=SEAM, period=64):
    """Steel plates tiled every `period` pixels: seams, a faint highlight
    under each seam and four rivets a plate. `size` is (width, height)."""
    w, h = size
    image = Image.new('RGBA', size, base)
    d = ImageDraw.Draw(image)
    lift = tuple(min(255, c + 12) for c in base[:3]) + (255,)
    for x in range(0, w, period):
        d.line([(x, 0), (x, h - 1)], fill=seam)
        d.line([(x + 1, 0), (x + 1, h - 1)], fill=lift)
    for y in range(0, h, period):
        d.line([(0, y), (w - 1, y)], fill=seam)
        d.line([(0, y + 1), (w - 1, y + 1)], fill=lift)
    inset = max(4, period // 8)
    for y in range(0, h, period):
        for x in range(0, w, period):
            for rx, ry in ((x + inset, y + inset), (x + period - inset - 3, y + inset), (x + inset, y + period - inset - 3),
                           (x + period - inset - 3, y + period - inset - 3)):
                d.rectangle([rx, ry, rx + 2, ry + 2], fill=RIVET)
                d.point((rx + 2, ry + 2), fill=seam)
            # A brushed streak across each plate, so the plates read as metal.
            d.line([(x + inset + 6, y + period // 2 + 5), (x + period - inset - 10, y + period // 2 - 3)], fill=lift)
    return image


def bevel(image, width=3):
    w, h = image.size
    d = ImageDraw.Draw(image)
    for k in range(width):
        d.line([(k, k), (w - 1 - k, k)], fill=LIGHT)
        d.line([(k, k), (k, h - 1 - k)], fill=LIGHT)
        d.line([(k, h - 1 - k), (w - 1 - k, h - 1 - k)], fill=SHADE)
        d.line([(w - 1 - k, k), (w - 1 - k, h - 1 - k)], fill=SHADE)
    return image


def square_wall(size):
    # Small pieces get plates of their own scale, so a 32-pixel block still
    # shows a seam cross and rivets rather than a flat fill.
    return bevel(plates((size, size), period=min(64, size // 2) if size < 128 else 64), 2 if size <= 32 else 3)


def angled(name, slot, poly, fill_exact, blank):
    """The plates cut to the polygon; a shaded rim along every edge."""
    w, h = slot['width'], slot['height']
    mask = blank(name)
    fill_exact(mask, poly, (255, 255, 255, 255))
    texture = plates((w, h))
    ImageDraw.Draw(texture).line(poly + [poly[0]], fill=SHADE, width=6)
    image = blank(name)
    image.paste(texture, (0, 0), mask)
    return image


def laser_wall(size, along_x):
    """A steel housing with the emitter channel down its length: a dark slot,
    a red glowing line and a lens every 64 pixels."""
    w, h = size
    image = bevel(plates(size))
    d = ImageDraw.Draw(image)
    if along_x:
        mid = h // 2
        d.rectangle([6, mid - 9, w - 7, mid + 9], fill=SLOT, outline=SHADE, width=2)
        d.line([(10, mid), (w - 11, mid)], fill=GLOW, width=5)
        d.line([(10, mid), (w - 11, mid)], fill=CORE, width=1)
        for x in range(32, w, 64):
            d.ellipse([x - 8, mid - 8, x + 8, mid + 8], fill=GLOW, outline=SLOT, width=2)
            d.ellipse([x - 3, mid - 3, x + 3, mid + 3], fill=CORE)
    else:
        mid = w // 2
        d.rectangle([mid - 9, 6, mid + 9, h - 7], fill=SLOT, outline=SHADE, width=2)
        d.line([(mid, 10), (mid, h - 11)], fill=GLOW, width=5)
        d.line([(mid, 10), (mid, h - 11)], fill=CORE, width=1)
        for y in range(32, h, 64):
            d.ellipse([mid - 8, y - 8, mid + 8, y + 8], fill=GLOW, outline=SLOT, width=2)
            d.ellipse([mid - 3, y - 3, mid + 3, y + 3], fill=CORE)
    return image


def laser_corner(size):
    image = bevel(plates(size))
    d = ImageDraw.Draw(image)
    c = size[0] // 2
    d.polygon([(c, 10), (size[0] - 11, c), (c, size[1] - 11), (10, c)], fill=SLOT, outline=SHADE)
    d.polygon([(c, 18), (size[0] - 19, c), (c, size[1] - 19), (18, c)], fill=GLOW)
    d.ellipse([c - 4, c - 4, c + 4, c + 4], fill=CORE)
    return image


SLOPES = {'spr_wall_45_1': [(0, 0), (128, 0), (128, 128)], 'spr_wall_45_2': [(0, 128), (128, 0), (128, 128)],
          'spr_wall_45_3': [(0, 128), (0, 0), (128, 128)], 'spr_wall_45_4': [(0, 128), (0, 0), (128, 0)],
          'spr_30_1': [(0, 0), (256, 0), (256, 128)], 'spr_30_2': [(128, 256), (256, 0), (256, 256)],
          'spr_30_3': [(0, 256), (0, 128), (256, 256)], 'spr_30_4': [(0, 256), (0, 0), (128, 0)],
          'spr_30_5': [(0, 128), (0, 0), (256, 0)], 'spr_30_6': [(256, 256), (128, 0), (256, 0)],
          'spr_30_7': [(256, 256), (0, 256), (256, 128)], 'spr_30_8': [(128, 256), (0, 256), (0, 0)]}


def walls(save, blank, slots, fill_exact):
    save('Back_spr', [plates((512, 512), (86, 92, 104, 255), (62, 66, 76, 255))])
    save('Side_spr', [plates((512, 512), (54, 58, 66, 255), (36, 38, 44, 255))])
    for size in (512, 256, 128, 64, 32):
        save('spr_wall%d' % size, [square_wall(size)])
    for name, poly in SLOPES.items():
        save(name, [angled(name, slots[name], poly, fill_exact, blank)])
    save('spr_laserwall_top', [laser_wall((256, 64), True)])
    save('spr_laserwall_bottom', [laser_wall((256, 64), True)])
    save('spr_laserwall_left', [laser_wall((64, 256), False)])
    save('spr_laserwall_right', [laser_wall((64, 256), False)])
    save('spr_laserwall_corner', [laser_corner((64, 64))])
