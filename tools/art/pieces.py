"""Pieces and their outlines: six shapes in eight colours.

A piece and its outline share canvas and silhouette, so an outline is always
the exact place its piece fits. Shapes fill their canvas almost to the edge
because a matched piece is blown up to flood the whole screen with its colour."""

import math

from draw import canvas, ellipse, glossy_fill, regular_polygon, rounded_polygon, rounded_rect, save, shine
from palette import PIECE_COLOURS, WHITE, darker, lighter

SHAPE_CANVAS = {
    "circle": (400, 400),
    "square": (400, 400),
    "triangle": (400, 400),
    "pentagon": (400, 400),
    "oval": (400, 280),
    "rectangle": (400, 280),
}
MARGIN = 12


def shape_path(ctx, shape, w, h):
    m = MARGIN
    if shape == "circle":
        ellipse(ctx, w / 2, h / 2, w / 2 - m, h / 2 - m)
    elif shape == "oval":
        ellipse(ctx, w / 2, h / 2, w / 2 - m, h / 2 - m)
    elif shape == "square":
        rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m, 50)
    elif shape == "rectangle":
        rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m, 40)
    elif shape == "triangle":
        side = w - 2 * m
        height = side * math.sqrt(3) / 2
        top = (h - height) / 2 - 10
        pts = [(w / 2, top), (w - m, top + height), (m, top + height)]
        rounded_polygon(ctx, pts, 34)
    elif shape == "pentagon":
        # Scale the regular pentagon so it fills the canvas width; centre its box.
        radius = (w / 2 - m) / math.cos(math.radians(18))
        pts = regular_polygon(0, 0, radius, 5)
        ys = [p[1] for p in pts]
        dy = h / 2 - (min(ys) + max(ys)) / 2
        rounded_polygon(ctx, [(x + w / 2, y + dy) for x, y in pts], 32)
    else:
        raise ValueError(shape)


def piece(shape, colour_name):
    w, h = SHAPE_CANVAS[shape]
    colour = PIECE_COLOURS[colour_name]
    surface, ctx = canvas(w, h)
    box = (MARGIN, MARGIN, w - 2 * MARGIN, h - 2 * MARGIN)
    shape_path(ctx, shape, w, h)
    glossy_fill(ctx, colour, box)
    ctx.save()
    ctx.clip_preserve()
    shine(ctx, box, 0.5)
    ctx.restore()
    shape_path(ctx, shape, w, h)
    ctx.set_source_rgb(*darker(colour, 0.28))
    ctx.set_line_width(9)
    ctx.stroke()
    return surface


def outline(shape, colour_name):
    """The hollow target: a pale wash of the colour inside a thick rim of it,
    with a dashed white line running round inside the rim."""
    w, h = SHAPE_CANVAS[shape]
    colour = PIECE_COLOURS[colour_name]
    surface, ctx = canvas(w, h)
    rim = 26
    shape_path(ctx, shape, w, h)
    ctx.set_source_rgba(*lighter(colour, 0.6), 0.55)
    ctx.fill_preserve()
    # Everything below is stroked inside the silhouette, so the outer edge is the piece's.
    ctx.save()
    ctx.clip_preserve()
    ctx.set_source_rgb(*colour)
    ctx.set_line_width(rim * 2)
    ctx.stroke_preserve()
    ctx.set_line_cap(0)  # butt: dashes end square across the band
    ctx.set_dash([22, 14])
    ctx.set_source_rgba(*WHITE, 0.95)
    ctx.set_line_width(rim * 2 - 10)
    ctx.stroke_preserve()
    ctx.set_dash([])
    ctx.set_source_rgb(*colour)
    ctx.set_line_width(rim * 2 - 22)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*darker(colour, 0.3))
    ctx.set_line_width(8)
    ctx.stroke()
    ctx.restore()
    return surface


def generate(root, wanted):
    for shape in SHAPE_CANVAS:
        for colour_name in PIECE_COLOURS:
            base = f"images/{shape}/{shape}_{colour_name}"
            save(piece(shape, colour_name), root, base + ".png")
            save(outline(shape, colour_name), root, base + "_target.png")
