"""Makes every asset the game ships, into the resource root given (the repository
root by default), then checks the result against tools/assets.txt.

Run through tools/generate-assets."""

import os
import shutil
import subprocess
import sys
import tempfile

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import animals  # noqa: E402
import pieces  # noqa: E402
import scenes  # noqa: E402
import sounds  # noqa: E402
import ui  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
LIST = os.path.join(REPO, "tools", "assets.txt")

FONT_SOURCE = "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf"
FONT_LICENCE = "/usr/share/doc/fonts-cherrybomb/copyright"
FONT_FILE = "CherryBomb-Regular.otf"
FONT_ALIASES = ("Showcard Gothic", "SHOWG.TTF")


def asset_list():
    with open(LIST) as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def font(root):
    os.makedirs(os.path.join(root, "fonts"), exist_ok=True)
    shutil.copyfile(FONT_SOURCE, os.path.join(root, "fonts", FONT_FILE))
    shutil.copyfile(FONT_LICENCE, os.path.join(root, "fonts", "CherryBomb-LICENSE.txt"))
    with open(os.path.join(root, "fonts", "aliases.txt"), "w") as f:
        f.write("# Font names the game asks for, and the file under fonts/ that serves each.\n")
        for alias in FONT_ALIASES:
            f.write(f"{alias}\t{FONT_FILE}\n")


def database(root):
    """Build the template from its SQL; VACUUM INTO writes a fresh, compact file
    whose bytes depend only on the SQL and the SQLite version."""
    target = os.path.join(root, "data", "PobbletonDb.sqlite")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        scratch = os.path.join(tmp, "scratch.sqlite")
        compact = os.path.join(tmp, "compact.sqlite")
        with open(os.path.join(REPO, "data", "PobbletonDb.sql")) as sql:
            subprocess.run(["sqlite3", scratch], stdin=sql, check=True)
        subprocess.run(["sqlite3", scratch, f"VACUUM INTO '{compact}'"], check=True)
        shutil.copyfile(compact, target)


def contact_sheet(root, images):
    """All images on one page, each on a checkerboard so transparency shows."""
    cell, label, cols = 170, 16, 12
    rows = (len(images) + cols - 1) // cols
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, cols * cell, rows * (cell + label))
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.select_font_face("DejaVu Sans")
    ctx.set_font_size(10)
    for i, path in enumerate(images):
        x0 = (i % cols) * cell
        y0 = (i // cols) * (cell + label)
        for cy in range(0, cell - 8, 12):
            for cx in range(0, cell - 8, 12):
                shade = 0.86 if (cx // 12 + cy // 12) % 2 else 0.94
                ctx.rectangle(x0 + 4 + cx, y0 + 4 + cy, 12, 12)
                ctx.set_source_rgb(shade, shade, shade)
                ctx.fill()
        img = cairo.ImageSurface.create_from_png(os.path.join(root, path))
        scale = min((cell - 12) / img.get_width(), (cell - 12) / img.get_height())
        ctx.save()
        ctx.translate(x0 + (cell - img.get_width() * scale) / 2, y0 + (cell - img.get_height() * scale) / 2)
        ctx.scale(scale, scale)
        ctx.set_source_surface(img, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_GOOD)
        ctx.paint()
        ctx.restore()
        name = path[len("images/"):]
        ctx.set_source_rgb(0.15, 0.15, 0.2)
        ctx.move_to(x0 + 4, y0 + cell + 10)
        ctx.show_text(name if len(name) < 30 else "…" + name[-28:])
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    surface.write_to_png(os.path.join(root, "docs", "assets.png"))


def main():
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else REPO
    wanted = asset_list()
    for module in (scenes, animals, ui, pieces):
        module.generate(root, wanted)
    sounds.generate(root, wanted)
    font(root)
    database(root)
    images = [p for p in wanted if p.endswith(".png")]
    contact_sheet(root, images)

    missing = [p for p in wanted if not os.path.isfile(os.path.join(root, p))]
    listed = set(wanted)
    unlisted = []
    for top in ("images", "sound"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), root)
                if rel not in listed:
                    unlisted.append(rel)
    for p in missing:
        print("not made:", p, file=sys.stderr)
    for p in sorted(unlisted):
        print("made but not in tools/assets.txt:", p, file=sys.stderr)
    if missing or unlisted:
        sys.exit(1)
    print(f"{len(wanted)} assets in {root}")


if __name__ == "__main__":
    main()
