"""Twelve friendly animals that peek in during play and greet the child in the menus.

Each is drawn once facing right (the "_left" image: it comes in from the left
edge and looks into the screen) and mirrored for "_right". Every animal is one
body plan - round body, big head, waving paw - with its own ears, face and
extras, so they read as different creatures at a glance."""

import math

import cairo

from draw import canvas, ellipse, glossy_fill, rounded_polygon, save, soft_shadow
from palette import INK, PIECE_COLOURS, WHITE, darker, lighter, mix

W, H = 520, 600
HEAD = (290, 235, 150)
BODY = (215, 425, 160, 150)

ANIMALS = {
    "blue1": ("elephant", PIECE_COLOURS["blue"]),
    "green": ("frog", PIECE_COLOURS["green"]),
    "green2": ("dinosaur", mix(PIECE_COLOURS["green"], (0.2, 0.8, 0.6), 0.45)),
    "lightblue": ("bear", PIECE_COLOURS["lightblue"]),
    "lightblue2": ("monster", mix(PIECE_COLOURS["lightblue"], (0.3, 0.95, 0.95), 0.4)),
    "orange1": ("fox", PIECE_COLOURS["orange"]),
    "orange2": ("lion", mix(PIECE_COLOURS["orange"], PIECE_COLOURS["yellow"], 0.3)),
    "pink1": ("pig", PIECE_COLOURS["pink"]),
    "pink2": ("bunny", lighter(PIECE_COLOURS["pink"], 0.2)),
    "red1": ("cat", PIECE_COLOURS["red"]),
    "red2": ("mouse", mix(PIECE_COLOURS["red"], PIECE_COLOURS["pink"], 0.25)),
    "yellow1": ("chick", PIECE_COLOURS["yellow"]),
}


def blob(ctx, path_fn, colour, box, edge=0.3, width=7):
    path_fn(ctx)
    glossy_fill(ctx, colour, box, highlight=0.45, shade=0.2)
    ctx.set_source_rgb(*darker(colour, edge))
    ctx.set_line_width(width)
    ctx.stroke()


def oval(cx, cy, rx, ry, angle=0.0):
    return (lambda c: ellipse(c, cx, cy, rx, ry, angle)), (cx - rx, cy - ry, 2 * rx, 2 * ry)


def shape(ctx, colour, cx, cy, rx, ry, angle=0.0, edge=0.3, width=7):
    path, box = oval(cx, cy, rx, ry, angle)
    blob(ctx, path, colour, box, edge, width)


def poly(ctx, colour, pts, radius=10, edge=0.3):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    box = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
    blob(ctx, lambda c: rounded_polygon(c, pts, radius), colour, box, edge)


def eyes(ctx, y=215, xs=(318, 392), size=30):
    for x in xs:
        ellipse(ctx, x, y, size * 0.82, size)
        ctx.set_source_rgb(*WHITE)
        ctx.fill_preserve()
        ctx.set_source_rgba(*INK, 0.6)
        ctx.set_line_width(4)
        ctx.stroke()
        ellipse(ctx, x + size * 0.22, y + size * 0.1, size * 0.5, size * 0.58)
        ctx.set_source_rgb(*INK)
        ctx.fill()
        ellipse(ctx, x + size * 0.06, y - size * 0.18, size * 0.18, size * 0.18)
        ctx.set_source_rgb(*WHITE)
        ctx.fill()


def smile(ctx, cx=360, cy=272, r=34, wide=False):
    ctx.new_sub_path()
    span = (0.12, 0.88) if wide else (0.2, 0.8)
    ctx.arc(cx, cy, r, span[0] * math.pi, span[1] * math.pi)
    ctx.set_source_rgb(*INK)
    ctx.set_line_width(8)
    ctx.stroke()


def cheeks(ctx, xs=(272, 440), y=285):
    for x in xs:
        ellipse(ctx, x, y, 24, 15)
        ctx.set_source_rgba(1.0, 0.35, 0.45, 0.45)
        ctx.fill()


def nose(ctx, x=372, y=258, r=13, colour=INK):
    ellipse(ctx, x, y, r * 1.2, r)
    ctx.set_source_rgb(*colour)
    ctx.fill()


def whiskers(ctx, x=372, y=268):
    ctx.set_source_rgba(*INK, 0.7)
    ctx.set_line_width(4)
    for dy in (-8, 6):
        ctx.move_to(x + 30, y + dy)
        ctx.line_to(x + 95, y + dy * 2.2 - 4)
        ctx.move_to(x - 30, y + dy)
        ctx.line_to(x - 95, y + dy * 2.2 - 4)
    ctx.stroke()


