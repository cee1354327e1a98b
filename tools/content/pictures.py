"""Picture recipes: emoji, stickers, holders, cards, game icons, drawn shapes, text pictures, line art.

Every renderer returns an RGBA PIL image; save_png() quantises and writes it.
Art specs (used by emoji, sticker, holder, card and icon recipes):
  {"emoji": "<seq>", "mirror": bool, "rotate": deg, "tint": "#rrggbb", "tint_amount": 0..1}
  {"layers": [{"emoji" | "shape": ..., "x": 0..1, "y": 0..1, "scale": 0..1, "rotate": deg, "mirror": bool}, ...]}
  {"shape": "<name>", ...shape parameters}
"""

import functools
import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageOps

import fonts
import shapes


# ---------------------------------------------------------------- helpers

def hex_rgb(c, alpha=255):
    if isinstance(c, (list, tuple)):
        return tuple(c) if len(c) == 4 else tuple(c) + (alpha,)
    c = c.lstrip("#")
    if len(c) == 8:
        return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4, 6))
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def trim(img, pad=0):
    box = img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox()
    if not box:
        return img
    img = img.crop(box)
    if pad:
        img = ImageOps.expand(img, border=pad, fill=(0, 0, 0, 0))
    return img


def fit(img, w, h, upscale=True):
    """Scales img to fit inside w x h keeping its aspect."""
    s = min(w / img.width, h / img.height)
    if not upscale:
        s = min(s, 1.0)
    nw, nh = max(1, round(img.width * s)), max(1, round(img.height * s))
    if (nw, nh) == img.size:
        return img
    return img.resize((nw, nh), Image.LANCZOS)


def paste_center(canvas, img, cx, cy):
    canvas.alpha_composite(img, (round(cx - img.width / 2), round(cy - img.height / 2)))


def tint(img, color, amount=1.0):
    """Recolours an image: keeps its lightness pattern, moves its hue to color."""
    r, g, b, a = img.split()
    grey = ImageOps.grayscale(img.convert("RGB"))
    col = hex_rgb(color)
    colored = ImageOps.colorize(grey, black=(int(col[0] * 0.25), int(col[1] * 0.25), int(col[2] * 0.25)),
                                white=(255, 255, 255), mid=col[:3])
    out = Image.blend(img.convert("RGB"), colored, amount).convert("RGBA")
    out.putalpha(a)
    return out


def mask_dilate(mask, radius):
    """Round dilation of an L mask by radius pixels (blur + threshold)."""
    if radius <= 0:
        return mask
    big = ImageOps.expand(mask, border=radius + 2, fill=0)
    blurred = big.filter(ImageFilter.GaussianBlur(radius * 0.6))
    d = blurred.point(lambda v: 255 if v > 10 else 0)
    d = d.filter(ImageFilter.MaxFilter(3)).filter(ImageFilter.GaussianBlur(0.8))
    return d.crop((radius + 2, radius + 2, radius + 2 + mask.width, radius + 2 + mask.height))


@functools.lru_cache(maxsize=512)
def emoji_raw(seq):
    font = ImageFont.truetype(fonts.EMOJI, fonts.EMOJI_STRIKE, layout_engine=ImageFont.Layout.RAQM)
    canvas = Image.new("RGBA", (420, 220), (0, 0, 0, 0))
    d = ImageDraw.Draw(canvas)
    d.text((20, 20), seq, font=font, embedded_color=True)
    img = trim(canvas)
    if img.width > 200:
        raise ValueError(f"emoji {seq!r} did not render as one glyph (width {img.width})")
    if img.getbbox() is None:
        raise ValueError(f"emoji {seq!r} is not in Noto Color Emoji")
    return img


def emoji(seq, size):
    """The emoji trimmed and fitted in size x size."""
    return fit(emoji_raw(seq), size, size)


