"""Backdrops: the two menu backgrounds and the ten stage backgrounds.

Stage backdrops are pale and quiet on purpose: all eight piece colours, and
every outline, must stand out on them. The menu backdrops may be brighter."""

import math
import random

import cairo

from draw import canvas, ellipse, rounded_polygon, save, star_points
from palette import PIECE_COLOURS, WHITE, darker, lighter, mix

STAGE_SIZE = (1600, 1000)

# (sky top, sky bottom, near ground, far ground, extra) per theme; all pastel.
THEMES = [
    ("meadow", (0.72, 0.88, 0.98), (0.92, 0.97, 1.0), (0.78, 0.91, 0.72), (0.86, 0.95, 0.82)),
    ("beach", (0.80, 0.92, 0.99), (1.0, 0.95, 0.88), (0.98, 0.90, 0.74), (0.80, 0.93, 0.95)),
    ("dusk", (0.86, 0.82, 0.96), (0.99, 0.93, 0.92), (0.80, 0.90, 0.84), (0.90, 0.88, 0.96)),
    ("snow", (0.80, 0.90, 0.98), (0.95, 0.98, 1.0), (0.97, 0.98, 1.0), (0.88, 0.93, 0.98)),
    ("garden", (0.96, 0.95, 0.86), (1.0, 0.99, 0.94), (0.83, 0.92, 0.76), (0.92, 0.96, 0.84)),
]


def sky(ctx, w, h, top, bottom):
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0, *top)
    grad.add_color_stop_rgb(1, *bottom)
    ctx.set_source(grad)
    ctx.paint()


def hill(ctx, w, h, base, amplitude, phase, waves, colour, shade=0.06):
    ctx.move_to(0, h)
    for x in range(0, w + 20, 20):
        y = base - amplitude * math.sin(phase + x / w * waves * math.pi)
        ctx.line_to(x, y)
    ctx.line_to(w, h)
    ctx.close_path()
    grad = cairo.LinearGradient(0, base - amplitude, 0, h)
    grad.add_color_stop_rgb(0, *lighter(colour, 0.2))
    grad.add_color_stop_rgb(1, *darker(colour, shade))
    ctx.set_source(grad)
    ctx.fill()


def cloud(ctx, x, y, size, alpha=0.8):
    for dx, dy, r in ((0, 0, 1.0), (-0.9, 0.25, 0.7), (0.9, 0.25, 0.75), (-0.4, 0.4, 0.7), (0.4, 0.45, 0.7)):
        ellipse(ctx, x + dx * size, y + dy * size, r * size, r * size * 0.8)
    ctx.set_source_rgba(*WHITE, alpha)
    ctx.fill()


def sun(ctx, x, y, r, colour=(1.0, 0.93, 0.6), alpha=1.0):
    glow = cairo.RadialGradient(x, y, r * 0.8, x, y, r * 2.2)
    glow.add_color_stop_rgba(0, *colour, 0.5 * alpha)
    glow.add_color_stop_rgba(1, *colour, 0.0)
    ctx.set_source(glow)
    ctx.paint()
    ellipse(ctx, x, y, r, r)
    ctx.set_source_rgba(*colour, alpha)
    ctx.fill()


def flower(ctx, x, y, r, colour, alpha=1.0):
    for k in range(5):
        a = 2 * math.pi * k / 5
        ellipse(ctx, x + math.cos(a) * r, y + math.sin(a) * r, r * 0.75, r * 0.75)
    ctx.set_source_rgba(*colour, alpha)
    ctx.fill()
    ellipse(ctx, x, y, r * 0.6, r * 0.6)
    ctx.set_source_rgba(1.0, 0.9, 0.4, alpha)
    ctx.fill()


