"""The head-up display's art: the star and clock panel, the objective panel,
the view-edge arrows, the wreck fade, the keycaps and the thruster direction
marker. Sizes, origins and frame counts come from the asset table."""
import math

from PIL import Image, ImageDraw

PANEL_FILL = (14, 22, 38, 200)
PANEL_EDGE = (120, 180, 235, 255)
PANEL_LINE = (60, 96, 140, 255)


def hud_panel(blank, name):
    """A dark glass panel with a bright rim and a thin inner line."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=min(24, h // 3), fill=PANEL_FILL, outline=PANEL_EDGE, width=4)
    d.rounded_rectangle([9, 9, w - 10, h - 10], radius=min(16, h // 4), outline=PANEL_LINE, width=2)
    return image


def edge_arrow(blank, name, rgb, mark):
    """A chevron pointing up (angle 0 sits on the top edge and points out of
    the view), with a small mark that tells what it leads to."""
    image = blank(name)
    w, h = image.size
    cx = w / 2
    d = ImageDraw.Draw(image)
    tip = [(cx, 2), (w - 4, h * 0.62), (cx + w * 0.16, h * 0.52), (cx + w * 0.16, h - 3),
           (cx - w * 0.16, h - 3), (cx - w * 0.16, h * 0.52), (4, h * 0.62)]
    d.polygon(tip, fill=(20, 20, 24, 255))
    inner = [(cx, 9), (w - 13, h * 0.58), (cx + w * 0.09, h * 0.49), (cx + w * 0.09, h - 9),
             (cx - w * 0.09, h - 9), (cx - w * 0.09, h * 0.49), (13, h * 0.58)]
    d.polygon(inner, fill=rgb + (255,))
    y = h * 0.36
    if mark == 'ring':
        d.ellipse([cx - 5, y - 5, cx + 5, y + 5], outline=(255, 255, 255, 255), width=2)
    elif mark == 'dot':
        d.ellipse([cx - 4, y - 4, cx + 4, y + 4], fill=(255, 255, 255, 255))
    elif mark == 'bolt':
        d.line([(cx + 3, y - 6), (cx - 3, y), (cx + 3, y), (cx - 3, y + 6)], fill=(255, 255, 255, 255), width=2)
    elif mark == 'square':
        d.rectangle([cx - 4, y - 4, cx + 4, y + 4], outline=(255, 255, 255, 255), width=2)
    return image


def keycap(blank, name):
    """A keyboard key seen from above: a lit top face on a darker skirt."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=16, fill=(40, 46, 58, 230), outline=(170, 185, 205, 255), width=3)
    d.rounded_rectangle([12, 9, w - 13, h - 17], radius=11, fill=(70, 80, 98, 235), outline=(110, 124, 146, 255),
                        width=2)
    return image


def direction_marker(blank, name):
    """Frame 0: the push of a thruster, an arrow pointing right (angle 0).
    Frame 1: a turn sign, an arc with its head at the top right, turned over
    by a negative x scale. Frame 2: the push of a turning thruster, a thinner
    arrow of another colour, drawn over the turn sign."""
    frames = []
    image = blank(name)
    w, h = image.size
    cy = h / 2
    d = ImageDraw.Draw(image)
    d.polygon([(w - 3, cy), (w - 30, 5), (w - 30, cy - 10), (4, cy - 10), (4, cy + 10), (w - 30, cy + 10),
               (w - 30, h - 6)], fill=(255, 196, 40, 255), outline=(40, 30, 10, 255))
    frames.append(image)
    image = blank(name)
    d = ImageDraw.Draw(image)
    box = [w / 2 - 26, cy - 26, w / 2 + 26, cy + 26]
    d.arc(box, start=200, end=330, fill=(90, 220, 255, 255), width=8)
    d.arc(box, start=20, end=150, fill=(90, 220, 255, 255), width=8)
    for start in (330, 150):
        a = math.radians(start)
        x, y = w / 2 + 26 * math.cos(a), cy + 26 * math.sin(a)
        t = math.radians(start + 90)
        d.polygon([(x + 12 * math.cos(t), y + 12 * math.sin(t)),
                   (x - 9 * math.cos(a) - 4 * math.cos(t), y - 9 * math.sin(a) - 4 * math.sin(t)),
                   (x + 9 * math.cos(a) - 4 * math.cos(t), y + 9 * math.sin(a) - 4 * math.sin(t))],
                  fill=(90, 220, 255, 255))
    frames.append(image)
    image = blank(name)
    d = ImageDraw.Draw(image)
    d.polygon([(w - 10, cy), (w - 30, cy - 12), (w - 30, cy - 5), (w / 2, cy - 5), (w / 2, cy + 5),
               (w - 30, cy + 5), (w - 30, cy + 12)], fill=(255, 120, 60, 255), outline=(50, 20, 10, 255))
    frames.append(image)
    return frames


def hud(save, blank):
    save('spr_star_grid', [hud_panel(blank, 'spr_star_grid')])
    save('spr_objective', [hud_panel(blank, 'spr_objective')])
    fade = blank('spr_death_fade')
    fade.putpixel((0, 0), (40, 0, 0, 150))
    save('spr_death_fade', [fade])
    save('spr_objective_arrow', [edge_arrow(blank, 'spr_objective_arrow', (235, 70, 60), 'ring')])
    save('spr_pickup_arrow', [edge_arrow(blank, 'spr_pickup_arrow', (70, 150, 255), 'square')])
    save('spr_charge_arrow', [edge_arrow(blank, 'spr_charge_arrow', (250, 210, 40), 'bolt')])
    save('spr_docking_arrow', [edge_arrow(blank, 'spr_docking_arrow', (60, 210, 110), 'dot')])
    save('spr_key_grid', [keycap(blank, 'spr_key_grid')])
    save('spr_vector_indicator', direction_marker(blank, 'spr_vector_indicator'))
