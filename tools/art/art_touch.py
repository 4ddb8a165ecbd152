"""The on-screen controls' art: the touch-zone overlay and its horizontal
strip, the zones' hit fill, the sprite thrust button, the four slider tracks
and their knobs, and the aimed gun's crosshair. Sizes, origins and frame
counts come from the asset table."""
from PIL import ImageDraw

GLASS = (14, 22, 38, 120)
RIM = (120, 180, 235, 200)
INNER = (60, 96, 140, 160)
KNOB = (235, 240, 250, 255)
KNOB_EDGE = (40, 60, 90, 255)

# The layout's strips at the edges set by the game start: the bottom strip
# from y 1184, the side column from x 2304 and y 164.
UI_TOP, UI_TOP2, UI_LEFT = 1184, 164, 2304


def overlay(blank, name):
    """The strips the touch zones lie in, as dark glass with a bright rim
    along their inner edges; the play area stays clear."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rectangle([0, UI_TOP, w - 1, h - 1], fill=GLASS)
    d.rectangle([UI_LEFT, UI_TOP2, w - 1, UI_TOP - 1], fill=GLASS)
    d.line([(0, UI_TOP), (UI_LEFT, UI_TOP)], fill=RIM, width=6)
    d.line([(UI_LEFT, UI_TOP2), (UI_LEFT, UI_TOP)], fill=RIM, width=6)
    d.line([(UI_LEFT, UI_TOP2), (w - 1, UI_TOP2)], fill=RIM, width=6)
    return image


def strip(blank, name):
    """The horizontal variant: the bottom strip alone."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, w - 1, h - 1], fill=GLASS)
    d.line([(0, 2), (w - 1, 2)], fill=RIM, width=6)
    return image


def hit(blank, name):
    """One texel, stretched over a held zone: a faint white wash."""
    image = blank(name)
    image.putpixel((0, 0), (255, 255, 255, 70))
    return image


def thrust_button(blank, name):
    """A round glass button standing on its bottom centre."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.ellipse([6, 6, w - 7, h - 7], fill=GLASS[:3] + (170,), outline=RIM, width=8)
    d.ellipse([26, 26, w - 27, h - 27], outline=INNER, width=4)
    return image


def track(blank, name, horizontal, two_way):
    """A slider's track: a rounded glass bar with tick marks at the dead zone
    and the end stops, and for a two-way slider a centre mark."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=24, fill=GLASS[:3] + (160,), outline=RIM, width=5)
    if horizontal:
        d.line([(16, h // 2), (w - 17, h // 2)], fill=INNER, width=6)
        marks = [w // 2] if two_way else [30]
        for x in marks:
            d.line([(x, 18), (x, h - 19)], fill=RIM, width=4)
    else:
        d.line([(w // 2, 16), (w // 2, h - 17)], fill=INNER, width=6)
        marks = [h // 2] if two_way else [h - 30]
        for y in marks:
            d.line([(18, y), (w - 19, y)], fill=RIM, width=4)
    return image


def knob(blank, name):
    """The slider's knob: a bright bar across the track."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, w - 1, h - 1], fill=KNOB, outline=KNOB_EDGE, width=2)
    # Grip ridges across the middle, so the knob reads as something to drag.
    for k in (-6, 0, 6):
        if w > h:
            d.line([(w // 2 + k, 3), (w // 2 + k, h - 4)], fill=KNOB_EDGE, width=2)
        else:
            d.line([(3, h // 2 + k), (w - 4, h // 2 + k)], fill=KNOB_EDGE, width=2)
    return image


def crosshair(blank, name):
    """A ring with four ticks and a centre dot."""
    image = blank(name)
    w, h = image.size
    d = ImageDraw.Draw(image)
    c = w / 2
    # Drawn three times, dark and wide under bright and narrow, so it shows
    # on light and dark ground alike.
    for colour, width in (((40, 16, 14, 255), 8), ((255, 90, 70, 255), 4), ((255, 200, 190, 255), 1)):
        d.ellipse([8, 8, w - 9, h - 9], outline=colour, width=width)
        for a, b in (((c, 2), (c, 18)), ((c, h - 19), (c, h - 3)), ((2, c), (18, c)), ((w - 19, c), (w - 3, c))):
            d.line([a, b], fill=colour, width=width)
    d.ellipse([c - 3, c - 3, c + 3, c + 3], fill=(255, 255, 255, 255))
    return image


def touch(save, blank):
    save('spr_android_button_combined', [overlay(blank, 'spr_android_button_combined')])
    save('spr_android_button_hor', [strip(blank, 'spr_android_button_hor')])
    save('spr_android_button_hit', [hit(blank, 'spr_android_button_hit')])
    save('spr_digital_button', [thrust_button(blank, 'spr_digital_button')])
    save('spr_slider_hor', [track(blank, 'spr_slider_hor', True, False)])
    save('spr_slider_vert', [track(blank, 'spr_slider_vert', False, False)])
    save('spr_slider_combined_hor', [track(blank, 'spr_slider_combined_hor', True, True)])
    save('spr_slider_combined_vert', [track(blank, 'spr_slider_combined_vert', False, True)])
    save('spr_slider_bar_hor', [knob(blank, 'spr_slider_bar_hor')])
    save('spr_slider_bar_vert', [knob(blank, 'spr_slider_bar_vert')])
    save('spr_crosshair', [crosshair(blank, 'spr_crosshair')])
