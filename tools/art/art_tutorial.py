"""The tutorial signs and the two full-view overlays of a level
(a lost star, the inside of an electric field). Called by make_art.py with
its save() and blank(); text is set in DejaVu Sans from the system's fonts."""
import math

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
BODY = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

PANEL = (16, 28, 52, 235)
EDGE = (120, 190, 255, 255)
HEAD = (255, 214, 90, 255)
TEXT = (225, 235, 250, 255)


def font(path, size):
    return ImageFont.truetype(path, size)


def centred(d, cx, y, text, f, fill):
    w = d.textlength(text, font=f)
    d.text((cx - w / 2, y), text, font=f, fill=fill)


def panel(image, title, lines, edge=EDGE):
    """A rounded sign: heading at the top, lines below it, room for an icon
    between them; returns the drawing and the icon box."""
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius=14, fill=PANEL, outline=edge, width=3)
    head = font(FONT, 17 if w > 150 else 14)
    centred(d, w / 2, 8, title, head, HEAD)
    body = font(BODY, 12)
    y = h - 12 - 15 * len(lines)
    for line in lines:
        centred(d, w / 2, y, line, body, TEXT)
        y += 15
    return d, (12, 32, w - 12, h - 18 - 15 * len(lines))


def keycap(d, x, y, letter, size=22):
    d.rounded_rectangle([x, y, x + size, y + size], radius=4, fill=(235, 238, 245, 255),
                        outline=(90, 100, 120, 255), width=2)
    f = font(FONT, 13)
    centred(d, x + size / 2, y + 3, letter, f, (30, 34, 44, 255))


def star(d, cx, cy, r, fill, outline=None):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.polygon(pts, fill=fill, outline=outline)


def ship(d, cx, cy, k, angle=0.0, colour=(200, 210, 230, 255)):
    pts = [(0, -1.0), (0.7, 0.8), (0, 0.45), (-0.7, 0.8)]
    ca, sa = math.cos(angle), math.sin(angle)
    d.polygon([(cx + k * (x * ca - y * sa), cy + k * (x * sa + y * ca)) for x, y in pts], fill=colour,
              outline=(60, 70, 90, 255))


def arrow(d, x1, y1, x2, y2, colour, width=4):
    d.line([x1, y1, x2, y2], fill=colour, width=width)
    a = math.atan2(y2 - y1, x2 - x1)
    head = 10
    d.polygon([(x2, y2), (x2 - head * math.cos(a - 0.5), y2 - head * math.sin(a - 0.5)),
               (x2 - head * math.cos(a + 0.5), y2 - head * math.sin(a + 0.5))], fill=colour)