def render_art(art, size):
    """Renders an art art to fit inside size x size (size may be (w, h))."""
    w, h = (size, size) if isinstance(size, (int, float)) else size
    w, h = int(w), int(h)
    if "layers" in art:
        unit = 512
        canvas = Image.new("RGBA", (unit * 2, unit * 2), (0, 0, 0, 0))
        for layer in art["layers"]:
            s = int(unit * layer.get("scale", 1.0))
            img = render_art({k: v for k, v in layer.items() if k not in ("x", "y", "scale")}, s)
            paste_center(canvas, img, unit / 2 + layer.get("x", 0.5) * unit, unit / 2 + layer.get("y", 0.5) * unit)
        img = trim(canvas)
        return _post(fit(img, w, h), art)
    if "emoji" in art:
        img = fit(emoji_raw(art["emoji"]), w, h)
        return _post(img, art)
    if "shape" in art:
        params = {k: v for k, v in art.items() if k not in ("shape", "mirror", "rotate", "tint", "tint_amount", "kind", "size")}
        img = shapes.draw(art["shape"], (w, h), **params)
        return _post(fit(trim(img), w, h), art)
    raise ValueError(f"art art needs emoji, layers or shape: {art}")


def _post(img, art):
    if art.get("tint"):
        img = tint(img, art["tint"], art.get("tint_amount", 1.0))
    if art.get("mirror"):
        img = ImageOps.mirror(img)
    if art.get("rotate"):
        img = trim(img.rotate(art["rotate"], resample=Image.BICUBIC, expand=True))
    return img


def art_of(recipe):
    """The art art of a recipe: its "art" object, or its emoji/layers keys."""
    if recipe.get("art"):
        return recipe["art"]
    art = {k: v for k, v in recipe.items() if k in ("emoji", "layers", "mirror", "rotate", "tint", "tint_amount")}
    if "emoji" not in art and "layers" not in art:
        raise ValueError(f"recipe needs art, emoji or layers: {recipe}")
    return art


# ---------------------------------------------------------------- kinds

def k_emoji(r, data):
    size = r.get("size", 256)
    img = render_art(art_of(r), size)
    if r.get("square"):
        canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        paste_center(canvas, img, size / 2, size / 2)
        img = canvas
    return img


