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


HEAD_SIZE, BODY_SIZE, LINE = 40, 30, 38
PAD = 18


def panel(image, title, lines, edge=EDGE):
    """A rounded sign: heading at the top, lines at the bottom, room for an
    icon between them; returns the drawing and the icon box. The levels show
    their room at half size on a 1280x720 window, so heading and lines are
    set at 40 and 30 pixels: 20 and 15 pixels high on that screen."""
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=22, fill=PANEL, outline=edge, width=5)
    centred(d, w / 2, PAD - 2, title, font(FONT, HEAD_SIZE), HEAD)
    body = font(BODY, BODY_SIZE)
    y = h - PAD - LINE * len(lines)
    for line in lines:
        assert d.textlength(line, font=body) <= w - 2 * PAD, line
        centred(d, w / 2, y, line, body, TEXT)
        y += LINE
    top = PAD + HEAD_SIZE + 12
    bottom = h - PAD - LINE * len(lines) - 8
    assert bottom - top >= 40, (title, bottom - top)
    return d, (PAD, top, w - PAD, bottom)


def keycap(d, x, y, letter, width=52, size=48, label=30):
    d.rounded_rectangle([x, y, x + width, y + size], radius=8, fill=(235, 238, 245, 255),
                        outline=(90, 100, 120, 255), width=3)
    d.line([x + 6, y + size - 5, x + width - 6, y + size - 5], fill=(170, 178, 192, 255), width=3)
    f = font(FONT, label)
    left, top, right, bottom = d.textbbox((0, 0), letter, font=f)
    d.text((x + (width - (right - left)) / 2 - left, y + (size - 6 - (bottom - top)) / 2 - top), letter, font=f,
           fill=(30, 34, 44, 255))


def mouse(d, cx, cy, k=1.0):
    """A mouse with its left button lit: the button that fires."""
    d.rounded_rectangle([cx - 22 * k, cy - 32 * k, cx + 22 * k, cy + 32 * k], radius=int(20 * k),
                        fill=(235, 238, 245, 255), outline=(90, 100, 120, 255), width=3)
    d.pieslice([cx - 22 * k, cy - 32 * k, cx + 22 * k, cy + 12 * k], 180, 270, fill=(255, 200, 60, 255),
               outline=(90, 100, 120, 255), width=3)
    d.line([cx, cy - 32 * k, cx, cy - 8 * k], fill=(90, 100, 120, 255), width=3)
    d.line([cx - 20 * k, cy - 8 * k, cx + 20 * k, cy - 8 * k], fill=(90, 100, 120, 255), width=3)


def star(d, cx, cy, r, fill, outline=None, width=3):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.polygon(pts, fill=fill)
    if outline:
        d.line(pts + [pts[0]], fill=outline, width=width, joint='curve')


def ship(d, cx, cy, k, angle=0.0, colour=(200, 210, 230, 255)):
    pts = [(0, -1.0), (0.7, 0.8), (0, 0.45), (-0.7, 0.8)]
    ca, sa = math.cos(angle), math.sin(angle)
    d.polygon([(cx + k * (x * ca - y * sa), cy + k * (x * sa + y * ca)) for x, y in pts], fill=colour,
              outline=(60, 70, 90, 255))


def arrow(d, x1, y1, x2, y2, colour, width=6):
    d.line([x1, y1, x2, y2], fill=colour, width=width)
    a = math.atan2(y2 - y1, x2 - x1)
    head = 16
    d.polygon([(x2, y2), (x2 - head * math.cos(a - 0.5), y2 - head * math.sin(a - 0.5)),
               (x2 - head * math.cos(a + 0.5), y2 - head * math.sin(a + 0.5))], fill=colour)


def battery(d, cx, cy, filled):
    d.rounded_rectangle([cx - 26, cy - 40, cx + 26, cy + 40], radius=8, outline=TEXT, width=5)
    d.rectangle([cx - 10, cy - 50, cx + 10, cy - 40], fill=TEXT)
    for i in range(filled):
        d.rectangle([cx - 16, cy + 22 - i * 22, cx + 16, cy + 32 - i * 22], fill=(90, 220, 120, 255))