def signs(save, blank):
    img = blank('spr_tut_controls')
    d, (l, t, r, b) = panel(img, 'CONTROLS', ['Each key fires one thruster'])
    cx = (l + r) / 2
    for i, letter in enumerate('QWE'):
        keycap(d, cx - 38 + i * 26, t + 4, letter)
    for i, letter in enumerate('ASD'):
        keycap(d, cx - 38 + i * 26, t + 30, letter)
    save('spr_tut_controls', [img])

    img = blank('spr_tut_checkpoint')
    d, (l, t, r, b) = panel(img, 'CHECKPOINT', ['Hold inside for three seconds:', 'a crash restarts you here'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.line([cx - 10, t + 2, cx - 10, b], fill=TEXT, width=3)
    d.polygon([(cx - 8, t + 2), (cx + 24, t + 10), (cx - 8, t + 18)], fill=(90, 220, 120, 255))
    save('spr_tut_checkpoint', [img])

    img = blank('spr_tut_docking')
    d, (l, t, r, b) = panel(img, 'DOCKING', ['Rest in the zone'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.rectangle([cx - 34, cy - 24, cx + 34, cy + 24], outline=(90, 220, 120, 255), width=3)
    ship(d, cx, cy, 14)
    save('spr_tut_docking', [img])

    img = blank('spr_tutorial_losing_stars')
    d, (l, t, r, b) = panel(img, 'LOSING STARS', ['Every hit costs one star'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for i in range(3):
        star(d, cx - 44 + i * 44, cy, 17, HEAD if i < 2 else None, outline=HEAD)
    d.line([cx + 28, cy - 18, cx + 60, cy + 18], fill=(240, 80, 80, 255), width=4)
    save('spr_tutorial_losing_stars', [img])

    img = blank('spr_tutorial_loss_state')
    d, (l, t, r, b) = panel(img, 'OUT OF STARS', ['No stars left: the level', 'is lost, try again'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for i in range(3):
        star(d, cx - 40 + i * 40, cy, 14, None, outline=(150, 160, 180, 255))
    save('spr_tutorial_loss_state', [img])

    img = blank('spr_tut_targets')
    d, (l, t, r, b) = panel(img, 'TARGETS', ['Hit every target', 'to open the finish'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for k, colour in enumerate([(230, 60, 60, 255), (245, 245, 245, 255), (230, 60, 60, 255), (245, 245, 245, 255)]):
        rr = 40 - k * 10
        d.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=colour)
    save('spr_tut_targets', [img])

    img = blank('spr_tut_batteries')
    d, (l, t, r, b) = panel(img, 'BATTERIES', ['Fly through each', 'battery to charge it'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.rounded_rectangle([cx - 22, cy - 36, cx + 22, cy + 36], radius=6, outline=TEXT, width=3)
    d.rectangle([cx - 8, cy - 44, cx + 8, cy - 36], fill=TEXT)
    for i in range(3):
        d.rectangle([cx - 14, cy + 20 - i * 20, cx + 14, cy + 30 - i * 20], fill=(90, 220, 120, 255))
    save('spr_tut_batteries', [img])

    img = blank('spr_tut_vector_triangle')
    d, (l, t, r, b) = panel(img, 'VECTOR', ['Thrust points', 'the triangle'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.polygon([(cx, cy - 22), (cx + 22, cy + 16), (cx - 22, cy + 16)], outline=HEAD, width=3)
    arrow(d, cx, cy + 4, cx + 34, cy - 16, (120, 220, 255, 255), 3)
    save('spr_tut_vector_triangle', [img])

    img = blank('spr_tut_angled_gravity')
    d, (l, t, r, b) = panel(img, 'ANGLED GRAVITY', ['The pull follows the arrows'])
    for i in range(3):
        x = l + 40 + i * 55
        arrow(d, x, t + 6, x + 28, b - 4, (170, 120, 255, 255))
    save('spr_tut_angled_gravity', [img])

    img = blank('spr_tut_damage')
    d, (l, t, r, b) = panel(img, 'DAMAGED SHIP', ['One thruster misfires:', 'plan your burns'])
    cx, cy = (l + r) / 2, (t + b) / 2
    ship(d, cx, cy + 2, 20, 0.3)
    for i in range(4):
        a = 0.8 + i * 0.5
        d.line([cx + 30 + 6 * math.cos(a), cy + 6 * math.sin(a), cx + 30 + 18 * math.cos(a),
                cy + 18 * math.sin(a)], fill=(255, 150, 60, 255), width=3)
    save('spr_tut_damage', [img])

    img = blank('spr_magnetic_field')
    d, (l, t, r, b) = panel(img, 'MAGNETIC FIELD', ['Inside the field your', 'thrusters are cut'],
                            edge=(120, 160, 255, 255))
    cx, cy = (l + r) / 2, (t + b) / 2
    for k in range(4):
        d.arc([cx - 20 - 14 * k, cy - 8 - 5 * k, cx + 20 + 14 * k, cy + 8 + 5 * k], 0, 360,
              fill=(110, 170, 255, 255 - 40 * k), width=2)
    d.rectangle([cx - 18, cy - 6, cx, cy + 6], fill=(230, 60, 60, 255))
    d.rectangle([cx, cy - 6, cx + 18, cy + 6], fill=(200, 205, 215, 255))
    save('spr_magnetic_field', [img])

    img = blank('spr_gravity_warning')
    w, h = img.size
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], fill=(250, 200, 40, 255))
    for x in range(-h, w, 24):
        d.polygon([(x, h), (x + 12, h), (x + 12 + h, 0), (x + h, 0)], fill=(30, 30, 30, 255))
    d.rectangle([10, 10, w - 11, h - 11], fill=(250, 200, 40, 255))
    centred(d, w / 2, 20, 'WARNING', font(FONT, 26), (30, 30, 30, 255))
    centred(d, w / 2, 58, 'Strong gravity ahead', font(BODY, 15), (30, 30, 30, 255))
    arrow(d, w / 2, 82, w / 2, 110, (30, 30, 30, 255), 5)
    save('spr_gravity_warning', [img])


def vignette(size, colour, strength, lines=False):
    """A full-view overlay: clear in the middle, the colour towards the edges;
    drawn small and scaled up so the gradient stays smooth."""
    w, h = 320, 180
    small = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    px = small.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
            r = min(1.0, math.sqrt(dx * dx * 0.9 + dy * dy))
            a = max(0.0, (r - 0.45) / 0.55) ** 1.6
            px[x, y] = colour + (int(strength * a),)
    big = small.resize(size, Image.BILINEAR)
    if lines:
        d = ImageDraw.Draw(big)
        for y in range(0, size[1], 12):
            d.line([0, y, size[0], y], fill=colour + (28,), width=2)
        for k in range(6):
            x0 = 200 + k * 420
            pts = [(x0 + 40 * ((i * 37) % 5 - 2), i * 90) for i in range(17)]
            d.line(pts, fill=(200, 230, 255, 90), width=4)
    return big


def overlays(save, blank):
    size = blank('spr_star_loss').size
    save('spr_star_loss', [vignette(size, (230, 40, 40), 200)])
    save('spr_inside_field', [vignette(size, (70, 140, 255), 170, lines=True)])


def tutorial_and_overlays(save, blank):
    signs(save, blank)
    overlays(save, blank)
