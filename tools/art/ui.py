"""Buttons, the level panel, stars and the stage-menu rows.

The game draws every word itself (title, "Best Score", level title, stage
numbers), so these images carry icons only. Proportions matter to the screens:
voice, music, share, more-apps and rate share one square size; back and next
share one; home and home_button_slide share one."""

import math

import cairo

from draw import (canvas, ellipse, glossy_fill, regular_polygon, rounded_polygon, rounded_rect, save, shine,
                  soft_shadow, star_points)
from palette import CREAM, GOLD, INK, PANEL_BLUE, PIECE_COLOURS, WHITE, WOOD, darker, lighter, mix

ROUND_BUTTON = 200
PILL = (400, 170)


def bubble(ctx, path_fn, box, colour):
    """A glossy button body: shadow, gradient, white rim and sheen."""
    soft_shadow(ctx, path_fn, 0, 5, alpha=0.25, steps=4, spread=3)
    path_fn(ctx)
    glossy_fill(ctx, colour, box, highlight=0.5, shade=0.25)
    ctx.save()
    ctx.clip_preserve()
    shine(ctx, box, 0.45)
    ctx.restore()
    path_fn(ctx)
    ctx.set_source_rgb(*WHITE)
    ctx.set_line_width(box[2] * 0.05)
    ctx.stroke()


def round_button(colour, icon):
    s = ROUND_BUTTON
    surface, ctx = canvas(s, s)
    m = 14
    box = (m, m - 4, s - 2 * m, s - 2 * m)

    def path(c):
        ellipse(c, s / 2, s / 2 - 4, s / 2 - m, s / 2 - m)

    bubble(ctx, path, box, colour)
    ctx.save()
    ctx.translate(s / 2, s / 2 - 4)
    icon(ctx, (s - 2 * m) * 0.5)
    ctx.restore()
    return surface


def pill_button(colour, icon):
    w, h = PILL
    surface, ctx = canvas(w, h)
    m = 12
    box = (m, m - 4, w - 2 * m, h - 2 * m)

    def path(c):
        rounded_rect(c, m, m - 4, w - 2 * m, h - 2 * m, (h - 2 * m) / 2)

    bubble(ctx, path, box, colour)
    ctx.save()
    ctx.translate(w / 2, h / 2 - 4)
    icon(ctx, (h - 2 * m) * 0.5)
    ctx.restore()
    return surface


def white_fill(ctx):
    """Fill the current path white with a thin dark edge, so icons read on any colour."""
    ctx.set_source_rgba(*INK, 0.25)
    ctx.set_line_width(6)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*WHITE)
    ctx.fill()


# Icons are drawn around (0, 0) within radius r.

def icon_pause(ctx, r):
    for x in (-0.42, 0.14):
        rounded_rect(ctx, x * r, -0.55 * r, 0.28 * r, 1.1 * r, 0.1 * r)
    white_fill(ctx)


def icon_play(ctx, r):
    rounded_polygon(ctx, [(-0.42 * r, -0.62 * r), (0.62 * r, 0), (-0.42 * r, 0.62 * r)], 0.12 * r)
    white_fill(ctx)


def icon_arrow(direction):
    def draw(ctx, r):
        ctx.save()
        ctx.scale(direction, 1)
        pts = [(0.62 * r, -0.2 * r), (0.0, -0.2 * r), (0.0, -0.58 * r), (-0.66 * r, 0.0),
               (0.0, 0.58 * r), (0.0, 0.2 * r), (0.62 * r, 0.2 * r)]
        rounded_polygon(ctx, pts, 0.07 * r)
        ctx.restore()
        white_fill(ctx)
    return draw


def icon_home(ctx, r):
    rounded_polygon(ctx, [(0, -0.7 * r), (0.72 * r, -0.04 * r), (0.5 * r, -0.04 * r), (0.5 * r, 0.62 * r),
                          (-0.5 * r, 0.62 * r), (-0.5 * r, -0.04 * r), (-0.72 * r, -0.04 * r)], 0.07 * r)
    white_fill(ctx)
    rounded_rect(ctx, -0.15 * r, 0.18 * r, 0.3 * r, 0.44 * r, 0.08 * r)
    ctx.set_source_rgb(*mix(PIECE_COLOURS["orange"], WHITE, 0.1))
    ctx.fill()


def speaker(ctx, r):
    rounded_polygon(ctx, [(-0.7 * r, -0.22 * r), (-0.38 * r, -0.22 * r), (0.0, -0.6 * r), (0.0, 0.6 * r),
                          (-0.38 * r, 0.22 * r), (-0.7 * r, 0.22 * r)], 0.06 * r)
    white_fill(ctx)