def signs(save, blank):
    # Sized to end short of level 1's start, which lies just beyond its
    # lower right corner: the keys and what they do, then how to stop.
    img = blank('spr_tut_controls')
    d, (l, t, r, b) = panel(img, 'CONTROLS', ['SPACE stops the ship'])
    for i, letter in enumerate('QWE'):
        keycap(d, l + 4 + i * 46, t, letter, width=40, size=38, label=26)
    for i, letter in enumerate('ASD'):
        keycap(d, l + 4 + i * 46, t + 44, letter, width=40, size=38, label=26)
    d.text((l + 150, t + 2), 'thrusters', font=font(BODY, BODY_SIZE), fill=TEXT)
    keycap(d, l + 150, t + 44, 'SPACE', width=r - l - 154, size=38, label=24)
    save('spr_tut_controls', [img])

    img = blank('spr_tut_checkpoint')
    d, (l, t, r, b) = panel(img, 'CHECKPOINT', ['Stay inside for three seconds:', 'after a crash you start here'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.rectangle([cx - 70, t + 2, cx + 70, b], outline=(230, 190, 40, 255), width=4)
    d.line([cx - 16, t + 10, cx - 16, b - 8], fill=TEXT, width=5)
    d.polygon([(cx - 13, t + 10), (cx + 36, t + 24), (cx - 13, t + 38)], fill=(230, 190, 40, 255))
    save('spr_tut_checkpoint', [img])

    img = blank('spr_tut_docking')
    d, (l, t, r, b) = panel(img, 'DOCKING', ['Stay wholly inside the', 'finish for three seconds'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.rectangle([cx - 70, t + 2, cx + 70, b], outline=(90, 220, 120, 255), width=4)
    ship(d, cx, cy, 28)
    save('spr_tut_docking', [img])

    img = blank('spr_tutorial_losing_stars')
    d, (l, t, r, b) = panel(img, 'LOSING STARS', ['Each crash costs a star;', 'press any key to fly on'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for i in range(3):
        star(d, cx - 80 + i * 80, cy, 34, HEAD if i < 2 else None, outline=HEAD)
    d.line([cx + 50, cy - 34, cx + 110, cy + 34], fill=(240, 80, 80, 255), width=7)
    save('spr_tutorial_losing_stars', [img])

    img = blank('spr_tutorial_loss_state')
    d, (l, t, r, b) = panel(img, 'OUT OF STARS', ['With no star left the', 'level is lost: try again'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for i in range(3):
        star(d, cx - 80 + i * 80, cy, 34, None, outline=(150, 160, 180, 255))
    save('spr_tutorial_loss_state', [img])

    img = blank('spr_tut_targets')
    d, (l, t, r, b) = panel(img, 'TARGETS', ['The gun aims at the', 'pointer; LEFT CLICK fires.', 'Hit every target to', 'open the finish'])
    cx, cy = (l + r) / 2, (t + b) / 2
    for k, colour in enumerate([(230, 60, 60, 255), (245, 245, 245, 255), (230, 60, 60, 255), (245, 245, 245, 255)]):
        rr = 46 - k * 11
        d.ellipse([cx - 60 - rr, cy - rr, cx - 60 + rr, cy + rr], fill=colour)
    mouse(d, cx + 80, cy)
    save('spr_tut_targets', [img])

    img = blank('spr_tut_batteries')
    d, (l, t, r, b) = panel(img, 'BATTERIES', ['LEFT CLICK by a battery\'s', 'open side, then stay', 'close until it is full'])
    cx, cy = (l + r) / 2, (t + b) / 2
    battery(d, cx - 70, cy + 6, 2)
    d.line([(cx - 40, cy - 10), (cx - 20, cy + 2), (cx - 6, cy - 14), (cx + 10, cy)], fill=(255, 255, 172, 255), width=5)
    mouse(d, cx + 70, cy + 4)
    save('spr_tut_batteries', [img])

    img = blank('spr_tut_vector_triangle')
    d, (l, t, r, b) = panel(img, 'ARROWS', ['The arrow on each', 'control shows', 'where it pushes'])
    cx, cy = (l + r) / 2, (t + b) / 2
    d.polygon([(cx - 30, cy - 30), (cx + 30, cy - 30), (cx + 30, cy + 30), (cx - 30, cy + 30)],
              outline=(120, 180, 235, 255), width=4)
    arrow(d, cx - 16, cy + 16, cx + 18, cy - 18, HEAD, 6)
    save('spr_tut_vector_triangle', [img])

    img = blank('spr_tut_angled_gravity')
    d, (l, t, r, b) = panel(img, 'ANGLED GRAVITY', ['Here gravity pulls', 'the way the arrows point'])
    for i in range(4):
        x = l + 40 + i * 90
        arrow(d, x, t + 6, x + 44, b - 4, (170, 120, 255, 255))
    save('spr_tut_angled_gravity', [img])

    img = blank('spr_tut_damage')
    d, (l, t, r, b) = panel(img, 'DAMAGED SHIP', ['Now and then a thruster', 'fires by itself: steer back'])
    cx, cy = (l + r) / 2, (t + b) / 2
    ship(d, cx, cy + 2, 34, 0.3)
    for i in range(4):
        a = 0.8 + i * 0.5
        d.line([cx + 50 + 8 * math.cos(a), cy + 8 * math.sin(a), cx + 50 + 28 * math.cos(a),
                cy + 28 * math.sin(a)], fill=(255, 150, 60, 255), width=5)
    save('spr_tut_damage', [img])

    img = blank('spr_magnetic_field')
    d, (l, t, r, b) = panel(img, 'ELECTRIC FIELD', ['Inside the field your', 'thrusters do not fire'],
                            edge=(120, 160, 255, 255))
    cx, cy = (l + r) / 2, (t + b) / 2
    for k in range(4):
        d.arc([cx - 36 - 24 * k, cy - 14 - 8 * k, cx + 36 + 24 * k, cy + 14 + 8 * k], 0, 360,
              fill=(110, 170, 255, 255 - 40 * k), width=4)
    d.rectangle([cx - 30, cy - 10, cx, cy + 10], fill=(230, 60, 60, 255))
    d.rectangle([cx, cy - 10, cx + 30, cy + 10], fill=(200, 205, 215, 255))
    save('spr_magnetic_field', [img])

    img = blank('spr_gravity_warning')
    w, h = img.size
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], fill=(250, 200, 40, 255))
    for x in range(-h, w, 32):
        d.polygon([(x, h), (x + 16, h), (x + 16 + h, 0), (x + h, 0)], fill=(30, 30, 30, 255))
    d.rectangle([12, 12, w - 13, h - 13], fill=(250, 200, 40, 255))
    centred(d, w / 2, 18, 'WARNING', font(FONT, 42), (30, 30, 30, 255))
    centred(d, w / 2, 70, 'Strong gravity ahead', font(BODY, 30), (30, 30, 30, 255))
    for x in (44, w - 44):
        arrow(d, x, 30, x, h - 26, (30, 30, 30, 255), 8)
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
