"""The game's colours. Every image takes its colours from here, so a red piece,
a red animal and a red button are the same red."""

# What a small child calls each colour name; light blue/blue, pink/purple and
# orange/red are kept far apart in hue and lightness.
PIECE_COLOURS = {
    "blue": (0.10, 0.32, 0.90),
    "red": (0.90, 0.10, 0.13),
    "green": (0.16, 0.70, 0.20),
    "yellow": (1.00, 0.84, 0.05),
    "lightblue": (0.38, 0.80, 1.00),
    "pink": (1.00, 0.45, 0.74),
    "purple": (0.52, 0.22, 0.76),
    "orange": (1.00, 0.55, 0.04),
}

WHITE = (1.0, 1.0, 1.0)
CREAM = (1.0, 0.97, 0.88)
INK = (0.22, 0.16, 0.20)
GOLD = (1.0, 0.80, 0.10)
WOOD = (0.75, 0.46, 0.24)
PANEL_BLUE = (0.14, 0.27, 0.62)


def mix(a, b, t):
    """Blend colour a towards colour b by t (0 keeps a, 1 gives b)."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lighter(c, t):
    return mix(c, WHITE, t)


def darker(c, t):
    return mix(c, (0.0, 0.0, 0.0), t)