def icon_voice_on(ctx, r):
    speaker(ctx, r)
    for k, radius in enumerate((0.3, 0.55)):
        ctx.new_sub_path()
        ctx.arc(0.08 * r, 0, radius * r + 0.08 * r, -0.75, 0.75)
        ctx.set_line_width(0.13 * r)
        ctx.set_source_rgb(*WHITE)
        ctx.stroke()


def strike(ctx, r):
    ctx.move_to(-0.62 * r, -0.62 * r)
    ctx.line_to(0.62 * r, 0.62 * r)
    ctx.set_line_width(0.26 * r)
    ctx.set_source_rgb(*WHITE)
    ctx.stroke_preserve()
    ctx.set_line_width(0.15 * r)
    ctx.set_source_rgb(*PIECE_COLOURS["red"])
    ctx.stroke()


def icon_voice_off(ctx, r):
    speaker(ctx, r)
    strike(ctx, r)


def note(ctx, r):
    for x in (-0.42, 0.38):
        ellipse(ctx, x * r, 0.42 * r, 0.2 * r, 0.15 * r, -0.35)
    white_fill(ctx)
    ctx.move_to(-0.25 * r, 0.4 * r)
    ctx.line_to(-0.25 * r, -0.5 * r)
    ctx.line_to(0.55 * r, -0.66 * r)
    ctx.line_to(0.55 * r, 0.38 * r)
    ctx.set_line_width(0.12 * r)
    ctx.set_source_rgb(*WHITE)
    ctx.stroke()
    ctx.move_to(-0.25 * r, -0.5 * r)
    ctx.line_to(0.55 * r, -0.66 * r)
    ctx.set_line_width(0.22 * r)
    ctx.stroke()


def icon_music_off(ctx, r):
    note(ctx, r)
    strike(ctx, r)


def icon_share(ctx, r):
    dots = [(0.42 * r, -0.45 * r), (-0.42 * r, 0.0), (0.42 * r, 0.45 * r)]
    ctx.move_to(*dots[0])
    ctx.line_to(*dots[1])
    ctx.line_to(*dots[2])
    ctx.set_line_width(0.12 * r)
    ctx.set_source_rgb(*WHITE)
    ctx.stroke()
    for x, y in dots:
        ellipse(ctx, x, y, 0.2 * r, 0.2 * r)
    white_fill(ctx)


def icon_more_apps(ctx, r):
    colours = ("red", "yellow", "blue", "green")
    for k, (x, y) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        rounded_rect(ctx, x * 0.34 * r - 0.28 * r, y * 0.34 * r - 0.28 * r, 0.56 * r, 0.56 * r, 0.14 * r)
        ctx.set_source_rgb(*WHITE)
        ctx.fill_preserve()
        ctx.set_source_rgb(*PIECE_COLOURS[colours[k]])
        ctx.set_line_width(0.09 * r)
        ctx.stroke()


def icon_rate(ctx, r):
    rounded_polygon(ctx, star_points(0, 0.04 * r, 0.72 * r, 0.32 * r), 0.06 * r)
    white_fill(ctx)


def star(colour_kind, tilt):
    """A level star. The lit one is gold; the unlit one a dark slot with a light rim,
    so it shows on the dark panel."""
    s = 300
    surface, ctx = canvas(s, s)
    pts = star_points(0, 0, s * 0.46, s * 0.22)

    def path(c):
        c.save()
        c.translate(s / 2, s / 2 + 6)
        c.rotate(tilt)
        rounded_polygon(c, pts, s * 0.035)
        c.restore()

    box = (s * 0.05, s * 0.05, s * 0.9, s * 0.9)
    if colour_kind == "yellow":
        soft_shadow(ctx, path, 0, 6, alpha=0.3, steps=4, spread=3)
        path(ctx)
        glossy_fill(ctx, GOLD, box, highlight=0.7, shade=0.18)
        ctx.save()
        ctx.clip_preserve()
        shine(ctx, box, 0.6)
        ctx.restore()
        path(ctx)
        ctx.set_source_rgb(*darker(PIECE_COLOURS["orange"], 0.05))
        ctx.set_line_width(12)
        ctx.stroke()
    else:
        path(ctx)
        ctx.set_source_rgba(0.08, 0.09, 0.20, 0.75)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.80, 0.85, 1.0, 0.9)
        ctx.set_line_width(10)
        ctx.stroke()
    return surface


