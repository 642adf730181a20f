"""Drawing helpers shared by the image generators: surfaces, shape paths and
the soft glossy fill that pieces, buttons and animals share."""

import math
import os

import cairo

from palette import WHITE, darker, lighter


def canvas(width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surface, ctx


def keep_alpha_channel(surface):
    """Cairo writes a fully opaque image as a PNG without alpha; every image the
    game ships is RGBA, so one corner pixel is made a shade short of opaque."""
    surface.flush()
    data = surface.get_data()
    stride = surface.get_stride()
    offset = (surface.get_height() - 1) * stride + (surface.get_width() - 1) * 4
    b, g, r, a = data[offset:offset + 4]
    if a == 255:
        data[offset:offset + 4] = bytes((b * 254 // 255, g * 254 // 255, r * 254 // 255, 254))
        surface.mark_dirty()


def save(surface, root, path):
    keep_alpha_channel(surface)
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    surface.write_to_png(full)


def rounded_polygon(ctx, points, radius):
    """A closed polygon whose corners are rounded by arcs of the given radius."""
    n = len(points)
    ctx.new_sub_path()
    for i in range(n):
        p0 = points[i - 1]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1 = math.hypot(*v1)
        l2 = math.hypot(*v2)
        u1 = (v1[0] / l1, v1[1] / l1)
        u2 = (v2[0] / l2, v2[1] / l2)
        angle = math.acos(max(-1.0, min(1.0, u1[0] * u2[0] + u1[1] * u2[1])))
        cut = radius / math.tan(angle / 2)
        a = (p1[0] + u1[0] * cut, p1[1] + u1[1] * cut)
        b = (p1[0] + u2[0] * cut, p1[1] + u2[1] * cut)
        if i == 0:
            ctx.move_to(*a)
        else:
            ctx.line_to(*a)
        ctx.curve_to(p1[0] + (a[0] - p1[0]) * 0.45, p1[1] + (a[1] - p1[1]) * 0.45,
                     p1[0] + (b[0] - p1[0]) * 0.45, p1[1] + (b[1] - p1[1]) * 0.45,
                     b[0], b[1])
    ctx.close_path()


def rounded_rect(ctx, x, y, w, h, r):
    rounded_polygon(ctx, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], r)


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def regular_polygon(cx, cy, radius, sides, rotation=-math.pi / 2):
    return [(cx + radius * math.cos(rotation + 2 * math.pi * k / sides),
             cy + radius * math.sin(rotation + 2 * math.pi * k / sides)) for k in range(sides)]


def star_points(cx, cy, outer, inner, rotation=-math.pi / 2):
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = rotation + math.pi * k / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def glossy_fill(ctx, colour, box, highlight=0.55, shade=0.22):
    """Fill the current path with a soft, lit-from-top-left gradient.

    box = (x, y, w, h) of the shape, so the light falls the same way on any size.
    The path is kept for the caller (rim, clip)."""
    x, y, w, h = box
    radius = max(w, h)
    grad = cairo.RadialGradient(x + w * 0.32, y + h * 0.26, radius * 0.04,
                                x + w * 0.40, y + h * 0.40, radius * 1.0)
    grad.add_color_stop_rgb(0.0, *lighter(colour, highlight * 0.6))
    grad.add_color_stop_rgb(0.45, *colour)
    grad.add_color_stop_rgb(1.0, *darker(colour, shade))
    ctx.set_source(grad)
    ctx.fill_preserve()


def shine(ctx, box, alpha=0.45):
    """A soft white sheen across the upper part of the current clip."""
    x, y, w, h = box
    grad = cairo.LinearGradient(0, y, 0, y + h * 0.55)
    grad.add_color_stop_rgba(0.0, *WHITE, alpha)
    grad.add_color_stop_rgba(1.0, *WHITE, 0.0)
    ctx.save()
    ellipse(ctx, x + w * 0.42, y + h * 0.22, w * 0.36, h * 0.17, -0.12)
    ctx.set_source(grad)
    ctx.fill()
    ctx.restore()


def soft_shadow(ctx, path_fn, dx, dy, alpha=0.22, steps=6, spread=6.0):
    """A blurred drop shadow made from a few widening, fading strokes of the path."""
    ctx.save()
    ctx.translate(dx, dy)
    for i in range(steps, 0, -1):
        path_fn(ctx)
        ctx.set_source_rgba(0, 0, 0, alpha / steps)
        ctx.set_line_width(spread * i)
        ctx.stroke_preserve()
        ctx.fill()
    ctx.restore()