def pointy_ears(ctx, colour, inner, tips=None):
    for base_x, tip in ((185, (175, 60)), (320, (360, 45))):
        pts = [(base_x - 50, 170), tip, (base_x + 70, 130)]
        poly(ctx, colour, pts, 14)
        ix = [(base_x - 25, 160), (tip[0] + (base_x - tip[0]) * 0.15, tip[1] + 28), (base_x + 45, 135)]
        rounded_polygon(ctx, ix, 8)
        ctx.set_source_rgb(*(tips or inner))
        ctx.fill()


def round_ears(ctx, colour, inner, r=48):
    for x, y in ((180, 120), (355, 100)):
        shape(ctx, colour, x, y, r, r)
        ellipse(ctx, x, y, r * 0.55, r * 0.55)
        ctx.set_source_rgb(*inner)
        ctx.fill()


def tail_curl(ctx, colour, tip=None, bushy=False):
    if bushy:
        shape(ctx, colour, 100, 420, 66, 115, -0.5)
        if tip:
            shape(ctx, tip, 70, 332, 38, 44, -0.5, edge=0.1)
        return
    ctx.move_to(70, 470)
    ctx.curve_to(10, 430, 20, 350, 70, 360)
    ctx.set_source_rgb(*darker(colour, 0.3))
    ctx.set_line_width(26)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*colour)
    ctx.set_line_width(16)
    ctx.stroke()


def body(ctx, colour, belly=True):
    cx, cy, rx, ry = BODY
    for fx in (140, 290):
        shape(ctx, darker(colour, 0.12), fx, 560, 62, 30)
    shape(ctx, colour, cx, cy, rx, ry)
    if belly:
        ellipse(ctx, cx + 30, cy + 25, rx * 0.58, ry * 0.62)
        ctx.set_source_rgba(*WHITE, 0.45)
        ctx.fill()


def waving_arm(ctx, colour):
    shape(ctx, colour, 400, 400, 36, 68, -0.5)


def head(ctx, colour):
    cx, cy, r = HEAD
    shape(ctx, colour, cx, cy, r, r * 0.94)