def level_panel():
    """The pause / level-complete panel: a deep blue card with a gold rim and a
    darker band along the top where the level title and BACK / NEXT sit."""
    w, h = 980, 900
    surface, ctx = canvas(w, h)
    m = 18

    def path(c):
        rounded_rect(c, m, m, w - 2 * m, h - 2 * m, 70)

    soft_shadow(ctx, path, 0, 8, alpha=0.35, steps=5, spread=4)
    path(ctx)
    grad = cairo.LinearGradient(0, m, 0, h - m)
    grad.add_color_stop_rgb(0, *lighter(PANEL_BLUE, 0.25))
    grad.add_color_stop_rgb(1, *darker(PANEL_BLUE, 0.15))
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.rectangle(0, 0, w, h * 0.2)
    ctx.set_source_rgba(0.02, 0.05, 0.2, 0.35)
    ctx.fill()
    # Little sparkles in the lower corners, clear of the stars and buttons.
    for x, y, r in ((0.1, 0.86, 26), (0.18, 0.93, 14), (0.9, 0.86, 26), (0.82, 0.93, 14)):
        rounded_polygon(ctx, star_points(x * w, y * h, r, r * 0.45), 2)
        ctx.set_source_rgba(*GOLD, 0.75)
        ctx.fill()
    ctx.restore()
    path(ctx)
    ctx.set_source_rgb(*GOLD)
    ctx.set_line_width(18)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*WHITE, 0.6)
    ctx.set_line_width(4)
    ctx.stroke()
    return surface


def world_button(accent, icon):
    """Main-menu world buttons: a cream card with a thick coloured rim and a picture."""
    w, h = 704, 440
    surface, ctx = canvas(w, h)
    m = 16

    def path(c):
        rounded_rect(c, m, m - 4, w - 2 * m, h - 2 * m, 60)

    soft_shadow(ctx, path, 0, 8, alpha=0.3, steps=5, spread=4)
    path(ctx)
    glossy_fill(ctx, CREAM, (m, m, w - 2 * m, h - 2 * m), highlight=0.3, shade=0.06)
    ctx.set_source_rgb(*accent)
    ctx.set_line_width(30)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*WHITE)
    ctx.set_line_width(6)
    ctx.stroke()
    icon(ctx, w, h)
    return surface


def mini_piece(ctx, shape, colour, cx, cy, r):
    colour = PIECE_COLOURS[colour]

    def path(c):
        if shape == "circle":
            ellipse(c, cx, cy, r, r)
        elif shape == "square":
            rounded_rect(c, cx - r * 0.9, cy - r * 0.9, r * 1.8, r * 1.8, r * 0.22)
        elif shape == "triangle":
            rounded_polygon(c, regular_polygon(cx, cy + r * 0.18, r * 1.12, 3), r * 0.14)

    soft_shadow(ctx, path, 0, 5, alpha=0.2, steps=3, spread=3)
    path(ctx)
    glossy_fill(ctx, colour, (cx - r, cy - r, 2 * r, 2 * r))
    ctx.set_source_rgb(*darker(colour, 0.25))
    ctx.set_line_width(r * 0.06)
    ctx.stroke()


def colours_picture(ctx, w, h):
    names = ("red", "yellow", "blue", "green", "orange", "purple", "pink", "lightblue")
    # A ring of eight paint blobs around a white centre: "colours".
    for k, name in enumerate(names):
        a = -math.pi / 2 + 2 * math.pi * k / 8
        mini_piece(ctx, "circle", name, w / 2 + math.cos(a) * 130, h / 2 + math.sin(a) * 130, 52)


def sizes_picture(ctx, w, h):
    mini_piece(ctx, "circle", "green", w * 0.4, h * 0.52, 150)
    mini_piece(ctx, "circle", "green", w * 0.74, h * 0.66, 70)


def shapes_picture(ctx, w, h):
    mini_piece(ctx, "triangle", "red", w * 0.24, h * 0.52, 100)
    mini_piece(ctx, "square", "yellow", w * 0.5, h * 0.52, 92)
    mini_piece(ctx, "circle", "blue", w * 0.76, h * 0.52, 98)


def score_plaque():
    """The plaque the game writes "Best Score : N" on: plain in the middle, a star at each end."""
    w, h = 732, 150
    surface, ctx = canvas(w, h)
    m = 10

    def path(c):
        rounded_rect(c, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2)

    soft_shadow(ctx, path, 0, 4, alpha=0.25, steps=4, spread=3)
    path(ctx)
    glossy_fill(ctx, CREAM, (m, m, w - 2 * m, h - 2 * m), highlight=0.2, shade=0.05)
    ctx.set_source_rgb(*GOLD)
    ctx.set_line_width(14)
    ctx.stroke()
    for x in (h / 2 + 4, w - h / 2 - 4):
        rounded_polygon(ctx, star_points(x, h / 2 + 2, 40, 18), 4)
        glossy_fill(ctx, GOLD, (x - 40, h / 2 - 40, 80, 80), highlight=0.6)
        ctx.set_source_rgb(*darker(PIECE_COLOURS["orange"], 0.05))
        ctx.set_line_width(4)
        ctx.stroke()
    return surface


