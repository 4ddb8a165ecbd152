"""The level's objectives and loose pieces: targets, batteries and their
charge bar, the crate and the tractor beam.

Called by make_art.py, after its first drawings of the same sprites; the
shapes here follow the pieces' bodies: a crate's picture is its 64-pixel
body around the origin, a target's bar lies where its sensor is."""
import math

from PIL import Image, ImageDraw


def objectives(slots, blank, save):
    def crate():
        image = blank('spr_crate')
        d = ImageDraw.Draw(image)
        ox, oy = slots['spr_crate']['xorigin'], slots['spr_crate']['yorigin']
        l, t, r, b = ox - 33, oy - 33, ox + 30, oy + 30
        d.rectangle([l, t, r, b], fill=(168, 118, 62, 255), outline=(92, 58, 26, 255), width=3)
        for k in range(1, 4):
            y = t + k * (b - t) // 4
            d.line([(l + 3, y), (r - 3, y)], fill=(128, 86, 40, 255), width=1)
        d.line([(l + 4, t + 4), (r - 4, b - 4)], fill=(110, 72, 34, 255), width=5)
        d.line([(l + 4, b - 4), (r - 4, t + 4)], fill=(110, 72, 34, 255), width=5)
        for x, y in ((l + 5, t + 5), (r - 7, t + 5), (l + 5, b - 7), (r - 7, b - 7)):
            d.rectangle([x, y, x + 2, y + 2], fill=(60, 60, 64, 255))
        save('spr_crate', [image])

    def targets():
        # The bar where the sensor lies: striped red and white until hit,
        # then green with a light centre line.
        bars = {'spr_target': (3, 0, 125, 10), 'spr_target_2': (0, 3, 10, 125), 'spr_target_3': (54, 2, 63, 126),
                'spr_target_4': (2, 54, 126, 63)}
        for name, (l, t, r, b) in bars.items():
            across = (r - l) > (b - t)
            idle, hit = blank(name), blank(name)
            d = ImageDraw.Draw(idle)
            d.rectangle([l, t, r, b], fill=(235, 235, 235, 255))
            for k in range(-20, 140, 16):
                if across:
                    d.polygon([(l + k, b), (l + k + 8, t), (l + k + 16, t), (l + k + 8, b)], fill=(210, 40, 40, 255))
                else:
                    d.polygon([(l, t + k), (r, t + k + 8), (r, t + k + 16), (l, t + k + 8)], fill=(210, 40, 40, 255))
            # The stripes stay inside the bar.
            mask = Image.new('L', idle.size, 0)
            ImageDraw.Draw(mask).rectangle([l, t, r, b], fill=255)
            idle = Image.composite(idle, blank(name), mask)
            ImageDraw.Draw(idle).rectangle([l, t, r, b], outline=(120, 20, 20, 255), width=1)
            d = ImageDraw.Draw(hit)
            d.rectangle([l, t, r, b], fill=(50, 190, 80, 255), outline=(20, 100, 40, 255), width=1)
            if across:
                d.line([(l + 3, (t + b) // 2), (r - 3, (t + b) // 2)], fill=(190, 255, 200, 255), width=2)
            else:
                d.line([((l + r) // 2, t + 3), ((l + r) // 2, b - 3)], fill=(190, 255, 200, 255), width=2)
            save(name, [idle, hit])

    def battery():
        # Frame 0 the back: the cell's dark inside with ribs, seen through the
        # window. Frame 1 the front: a steel casing with a terminal cap, plus
        # and minus marks and a window in the middle where the charge bar shows.
        steel, edge, dark = (190, 196, 208, 255), (70, 76, 90, 255), (30, 34, 42, 255)
        back, front = blank('spr_battery'), blank('spr_battery')
        d = ImageDraw.Draw(back)
        d.rounded_rectangle([12, 6, 49, 59], 5, fill=dark)
        for y in range(12, 58, 6):
            d.line([(17, y), (44, y)], fill=(44, 50, 62, 255), width=1)
        d = ImageDraw.Draw(front)
        d.rounded_rectangle([12, 6, 49, 59], 5, fill=steel, outline=edge, width=2)
        d.rectangle([17, 9, 44, 56], fill=(0, 0, 0, 0))
        d.rectangle([17, 9, 44, 56], outline=edge, width=1)
        d.line([(14, 8), (14, 57)], fill=(236, 240, 248, 255), width=2)
        d.line([(47, 8), (47, 57)], fill=(120, 126, 140, 255), width=2)
        d.rounded_rectangle([23, 0, 38, 6], 2, fill=(220, 180, 70, 255), outline=edge, width=1)
        d.line([(28, 3), (33, 3)], fill=edge, width=1)
        d.line([(30, 1), (30, 5)], fill=edge, width=1)
        d.rectangle([26, 57, 35, 59], fill=edge)
        save('spr_battery', [back, front, back, front])
        # The bar: its bottom at the sprite's bottom edge (the origin), as
        # tall as the cell's inside, in cells; frame 1 the full bar, brighter,
        # with a bolt.
        bar, full = blank('spr_battery_charge'), blank('spr_battery_charge')
        for image, fill, line in ((bar, (70, 200, 90, 255), (40, 140, 60, 255)),
                                  (full, (120, 255, 140, 255), (70, 200, 100, 255))):
            d = ImageDraw.Draw(image)
            d.rectangle([17, 9, 44, 62], fill=fill)
            d.rectangle([19, 9, 22, 62], fill=tuple(min(255, c + 50) for c in fill[:3]) + (255,))
            for y in range(17, 62, 9):
                d.line([(17, y), (44, y)], fill=line, width=2)
        d = ImageDraw.Draw(full)
        d.polygon([(33, 18), (24, 37), (31, 37), (28, 54), (39, 32), (32, 32), (36, 18)], fill=(255, 255, 172, 255),
                  outline=(120, 110, 40, 255))
        save('spr_battery_charge', [bar, full])

    def beam():
        # A cone of light widening from the ship down to the beam's reach.
        image = blank('spr_beam')
        ox, oy = slots['spr_beam']['xorigin'], slots['spr_beam']['yorigin']
        layer = Image.new('RGBA', image.size, (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        for k in range(6):
            half = 6 + k * 4
            alpha = 150 - k * 20
            d.polygon([(ox - 4, oy), (ox + 4, oy), (ox + half, oy + 142), (ox - half, oy + 142)],
                      fill=(150, 215, 255, alpha))
        for y in range(oy + 10, oy + 142, 18):
            w = 4 + (y - oy) * 20 // 142
            d.line([(ox - w, y), (ox + w, y)], fill=(200, 235, 255, 120), width=1)
        save('spr_beam', [Image.alpha_composite(image, layer)])

    crate()
    targets()
    battery()
    beam()
