#!/usr/bin/python3
"""Draws every generated picture (plain files; optionally one language's variants) on one sheet.

    /usr/bin/python3 tools/content/contact_sheet.py --content build/content --out /tmp/contact_sheet.png
        [--lang es] [--only prefix,prefix] [--cell 150] [--columns 16]

Pictures sit on a checkerboard (transparency shows), each with its resource path under it,
grouped by area in manifest order; wide backgrounds get a double cell.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import common  # noqa: E402
import fonts  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def checker(w, h, s=10):
    img = Image.new("RGB", (w, h), (236, 236, 236))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle((x, y, x + s - 1, y + s - 1), fill=(210, 210, 210))
    return img


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", required=True)
    ap.add_argument("--assets", default=os.path.join(REPO, "assets"))
    ap.add_argument("--out", default="/tmp/contact_sheet.png")
    ap.add_argument("--lang", default="en", help="language of the localized pictures to show")
    ap.add_argument("--only", default="", help="comma list of path prefixes")
    ap.add_argument("--cell", type=int, default=150)
    ap.add_argument("--columns", type=int, default=16)
    a = ap.parse_args(argv)

    resources = [r for r in common.load_manifests(a.assets) if r.type == "picture"]
    if a.only:
        prefixes = a.only.split(",")
        resources = [r for r in resources if any(r.path.startswith(p) for p in prefixes)]
    cell, cols = a.cell, a.columns
    label_h = 26
    font = ImageFont.truetype(fonts.SANS_REGULAR, 11)
    head_font = ImageFont.truetype(fonts.SANS_BOLD, 18)

    # layout: rows per area; wide pictures (aspect > 1.6) take two cells
    rows, row, area, placed = [], [], None, 0
    missing = []
    for r in resources:
        f = os.path.join(a.content, r.outfile(a.lang if r.localized else "en"))
        if not os.path.exists(f):
            missing.append(r.path)
            continue
        with Image.open(f) as im:
            wide = im.width / im.height > 1.6
        span = 2 if wide else 1
        if r.area != area:
            if row:
                rows.append(("cells", row))
            rows.append(("head", r.area))
            row, placed, area = [], 0, r.area
        if placed + span > cols:
            rows.append(("cells", row))
            row, placed = [], 0
        row.append((r, f, span))
        placed += span
    if row:
        rows.append(("cells", row))

    W = cols * cell + 20
    H = 20 + sum(30 if kind == "head" else cell + label_h for kind, _ in rows) + 20
    sheet = Image.new("RGB", (W, H), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    y = 10
    for kind, content in rows:
        if kind == "head":
            d.text((12, y + 4), content, font=head_font, fill=(30, 40, 90))
            y += 30
            continue
        x = 10
        for r, f, span in content:
            w = cell * span - 6
            bg = checker(w, cell - 6)
            with Image.open(f) as im:
                im = im.convert("RGBA")
                s = min((w - 8) / im.width, (cell - 14) / im.height, 1.0 if max(im.size) < 64 else 99)
                im = im.resize((max(1, int(im.width * s)), max(1, int(im.height * s))), Image.LANCZOS)
                bgc = bg.convert("RGBA")
                bgc.alpha_composite(im, ((w - im.width) // 2, (cell - 6 - im.height) // 2))
            sheet.paste(bgc.convert("RGB"), (x, y))
            name = r.path if len(r.path) <= 30 * span else "…" + r.path[-(30 * span - 1):]
            d.text((x + 2, y + cell - 4), name, font=font, fill=(40, 40, 40))
            x += cell * span
        y += cell + label_h
    sheet.save(a.out, optimize=True)
    print(f"contact sheet: {sum(len(c) for k, c in rows if k == 'cells')} pictures -> {a.out} ({W}x{H})")
    if missing:
        print(f"missing (not generated): {len(missing)}: {missing[:10]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