def stage_row(height, band_top):
    """A wooden shelf on which the game writes the stage numbers. Numbers are
    white or black, so the wood is a mid tone that carries both."""
    w = 1240
    surface, ctx = canvas(w, height)
    m = 10
    top = band_top
    plank_h = height - top - m

    def path(c):
        rounded_rect(c, m, top, w - 2 * m, plank_h, 40)

    soft_shadow(ctx, path, 0, 5, alpha=0.3, steps=4, spread=3)
    path(ctx)
    grad = cairo.LinearGradient(0, top, 0, top + plank_h)
    grad.add_color_stop_rgb(0, *lighter(WOOD, 0.25))
    grad.add_color_stop_rgb(0.5, *WOOD)
    grad.add_color_stop_rgb(1, *darker(WOOD, 0.2))
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgba(*darker(WOOD, 0.35), 0.35)
    for k, f in enumerate((0.3, 0.55, 0.8)):
        y = top + plank_h * f
        ctx.move_to(m, y)
        for x in range(m, w, 40):
            ctx.line_to(x, y + 4 * math.sin(x / 90.0 + k * 2))
        ctx.stroke()
    ctx.restore()
    ctx.set_source_rgb(*darker(WOOD, 0.4))
    ctx.set_line_width(6)
    ctx.stroke()
    return surface, ctx


def bunting(ctx, w, y0, depth):
    """A garland of little flags in all eight colours."""
    names = list(PIECE_COLOURS)
    x0, x1 = 40, w - 40
    ctx.move_to(x0, y0)
    ctx.curve_to(w * 0.35, y0 + depth * 0.5, w * 0.65, y0 + depth * 0.5, x1, y0)
    ctx.set_source_rgb(*darker(WOOD, 0.3))
    ctx.set_line_width(5)
    ctx.stroke()
    count = 16
    for k in range(count):
        t = (k + 0.5) / count
        x = x0 + (x1 - x0) * t
        y = y0 + depth * 0.5 * 4 * t * (1 - t) * 0.75
        colour = PIECE_COLOURS[names[k % len(names)]]
        rounded_polygon(ctx, [(x - 26, y), (x + 26, y), (x, y + depth * 0.9)], 5)
        glossy_fill(ctx, colour, (x - 26, y, 52, depth))
        ctx.set_source_rgb(*darker(colour, 0.25))
        ctx.set_line_width(3)
        ctx.stroke()


def generate(root, wanted):
    c = PIECE_COLOURS
    buttons = {
        "pause_button": (c["orange"], icon_pause),
        "back_button": (c["blue"], icon_arrow(1)),
        "next_button": (c["green"], icon_arrow(-1)),
        "voice_on_button": (c["purple"], icon_voice_on),
        "voice_off_button": (c["purple"], icon_voice_off),
        "music_on_button": (c["pink"], note),
        "music_off_button": (c["pink"], icon_music_off),
        "share": (c["lightblue"], icon_share),
        "more_apps": (c["blue"], icon_more_apps),
        "rate_us": (c["orange"], icon_rate),
    }
    for name, (colour, icon) in buttons.items():
        save(round_button(colour, icon), root, f"images/buttons/{name}.png")
    save(pill_button(c["green"], icon_play), root, "images/buttons/play_next_level_button.png")
    save(pill_button(c["blue"], icon_home), root, "images/buttons/home_button.png")
    save(pill_button(c["lightblue"], icon_home), root, "images/buttons/home_button_slide.png")
    for n, tilt in ((1, -0.22), (2, 0.0), (3, 0.22)):
        save(star("black", tilt), root, f"images/buttons/star_black_{n}.png")
        save(star("yellow", tilt), root, f"images/buttons/star_yellow_{n}.png")
    save(level_panel(), root, "images/buttons/play_menu_bg.png")
    save(world_button(c["red"], colours_picture), root, "images/buttons/button1.png")
    save(world_button(c["green"], sizes_picture), root, "images/buttons/button2.png")
    save(world_button(c["blue"], shapes_picture), root, "images/buttons/button3.png")
    save(score_plaque(), root, "images/buttons/button4.png")
    # Row 1 holds its numbers on the lower two thirds; the garland fills the top.
    surface, ctx = stage_row(308, 100)
    bunting(ctx, 1240, 12, 80)
    save(surface, root, "images/buttons/SelectStage1.png")
    save(stage_row(200, 10)[0], root, "images/buttons/SelectStage2.png")
    save(stage_row(215, 10)[0], root, "images/buttons/SelectStage3.png")
