"""The menus' art: the title, the start buttons with their labels, the
captioned buttons (their captions are drawn by the game in its fonts), the
level rows, the backdrop laid over the blurred scene, the panels and the lock.

Buttons have three frames: 0 normal (a dark glass panel, light text), 1
hovered (a light panel: the game draws its caption dark then), 2 pressed.
"""
import os

from PIL import Image, ImageDraw, ImageFont

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

# Panel tones of the three button states, and the level row's selected state.
NORMAL = ((24, 38, 62, 225), (110, 170, 230, 255))
HOVER = ((236, 242, 250, 240), (255, 255, 255, 255))
PRESSED = ((150, 162, 180, 235), (70, 90, 120, 255))
SELECTED = ((28, 58, 140, 240), (140, 190, 255, 255))


def _font(size):
    return ImageFont.truetype(FONT, size)


def _panel(size, tones, radius, border):
    fill, edge = tones
    image = Image.new('RGBA', size, (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    w, h = size
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=fill, outline=edge, width=border)
    # A soft highlight along the top third.
    top = tuple(min(255, c + 18) for c in fill[:3]) + (fill[3],)
    d.rounded_rectangle([border + 2, border + 2, w - border - 3, max(border + 3, h // 3)], radius=max(1, radius - 4),
                        fill=top)
    return image


def glass_panel(size, tones, radius=None, border=None):
    """A button panel with the corner and border the start buttons use,
    unless others are given."""
    return _panel(size, tones, radius or max(4, min(size) // 5), border or max(2, min(size) // 24))


def _label(image, text, colour, size):
    d = ImageDraw.Draw(image)
    font = _font(size)
    left, top, right, bottom = d.textbbox((0, 0), text, font=font)
    w, h = image.size
    d.text(((w - (right - left)) / 2 - left, (h - (bottom - top)) / 2 - top), text, font=font, fill=colour)


def _buttons(save, slots, name, label=None, radius=None, border=None):
    s = slots[name]
    size = (s['width'], s['height'])
    frames = []
    for tones, text in ((NORMAL, (255, 255, 255, 255)), (HOVER, (30, 40, 60, 255)), (PRESSED, (20, 28, 44, 255))):
        image = glass_panel(size, tones, radius, border)
        if label:
            _label(image, label, text, int(size[1] * 0.5))
        frames.append(image)
    save(name, frames[:s['frames']])


def _lock(save, slots):
    s = slots['spr_lock']
    image = Image.new('RGBA', (s['width'], s['height']), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    gold, dark = (235, 190, 70, 255), (90, 60, 10, 255)
    d.arc([26, 8, 70, 56], 180, 360, fill=(200, 205, 215, 255), width=9)
    d.line([(30, 30), (30, 46)], fill=(200, 205, 215, 255), width=9)
    d.line([(66, 30), (66, 46)], fill=(200, 205, 215, 255), width=9)
    d.rounded_rectangle([16, 42, 80, 90], radius=8, fill=gold, outline=dark, width=3)
    d.ellipse([42, 54, 54, 66], fill=dark)
    d.rectangle([46, 62, 50, 78], fill=dark)
    d.line([(22, 48), (22, 84)], fill=(255, 228, 150, 255), width=3)
    d.line([(20, 86), (76, 86)], fill=(170, 130, 40, 255), width=3)
    save('spr_lock', [image])


def _title(save, slots):
    s = slots['spr_title']
    image = Image.new('RGBA', (s['width'], s['height']), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    big, small = _font(118), _font(40)
    # The words sit on the lower part (the title is placed 128 px above the room's top),
    # clear of the room's left wall (64 px).
    # The start room's floor is light grey and its top wall dark: the words
    # are dark with a white rim, so they read on both.
    ink, blue, rim = (20, 32, 58, 255), (30, 80, 160, 255), (255, 255, 255, 255)
    d.text((96, 138), 'ORBIT', font=big, fill=ink, stroke_width=4, stroke_fill=rim)
    d.text((96, 250), 'COURIER', font=_font(96), fill=blue, stroke_width=4, stroke_fill=rim)
    # The orbit mark: gold on a dark ring, a parcel at its centre.
    d.ellipse([526, 156, 624, 254], outline=ink, width=16)
    d.ellipse([530, 160, 620, 250], outline=(255, 200, 60, 255), width=8)
    d.ellipse([563, 193, 587, 217], fill=(255, 200, 60, 255), outline=ink, width=3)
    d.text((660, 282), 'deliver. dock.', font=small, fill=ink)
    save('spr_title', [image])


def _backdrop(save, slots):
    s = slots['spr_main_menu_back']
    w, h = s['width'], s['height']
    image = Image.new('RGBA', (w, h), (8, 16, 32, 120))
    d = ImageDraw.Draw(image)
    # Darker bands at the top and the bottom frame the screen's contents.
    for i in range(40):
        alpha = 120 + (40 - i) * 2
        d.line([(0, i), (w, i)], fill=(8, 16, 32, alpha))
        d.line([(0, h - 1 - i), (w, h - 1 - i)], fill=(8, 16, 32, alpha))
    save('spr_main_menu_back', [image])


# The rows (top, bottom) of the detail panels' lighter bands; see _info_panel.
INFO_BANDS = ((81, 186), (298, 406), (490, 574))


def _info_panel(save, slots):
    """The level screen's two detail panels share this picture: the hardpoint
    panel (its title, then the Cannon, Energizer and Tractor Beam rows, each a
    label with its value below, then Targets over its number) and the world
    panel (Gravity, Pressure and Ship Damage, each a heading over its value).
    The lighter bands hold the first and third hardpoint rows whole, which is
    where the world panel's first two values stand too, and both panels' last
    value; every band edge lies in a gap of both panels' text, about halfway
    between a hardpoint value and the label below it, so no text sits on an
    edge. No rules and no highlight cross the panel."""
    s = slots['spr_gravity_back']
    w, h = s['width'], s['height']
    image = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=20, fill=(18, 30, 52, 215), outline=(110, 170, 230, 255), width=4)
    for top, bottom in INFO_BANDS:
        d.rounded_rectangle([14, top, w - 15, bottom - 1], radius=10, fill=(34, 52, 84, 225))
    save('spr_gravity_back', [image])


def _level_rows(save, slots):
    s = slots['spr_level_select']
    size = (s['width'], s['height'])
    frames = []
    for tones in (NORMAL, HOVER, PRESSED, SELECTED):
        fill, edge = tones
        image = Image.new('RGBA', size, fill[:3] + (255,))
        d = ImageDraw.Draw(image)
        d.rectangle([0, 0, size[0] - 1, size[1] - 1], outline=edge, width=3)
        d.line([(96, 12), (96, size[1] - 13)], fill=edge, width=2)
        frames.append(image)
    save('spr_level_select', frames)


def menus(save, slots):
    _title(save, slots)
    for name, label in (('spr_start_play', 'PLAY'), ('spr_start_sandbox', 'SANDBOX'),
                        ('spr_start_options', 'OPTIONS'), ('spr_quit', 'QUIT')):
        _buttons(save, slots, name, label)
    for name in ('spr_button', 'spr_button_back', 'spr_button_mode'):
        _buttons(save, slots, name)
    # The zone card's name is set large and centred left of the middle, near
    # the top: a tight corner and a thin border keep "Intermediate" inside.
    _buttons(save, slots, 'spr_button_zone', radius=40, border=10)
    _level_rows(save, slots)
    _lock(save, slots)
    _backdrop(save, slots)
    _info_panel(save, slots)