def stage_background(theme, variant):
    name, top, bottom, near, far = theme
    w, h = STAGE_SIZE
    rng = random.Random(f"{name}-{variant}")
    surface, ctx = canvas(w, h)
    sky(ctx, w, h, top, bottom)
    if name == "dusk":
        for _ in range(18):
            rounded_polygon(ctx, star_points(rng.uniform(0, w), rng.uniform(0, h * 0.45), 9, 4), 1.5)
            ctx.set_source_rgba(*WHITE, 0.7)
            ctx.fill()
    else:
        sun(ctx, w * rng.uniform(0.75, 0.9), h * rng.uniform(0.12, 0.2), 70, alpha=0.6)
    for _ in range(3):
        cloud(ctx, rng.uniform(0.1, 0.9) * w, rng.uniform(0.1, 0.35) * h, rng.uniform(40, 70), 0.7)
    if name == "beach":
        ctx.rectangle(0, h * 0.58, w, h * 0.1)
        ctx.set_source_rgb(*far)
        ctx.fill()
        hill(ctx, w, h, h * 0.72, 20, rng.uniform(0, 6), 1.5, near, 0.04)
    else:
        hill(ctx, w, h, h * 0.62, 45, rng.uniform(0, 6), rng.uniform(1.5, 2.5), far, 0.03)
        hill(ctx, w, h, h * 0.76, 35, rng.uniform(0, 6), rng.uniform(1.0, 2.0), near, 0.05)
    if name in ("garden", "meadow"):
        pastel = [lighter(PIECE_COLOURS[c], 0.7) for c in ("pink", "yellow", "lightblue", "purple")]
        for k in range(14):
            flower(ctx, rng.uniform(0, w), rng.uniform(h * 0.8, h * 0.98), rng.uniform(10, 16), pastel[k % 4], 0.8)
    if name == "snow":
        for _ in range(40):
            ellipse(ctx, rng.uniform(0, w), rng.uniform(0, h), 5, 5)
            ctx.set_source_rgba(*WHITE, 0.8)
            ctx.fill()
    return surface


def rainbow(ctx, cx, cy, r, band, alpha):
    for k, c in enumerate(("red", "orange", "yellow", "green", "lightblue", "blue", "purple")):
        ctx.new_sub_path()
        ctx.arc(cx, cy, r - k * band, math.pi, 2 * math.pi)
        ctx.set_source_rgba(*lighter(PIECE_COLOURS[c], 0.35), alpha)
        ctx.set_line_width(band + 1)
        ctx.stroke()


def menu_background(w, h):
    """A sunny hillside under a rainbow; the top middle is left calm for the title."""
    rng = random.Random(f"menu-{w}x{h}")
    surface, ctx = canvas(w, h)
    sky(ctx, w, h, (0.45, 0.78, 0.98), (0.85, 0.95, 1.0))
    sun(ctx, w * 0.9, h * 0.1, h * 0.07)
    rainbow(ctx, w * 0.5, h * 0.78, w * 0.46, h * 0.028, 0.55)
    for x, y, s in ((0.1, 0.12, 0.045), (0.72, 0.2, 0.035), (0.3, 0.3, 0.03)):
        cloud(ctx, w * x, h * y, h * s, 0.9)
    hill(ctx, w, h, h * 0.66, h * 0.05, 0.5, 2.2, (0.55, 0.85, 0.45), 0.06)
    hill(ctx, w, h, h * 0.8, h * 0.04, 2.0, 1.6, (0.40, 0.76, 0.32), 0.1)
    colours = [PIECE_COLOURS[c] for c in ("pink", "yellow", "red", "purple", "orange", "lightblue")]
    for k in range(26):
        flower(ctx, rng.uniform(0, w), rng.uniform(h * 0.84, h * 0.99), rng.uniform(h * 0.01, h * 0.016),
               lighter(colours[k % len(colours)], 0.2))
    return surface


def generate(root, wanted):
    save(menu_background(1600, 1200), root, "images/Common/Home_Bg_Ipad.png")
    save(menu_background(1600, 900), root, "images/Common/Home_Bg_Iphone.png")
    for n, theme in enumerate(THEMES, start=1):
        save(stage_background(theme, 0), root, f"images/bg{n}.png")
        save(stage_background(theme, 1), root, f"images/bg1{n}.png")
