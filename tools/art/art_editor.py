"""The level editor's cell cursor: one pixel that the editor stretches over a
whole grid cell, a pale blue wash that lets the grid and the pieces under it
show through."""


def editor(save, blank):
    cursor = blank('spr_preview')
    cursor.putpixel((0, 0), (120, 190, 255, 96))
    save('spr_preview', [cursor])