def draw_animal(kind, colour):
    surface, ctx = canvas(W, H)
    inner = lighter(colour, 0.55)
    pale = lighter(colour, 0.7)
    shadow = lambda c: ellipse(c, 230, 572, 200, 24)
    shadow(ctx)
    ctx.set_source_rgba(0, 0, 0, 0.12)
    ctx.fill()

    # Behind the body: tails, spikes, mane.
    if kind == "dinosaur":
        poly(ctx, colour, [(110, 470), (0, 520), (120, 545)], 20)
        for x, y in ((95, 330), (150, 275), (215, 250)):
            poly(ctx, lighter(colour, 0.35), [(x - 35, y + 35), (x - 10, y - 40), (x + 30, y + 30)], 10)
    elif kind == "fox":
        tail_curl(ctx, colour, tip=WHITE, bushy=True)
    elif kind == "cat":
        tail_curl(ctx, colour)
    elif kind == "mouse":
        ctx.move_to(80, 500)
        ctx.curve_to(0, 480, 30, 380, 10, 340)
        ctx.set_source_rgb(*darker(colour, 0.2))
        ctx.set_line_width(10)
        ctx.stroke()
    elif kind == "pig":
        ctx.move_to(70, 430)
        ctx.curve_to(30, 400, 60, 370, 40, 350)
        ctx.set_source_rgb(*darker(colour, 0.2))
        ctx.set_line_width(10)
        ctx.stroke()
    elif kind == "bunny":
        shape(ctx, WHITE, 70, 450, 45, 45, edge=0.15)

    body(ctx, colour, belly=kind not in ("monster",))
    if kind == "chick":
        shape(ctx, darker(colour, 0.05), 130, 420, 60, 95, 0.5)
    if kind == "dinosaur":
        for x, y in ((160, 470), (250, 500), (205, 390)):
            ellipse(ctx, x, y, 22, 16)
            ctx.set_source_rgba(*darker(colour, 0.25), 0.5)
            ctx.fill()

    # Behind the head: ears and mane.
    if kind == "lion":
        mane = darker(mix(colour, PIECE_COLOURS["red"], 0.3), 0.15)
        cx, cy, r = HEAD
        pts = []
        for k in range(28):
            a = 2 * math.pi * k / 28
            rr = r * (1.32 if k % 2 == 0 else 1.12)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.96))
        poly(ctx, mane, pts, 14)
        round_ears(ctx, colour, inner, 38)
    elif kind in ("bear",):
        round_ears(ctx, colour, inner)
    elif kind == "mouse":
        round_ears(ctx, colour, lighter(PIECE_COLOURS["pink"], 0.5), 78)
    elif kind in ("cat", "fox"):
        pointy_ears(ctx, colour, inner, tips=INK if kind == "fox" else lighter(PIECE_COLOURS["pink"], 0.4))
    elif kind == "pig":
        for x, ang in ((190, -0.5), (350, 0.4)):
            poly(ctx, colour, [(x - 45, 150), (x + (25 if ang > 0 else -25), 65), (x + 45, 130)], 14)
    elif kind == "bunny":
        for x, ang in ((215, -0.25), (330, 0.2)):
            shape(ctx, colour, x, 100, 40, 95, ang)
            ellipse(ctx, x, 105, 19, 66, ang)
            ctx.set_source_rgb(*lighter(PIECE_COLOURS["pink"], 0.45))
            ctx.fill()
    elif kind == "monster":
        for x, top in ((230, (195, 32)), (345, (385, 28))):
            ctx.move_to(x, 120)
            ctx.line_to(*top)
            ctx.set_source_rgb(*darker(colour, 0.35))
            ctx.set_line_width(10)
            ctx.stroke()
            shape(ctx, PIECE_COLOURS["yellow"], top[0], top[1] + 10, 24, 24)

    head(ctx, colour)
    if kind == "elephant":
        shape(ctx, lighter(colour, 0.15), 185, 240, 100, 125, 0.15)
        ellipse(ctx, 185, 240, 62, 88, 0.15)
        ctx.set_source_rgba(*lighter(PIECE_COLOURS["pink"], 0.3), 0.7)
        ctx.fill()
    if kind == "frog":
        for x, y in ((300, 100), (400, 115)):
            shape(ctx, colour, x, y, 52, 50)
    if kind == "chick":
        for k, a in enumerate((-0.5, 0.0, 0.5)):
            shape(ctx, darker(colour, 0.08), 280 + 25 * k, 80 + abs(a) * 20, 14, 40, a, width=5)

    waving_arm(ctx, colour)

    # Face.
    if kind == "frog":
        eyes(ctx, y=105, xs=(300, 400), size=32)
        smile(ctx, cx=365, cy=255, r=60, wide=True)
        cheeks(ctx, xs=(262, 440), y=270)
    else:
        eyes(ctx)
        cheeks(ctx)
    if kind in ("bear", "lion", "fox", "cat", "mouse", "bunny"):
        muzzle = WHITE if kind == "fox" else pale
        ellipse(ctx, 372, 275, 62, 44)
        ctx.set_source_rgba(*muzzle, 0.9)
        ctx.fill()
        nose(ctx, colour=lighter(PIECE_COLOURS["pink"], 0.1) if kind in ("mouse", "bunny") else INK)
        smile(ctx, cx=372, cy=268, r=26)
        if kind in ("cat", "mouse", "bunny"):
            whiskers(ctx)
    elif kind == "pig":
        shape(ctx, lighter(colour, 0.3), 395, 268, 48, 36)
        for dx in (-14, 14):
            ellipse(ctx, 395 + dx, 268, 7, 11)
            ctx.set_source_rgb(*darker(colour, 0.45))
            ctx.fill()
        smile(ctx, cx=380, cy=300, r=22)
    elif kind == "elephant":
        ctx.move_to(385, 250)
        ctx.curve_to(450, 265, 455, 345, 480, 318)
        ctx.set_source_rgb(*darker(colour, 0.3))
        ctx.set_line_width(66)
        ctx.stroke_preserve()
        ctx.set_source_rgb(*lighter(colour, 0.05))
        ctx.set_line_width(54)
        ctx.stroke()
        smile(ctx, cx=345, cy=290, r=24)
    elif kind == "chick":
        poly(ctx, PIECE_COLOURS["orange"], [(335, 244), (440, 270), (335, 300)], 12, edge=0.25)
    elif kind in ("dinosaur", "monster"):
        smile(ctx, cx=360, cy=270, r=40, wide=True)
        if kind == "dinosaur":
            for x in (340, 385):
                ellipse(ctx, x, 250, 5, 4)
                ctx.set_source_rgb(*INK)
                ctx.fill()
        else:
            for x in (170, 220, 250):
                ellipse(ctx, x, 300 - (x - 170), 16, 14)
                ctx.set_source_rgba(*darker(colour, 0.2), 0.6)
                ctx.fill()
    return surface


def mirrored(surface):
    out, ctx = canvas(W, H)
    ctx.translate(W, 0)
    ctx.scale(-1, 1)
    ctx.set_source_surface(surface, 0, 0)
    ctx.paint()
    return out


def generate(root, wanted):
    for name, (kind, colour) in ANIMALS.items():
        left = draw_animal(kind, colour)
        save(left, root, f"images/animals/{name}_left.png")
        save(mirrored(left), root, f"images/animals/{name}_right.png")