def _sticker_parts(r):
    size = r.get("size", 320)
    rim = max(4, size // 40)
    inner = size - 2 * rim - 10
    art = render_art(art_of(r), inner)
    canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ox, oy = (size - art.width) // 2, (size - art.height) // 2 - 3
    layer = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    layer.alpha_composite(art, (ox, oy))
    sil = mask_dilate(layer.getchannel("A").point(lambda a: 255 if a > 40 else 0), rim)
    return size, canvas, layer, sil


def k_sticker(r, data):
    size, canvas, layer, sil = _sticker_parts(r)
    shadow = Image.new("RGBA", (size, size), (40, 30, 60, 0))
    shadow.putalpha(ImageChops.offset(sil, 3, 5).filter(ImageFilter.GaussianBlur(4)).point(lambda v: v * 90 // 255))
    canvas.alpha_composite(shadow)
    white = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    white.putalpha(sil)
    canvas.alpha_composite(white)
    canvas.alpha_composite(layer)
    return canvas


def k_holder(r, data):
    """Silhouette of the sticker of the same art: grey fill, darker dashed rim."""
    size, canvas, layer, sil = _sticker_parts(r)
    fill = hex_rgb(r.get("fill", "#c9cfdb"))
    line = hex_rgb(r.get("line", "#8893a8"))
    body = Image.new("RGBA", (size, size), fill[:3] + (0,))
    body.putalpha(sil.point(lambda v: v * 235 // 255))
    canvas.alpha_composite(body)
    # dashed rim: edge of the silhouette, masked by a stripe pattern around the centre
    edge = ImageChops.subtract(sil, sil.filter(ImageFilter.MinFilter(9)))
    dash = Image.new("L", (size, size), 0)
    d = ImageDraw.Draw(dash)
    n = 48
    for i in range(0, n, 2):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        c = size / 2
        d.polygon([(c, c), (c + size * math.cos(a0), c + size * math.sin(a0)),
                   (c + size * math.cos(a1), c + size * math.sin(a1))], fill=255)
    rim = Image.new("RGBA", (size, size), line[:3] + (0,))
    rim.putalpha(ImageChops.multiply(edge, dash))
    canvas.alpha_composite(rim)
    return canvas


def k_card(r, data):
    w, h = r.get("size", [300, 300]) if isinstance(r.get("size"), list) else (r.get("size", 300),) * 2
    img = shapes.draw("card_face", (w, h), color=r.get("face", "#ffffff"), border=r.get("border", "#d9def0"))
    art = render_art(art_of(r), int(min(w, h) * r.get("art_scale", 0.74)))
    paste_center(img, art, w / 2, h / 2)
    return img


def k_icon(r, data):
    size = r.get("size", 320)
    img = shapes.draw("icon_tile", (size, size), top=r.get("top", "#7fd3ff"), bottom=r.get("bottom", "#3a7bff"))
    label = r.get("label")
    art_box = int(size * (0.62 if label else 0.72))
    art = render_art(art_of(r), art_box)
    cy = size * (0.43 if label else 0.5)
    # soft shadow under the art
    sh = Image.new("RGBA", art.size, (0, 0, 0, 0))
    sh.putalpha(art.getchannel("A").point(lambda v: v * 70 // 255))
    sh = sh.filter(ImageFilter.GaussianBlur(5))
    paste_center(img, sh, size / 2 + 3, cy + 6)
    paste_center(img, art, size / 2, cy)
    if r.get("badge"):
        b = render_art(r["badge"], int(size * 0.34))
        paste_center(img, b, size * 0.76, size * 0.24)
    if label:
        t = shapes.text_image(label, "en", int(size * 0.17), "#ffffff", stroke="#1b2a6b", stroke_width=max(3, size // 60))
        t = fit(t, int(size * 0.84), int(size * 0.24), upscale=False)
        paste_center(img, t, size / 2, size * 0.84)
    return shapes.clip_to(img, shapes.rounded_mask((size, size), int(size * 0.2)))


def k_shape(r, data):
    size = r.get("size", [256, 256])
    if isinstance(size, int):
        size = [size, size]
    params = {k: v for k, v in r.items() if k not in ("kind", "shape", "size", "quantize", "colors")}
    return shapes.draw(r["shape"], tuple(size), **params)


def k_text(r, data):
    return shapes.text_picture(data["text"], data.get("lang", "en"), r)


def k_lineart(r, data):
    """Coloring-page line art from a Symbola glyph: black outlines of its shapes on white."""
    size = r.get("size", [1600, 1200])
    if isinstance(size, int):
        size = [size, size]
    w, h = size
    font = ImageFont.truetype(fonts.SYMBOLA, int(min(w, h) * 0.8))
    glyph = Image.new("L", (int(w * 1.4), int(h * 1.4)), 0)
    ImageDraw.Draw(glyph).text((w * 0.1, h * 0.05), r["glyph"], font=font, fill=255)
    box = glyph.getbbox()
    if not box:
        raise ValueError(f"glyph {r['glyph']!r} is not in Symbola")
    glyph = glyph.crop(box)
    margin = r.get("margin", 0.08)
    glyph = fit(glyph.convert("RGBA"), int(w * (1 - 2 * margin)), int(h * (1 - 2 * margin))).getchannel("R")
    mask = Image.new("L", (w, h), 0)
    mask.paste(glyph, ((w - glyph.width) // 2, (h - glyph.height) // 2))
    mask = mask.point(lambda v: 255 if v > 128 else 0)
    lw = r.get("line", 7)
    outer = mask.filter(ImageFilter.MaxFilter(lw | 1))
    inner = mask.filter(ImageFilter.MinFilter(3))
    line = ImageChops.subtract(outer, inner)
    page = Image.new("RGBA", (w, h), (255, 255, 255, 255) if r.get("background", True) else (0, 0, 0, 0))
    ink = Image.new("RGBA", (w, h), (20, 20, 20, 255))
    page.paste(ink, (0, 0), line.filter(ImageFilter.GaussianBlur(0.7)))
    return page


KINDS = {
    "emoji": k_emoji, "sticker": k_sticker, "holder": k_holder, "card": k_card, "icon": k_icon,
    "shape": k_shape, "text": k_text, "lineart": k_lineart,
}


def render(recipe, data):
    kind = recipe["kind"]
    if kind not in KINDS:
        raise ValueError(f"unknown picture kind {kind!r}")
    img = KINDS[kind](recipe, data)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    return img


def save_png(img, path, recipe):
    """Quantised to a palette (with alpha) unless the recipe says otherwise."""
    colors = recipe.get("colors", 256)
    if recipe.get("quantize", True) and colors:
        q = img.quantize(colors=colors, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
        q.save(path, format="PNG", optimize=True)
    else:
        img.save(path, format="PNG", optimize=True)
