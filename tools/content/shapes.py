"""Drawn shapes for UI parts and scenery (PIL), and text rendering.

draw(name, (w, h), **params) returns an RGBA image of that size. Small shapes are drawn
supersampled and scaled down for smooth edges. Randomness is seeded, so output is repeatable.
"""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageOps

import fonts

REGISTRY = {}

BLUE = "#617CFF"
INK = "#1b2a6b"


def shape(fn):
    REGISTRY[fn.__name__] = fn
    return fn


def draw(name, size, **params):
    if name not in REGISTRY:
        raise ValueError(f"unknown shape {name!r}; known: {sorted(REGISTRY)}")
    img = REGISTRY[name](tuple(int(v) for v in size), **params)
    return img.convert("RGBA")


# ---------------------------------------------------------------- helpers

def rgb(c, alpha=255):
    if isinstance(c, (list, tuple)):
        return tuple(c) if len(c) == 4 else tuple(c) + (alpha,)
    c = c.lstrip("#")
    if len(c) == 8:
        return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4, 6))
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    r, g, b, a = rgb(c)
    if f <= 1:
        return (int(r * f), int(g * f), int(b * f), a)
    t = f - 1
    return (int(r + (255 - r) * t), int(g + (255 - g) * t), int(b + (255 - b) * t), a)


def ss_factor(w, h):
    m = max(w, h)
    return 4 if m <= 400 else 2 if m <= 1200 else 1


class SS:
    """A supersampled canvas: draw at k x, then .done() scales to the target size."""

    def __init__(self, w, h, bg=(0, 0, 0, 0), k=None):
        self.w, self.h = w, h
        self.k = k or ss_factor(w, h)
        self.img = Image.new("RGBA", (w * self.k, h * self.k), bg)
        self.d = ImageDraw.Draw(self.img)

    def s(self, *v):
        return [x * self.k for x in v]

    def done(self):
        if self.k == 1:
            return self.img
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def vgradient(w, h, top, bottom):
    top, bottom = rgb(top), rgb(bottom)
    col = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        col.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
    return col.resize((w, h))


def rounded_mask(size, radius, k=4):
    w, h = size
    m = Image.new("L", (w * k, h * k), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w * k - 1, h * k - 1), radius * k, fill=255)
    return m.resize((w, h), Image.LANCZOS)


def clip_to(img, mask):
    a = ImageChops.multiply(img.getchannel("A"), mask)
    out = img.copy()
    out.putalpha(a)
    return out


def drop_shadow(img, dx=0, dy=6, blur=8, alpha=80, color=(20, 20, 50)):
    pad = blur * 2 + max(abs(dx), abs(dy))
    big = Image.new("RGBA", (img.width + 2 * pad, img.height + 2 * pad), (0, 0, 0, 0))
    sh = Image.new("RGBA", img.size, color + (0,))
    sh.putalpha(img.getchannel("A").point(lambda v: v * alpha // 255))
    big.alpha_composite(sh, (pad + dx, pad + dy))
    big = big.filter(ImageFilter.GaussianBlur(blur))
    big.alpha_composite(img, (pad, pad))
    return big


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def emoji_art(seq, size):
    import pictures
    return pictures.emoji(seq, size)


# ---------------------------------------------------------------- text

def _font(lang, px, bold=True):
    if lang == "ar":
        return ImageFont.truetype(fonts.ARABIC_BOLD, px, layout_engine=ImageFont.Layout.RAQM)
    return ImageFont.truetype(fonts.SANS_BOLD if bold else fonts.SANS_REGULAR, px, layout_engine=ImageFont.Layout.RAQM)


def _has_arabic(text):
    return any("\u0600" <= ch <= "\u06ff" for ch in text)


def _line_width(font, line, direction, lang):
    return font.getlength(line, direction=direction, language=lang)


def wrap(text, font, max_width, direction, lang):
    if not max_width:
        return [text]
    words, lines, cur = text.split(), [], ""
    for wd in words:
        trial = (cur + " " + wd).strip()
        if cur and _line_width(font, trial, direction, lang) > max_width:
            lines.append(cur)
            cur = wd
        else:
            cur = trial
    if cur:
        lines.append(cur)
    return lines


def text_image(text, lang, px, color, stroke=None, stroke_width=0, max_width=None, line_gap=0.18, align="center"):
    """Text as a trimmed RGBA picture; Arabic is shaped and laid out right to left."""
    arabic = lang == "ar" or _has_arabic(text)
    font = _font("ar" if arabic else lang, px)
    direction = "rtl" if arabic else "ltr"
    lang_tag = "ar" if arabic else lang
    lines = wrap(text, font, max_width, direction, lang_tag)
    line_h = int(px * (1.25 + line_gap))
    widths = [_line_width(font, ln, direction, lang_tag) for ln in lines]
    W = int(max(widths) + 4 * stroke_width + px)
    H = int(line_h * len(lines) + 4 * stroke_width + px)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i, (ln, lw) in enumerate(zip(lines, widths)):
        if align == "center":
            x = (W - lw) / 2
        elif (align == "left") != arabic:
            x = stroke_width * 2 + px / 2
        else:
            x = W - lw - stroke_width * 2 - px / 2
        y = stroke_width * 2 + px / 4 + i * line_h
        d.text((x, y), ln, font=font, fill=rgb(color), stroke_width=stroke_width,
               stroke_fill=rgb(stroke) if stroke else None, direction=direction, language=lang_tag)
    box = img.getbbox()
    return img.crop(box) if box else img


def text_picture(text, lang, r):
    """The text-picture styles used by the localized sprites."""
    import pictures
    style = r.get("style", "plain")
    px = r.get("font_size", 72)
    width = r.get("width")
    if style == "plain":
        return text_image(text, lang, px, r.get("color", "#ffffff"), r.get("stroke", INK), r.get("stroke_width", 6), width)
    if style == "body":
        return text_image(text, lang, px, r.get("color", "#2b2f5a"), None, 0, width)
    if style == "title":
        t = text_image(text, lang, px, r.get("color", "#ffffff"), r.get("stroke", INK), r.get("stroke_width", 8), width)
        if width and t.width > width:
            t = pictures.fit(t, width, t.height)
        return drop_shadow(t, 0, 6, 6, 90)
    if style == "ribbon":
        w, h = r.get("size", [300, 120])
        rib = draw("ribbon", (w, h), color=r.get("color", "#ff4d6d"))
        t = text_image(text, lang, px, "#ffffff", shade(r.get("color", "#ff4d6d"), 0.55), 5)
        t = pictures.fit(t, int(w * 0.66), int(h * 0.62), upscale=False)
        pictures.paste_center(rib, t, w / 2, h * 0.46)
        return rib
    if style == "pill":
        w, h = r.get("size", [420, 140])
        img = draw("pill_button", (w, h), color=r.get("color", "#2ecc71"), symbol=r.get("symbol"), symbol_side="left")
        left = h * 0.9 if r.get("symbol") else h * 0.35
        t = text_image(text, lang, px, "#ffffff", shade(r.get("color", "#2ecc71"), 0.5), 5)
        t = pictures.fit(t, int(w - left - h * 0.35), int(h * 0.6), upscale=False)
        pictures.paste_center(img, t, left + (w - left - h * 0.3) / 2, h * 0.47)
        return img
    raise ValueError(f"unknown text style {style!r}")


# ---------------------------------------------------------------- backgrounds

@shape
def solid(size, color="#ffffff"):
    return Image.new("RGBA", size, rgb(color))


@shape
def gradient(size, top="#bfe9ff", bottom="#ffffff", bubbles=0, bubble_color="#ffffff", seed=1, bubble_alpha=60):
    w, h = size
    img = vgradient(w, h, top, bottom)
    if bubbles:
        rnd = random.Random(seed)
        layer = Image.new("RGBA", size, rgb(bubble_color, 0))
        d = ImageDraw.Draw(layer)
        for _ in range(bubbles):
            r = rnd.randint(int(h * 0.03), int(h * 0.16))
            x, y = rnd.randint(0, w), rnd.randint(0, h)
            d.ellipse((x - r, y - r, x + r, y + r), fill=rgb(bubble_color, rnd.randint(bubble_alpha // 3, bubble_alpha)))
        img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(6)))
    return img


@shape
def sky(size, top="#6ec8ff", bottom="#d8f3ff", sun=True, seed=3):
    w, h = size
    img = vgradient(w, h, top, bottom)
    if sun:
        layer = Image.new("RGBA", size, (255, 224, 102, 0))
        d = ImageDraw.Draw(layer)
        cx, cy, r = int(w * 0.82), int(h * 0.2), int(h * 0.11)
        glow = Image.new("RGBA", size, (255, 244, 180, 0))
        ImageDraw.Draw(glow).ellipse((cx - r * 2.2, cy - r * 2.2, cx + r * 2.2, cy + r * 2.2), fill=(255, 244, 180, 90))
        img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(r * 0.6)))
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgb("#ffe066"))
        img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(1.5)))
    return img


@shape
def hills(size, color="#7bd36b", amplitude=0.25, base=0.45, seed=1, waves=5, dots=0, dot_colors=None):
    """A strip of rolling hills: filled from a wavy top edge down; transparent above."""
    w, h = size
    rnd = random.Random(seed)
    comps = [(rnd.uniform(0.5, 1.0) / (i + 1), rnd.uniform(0, 2 * math.pi), (i + 1) * waves / 5) for i in range(4)]
    top = []
    for x in range(0, w + 8, 8):
        v = sum(a * math.sin(2 * math.pi * f * x / w * 5 + p) for a, p, f in comps)
        top.append((x, h * (base - amplitude * v / 2)))
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon(top + [(w, h), (0, h)], fill=rgb(color))
    # lighter rim along the top, darker bottom
    rim = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(rim).line(top, fill=shade(color, 1.25), width=max(6, h // 40))
    img.alpha_composite(rim)
    grad = vgradient(w, h, (0, 0, 0, 0), shade(color, 0.75)[:3] + (110,))
    img = Image.composite(Image.alpha_composite(img, grad), img, img.getchannel("A"))
    if dots:
        d = ImageDraw.Draw(img)
        cols = dot_colors or ["#ffffff", "#ffe066", "#ff8fab"]
        for _ in range(dots):
            x = rnd.randint(0, w - 1)
            ys = [y for (xx, y) in top if abs(xx - x) < 8]
            y0 = (ys[0] if ys else h * base) + 20
            y = rnd.uniform(y0, h - 10)
            r = rnd.randint(4, 9)
            d.ellipse((x - r, y - r, x + r, y + r), fill=rgb(rnd.choice(cols)))
    return img


@shape
def table(size, top="#ffe2b8", bottom="#f4c48a", seed=5):
    """Memory-game table: warm gradient with a soft polka pattern and a rounded mat."""
    w, h = size
    img = vgradient(w, h, top, bottom)
    d = ImageDraw.Draw(img)
    step = 120
    for yi, y in enumerate(range(0, h + step, step)):
        for x in range(-step, w + step, step):
            xx = x + (step // 2 if yi % 2 else 0)
            d.ellipse((xx - 14, y - 14, xx + 14, y + 14), fill=(255, 255, 255, 70))
    mat = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(mat).rounded_rectangle((int(w * 0.08), int(h * 0.1), int(w * 0.92), int(h * 0.92)), 60,
                                          fill=rgb("#4fb06d"), outline=rgb("#3a8c55"), width=14)
    mat = drop_shadow(mat, 0, 10, 14, 90)
    pad = (mat.width - w) // 2
    img.alpha_composite(mat.crop((pad, pad, pad + w, pad + h)))
    return img


@shape
def album(size, cover="#617CFF", page="#fffaf0", seed=2):
    """Sticker album background: an open book on a soft backdrop."""
    w, h = size
    img = vgradient(w, h, "#cfe8ff", "#fbe7ff")
    book = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(book)
    m = int(h * 0.06)
    d.rounded_rectangle((m, m + 40, w - m, h - m), 50, fill=rgb(cover))
    inner = (m + 30, m + 60, w - m - 30, h - m - 30)
    d.rounded_rectangle(inner, 36, fill=rgb(page))
    cx = w // 2
    for i in range(40):
        a = int(60 * (1 - i / 40))
        d.line((cx - i, inner[1], cx - i, inner[3]), fill=(120, 100, 80, a // 2))
        d.line((cx + i, inner[1], cx + i, inner[3]), fill=(120, 100, 80, a // 2))
    d.line((cx, inner[1], cx, inner[3]), fill=(160, 140, 120, 160), width=4)
    img.alpha_composite(drop_shadow(book, 0, 12, 16, 80).crop((48, 48, 48 + w, 48 + h)))
    return img


@shape
def curtain(size, color="#c8102e", fold=200, fringe="#ffc93c", valance=True, star=True):
    """Theatre curtain with velvet folds, a valance and a golden fringe at the bottom edge."""
    w, h = size
    base = rgb(color)
    col = Image.new("RGBA", (w, 1))
    for x in range(w):
        t = abs(math.sin(math.pi * x / fold))
        f = 0.55 + 0.45 * t ** 0.6
        col.putpixel((x, 0), (int(base[0] * f), int(base[1] * f), int(base[2] * f), 255))
    img = col.resize((w, h))
    shadowg = vgradient(w, h, (0, 0, 0, 60), (0, 0, 0, 0))
    img.alpha_composite(shadowg)
    d = ImageDraw.Draw(img)
    fh = max(40, h // 30)
    # golden fringe with tassels along the bottom
    d.rectangle((0, h - fh * 2, w, h - fh), fill=rgb(fringe))
    for x in range(0, w + 1, fh):
        d.polygon([(x, h - fh), (x + fh, h - fh), (x + fh / 2, h - 2)], fill=shade(fringe, 0.85))
    d.line((0, h - fh * 2, w, h - fh * 2), fill=shade(fringe, 0.7), width=max(3, fh // 8))
    if valance:
        vh = max(80, h // 9)
        d.rectangle((0, 0, w, vh), fill=shade(color, 0.75))
        for x in range(0, w + 1, vh * 2):
            d.ellipse((x - vh, vh // 2, x + vh, vh + vh // 2), fill=shade(color, 0.75))
        d.line((0, vh // 3, w, vh // 3), fill=rgb(fringe), width=max(6, vh // 10))
    if star:
        r = min(w, h) * 0.09
        cx, cy = w / 2, h * 0.38   # the screen centre when closed at courtainStartY / -7
        d.polygon(star_points(cx, cy, r, r * 0.45), fill=rgb(fringe), outline=shade(fringe, 0.7))
    return img


# ---------------------------------------------------------------- UI parts

@shape
def panel(size, fill="#ffffff", border=BLUE, border_width=12, radius=60, header=None, header_height=0.16, shadow=True):
    w, h = size
    pad = 24 if shadow else 0
    c = SS(w, h)
    k = c.k
    body = (pad * k, pad * k, (w - pad) * k - 1, (h - pad) * k - 1)
    if shadow:
        sh = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(sh).rounded_rectangle((body[0], body[1] + 10 * k, body[2], body[3] + 8 * k), radius * k, fill=(20, 20, 60, 90))
        c.img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(10 * k)))
    c.d.rounded_rectangle(body, radius * k, fill=rgb(border))
    bw = border_width * k
    inner = (body[0] + bw, body[1] + bw, body[2] - bw, body[3] - bw)
    c.d.rounded_rectangle(inner, max(1, (radius - border_width)) * k, fill=rgb(fill))
    if header:
        hh = int((inner[3] - inner[1]) * header_height)
        band = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(band).rounded_rectangle(inner, max(1, (radius - border_width)) * k, fill=rgb(header))
        m = Image.new("L", c.img.size, 0)
        ImageDraw.Draw(m).rectangle((0, 0, c.img.width, inner[1] + hh), fill=255)
        c.img.paste(band, (0, 0), ImageChops.multiply(band.getchannel("A"), m))
    return c.done()


def _symbol(d, name, cx, cy, s, color, width):
    col = rgb(color)
    if name == "arrow_left" or name == "arrow_right":
        sgn = -1 if name == "arrow_left" else 1
        d.line((cx - sgn * s * 0.55, cy, cx + sgn * s * 0.5, cy), fill=col, width=width)
        d.line((cx + sgn * s * 0.5, cy, cx + sgn * s * 0.05, cy - s * 0.45), fill=col, width=width)
        d.line((cx + sgn * s * 0.5, cy, cx + sgn * s * 0.05, cy + s * 0.45), fill=col, width=width)
        for (x, y) in ((cx - sgn * s * 0.55, cy), (cx + sgn * s * 0.5, cy), (cx + sgn * s * 0.05, cy - s * 0.45), (cx + sgn * s * 0.05, cy + s * 0.45)):
            d.ellipse((x - width / 2, y - width / 2, x + width / 2, y + width / 2), fill=col)
    elif name == "cross":
        for a, b in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
            d.line((cx + a[0] * s * 0.42, cy + a[1] * s * 0.42, cx + b[0] * s * 0.42, cy + b[1] * s * 0.42), fill=col, width=width)
        for x, y in ((-1, -1), (1, 1), (-1, 1), (1, -1)):
            px, py = cx + x * s * 0.42, cy + y * s * 0.42
            d.ellipse((px - width / 2, py - width / 2, px + width / 2, py + width / 2), fill=col)
    elif name == "play":
        d.polygon([(cx - s * 0.35, cy - s * 0.5), (cx - s * 0.35, cy + s * 0.5), (cx + s * 0.5, cy)], fill=col)
    elif name == "check":
        pts = [(cx - s * 0.5, cy), (cx - s * 0.12, cy + s * 0.38), (cx + s * 0.52, cy - s * 0.4)]
        d.line(pts, fill=col, width=width, joint="curve")
        for x, y in (pts[0], pts[2]):
            d.ellipse((x - width / 2, y - width / 2, x + width / 2, y + width / 2), fill=col)
    elif name == "plus":
        d.line((cx - s * 0.45, cy, cx + s * 0.45, cy), fill=col, width=width)
        d.line((cx, cy - s * 0.45, cx, cy + s * 0.45), fill=col, width=width)
    elif name == "backspace":
        pts = [(cx - s * 0.6, cy), (cx - s * 0.25, cy - s * 0.4), (cx + s * 0.55, cy - s * 0.4),
               (cx + s * 0.55, cy + s * 0.4), (cx - s * 0.25, cy + s * 0.4)]
        d.polygon(pts, outline=col, width=max(2, width * 2 // 3))
        q = s * 0.2
        ox = cx + s * 0.15
        d.line((ox - q, cy - q, ox + q, cy + q), fill=col, width=max(2, width * 2 // 3))
        d.line((ox - q, cy + q, ox + q, cy - q), fill=col, width=max(2, width * 2 // 3))
    elif name == "question":
        f = ImageFont.truetype(fonts.SANS_BOLD, int(s * 1.3))
        d.text((cx, cy + s * 0.05), "?", font=f, fill=col, anchor="mm")
    elif name == "pause":
        d.rectangle((cx - s * 0.35, cy - s * 0.45, cx - s * 0.1, cy + s * 0.45), fill=col)
        d.rectangle((cx + s * 0.1, cy - s * 0.45, cx + s * 0.35, cy + s * 0.45), fill=col)
    else:
        raise ValueError(f"unknown symbol {name!r}")


@shape
def round_button(size, color=BLUE, symbol=None, emoji=None, symbol_color="#ffffff", emoji_scale=0.58, rim="#ffffff"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = w * k, h * k
    r = min(W, H) / 2 - 6 * k
    cx, cy = W / 2, H / 2 - 2 * k
    c.d.ellipse((cx - r, cy - r + 6 * k, cx + r, cy + r + 6 * k), fill=shade(color, 0.62))   # depth
    c.d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgb(rim))
    ri = r * 0.9
    c.d.ellipse((cx - ri, cy - ri, cx + ri, cy + ri), fill=rgb(color))
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).ellipse((cx - ri * 0.8, cy - ri * 0.92, cx + ri * 0.8, cy - ri * 0.05), fill=(255, 255, 255, 60))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(3 * k)))
    if symbol:
        _symbol(c.d, symbol, cx, cy, ri * 0.9, symbol_color, int(ri * 0.2))
    img = c.done()
    if emoji:
        import pictures
        e = emoji_art(emoji, int(min(w, h) * emoji_scale))
        pictures.paste_center(img, e, w / 2, h / 2 - 2)
    return img


@shape
def pill_button(size, color="#2ecc71", symbol=None, emoji=None, symbol_side="center", rim="#ffffff"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = w * k, h * k
    m = 4 * k
    c.d.rounded_rectangle((m, m + 8 * k, W - m, H - m), (H - 2 * m) / 2, fill=shade(color, 0.62))
    c.d.rounded_rectangle((m, m, W - m, H - m - 8 * k), (H - 2 * m) / 2, fill=rgb(rim))
    b = 7 * k
    c.d.rounded_rectangle((m + b, m + b, W - m - b, H - m - 8 * k - b), (H - 2 * m) / 2 - b, fill=rgb(color))
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).rounded_rectangle((m + 3 * b, m + 2 * b, W - m - 3 * b, H * 0.45), H * 0.2, fill=(255, 255, 255, 55))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(2 * k)))
    inner_h = H - 2 * m - 8 * k
    cy = m + inner_h / 2
    cx = W / 2 if symbol_side == "center" else m + inner_h * 0.55
    if symbol:
        _symbol(c.d, symbol, cx, cy, inner_h * 0.45, "#ffffff", int(inner_h * 0.09))
    img = c.done()
    if emoji:
        import pictures
        e = emoji_art(emoji, int(h * 0.6))
        pictures.paste_center(img, e, cx / k, cy / k)
    return img


@shape
def star(size, color="#ffc93c", rim="#e0a100", highlight=True, inner=0.48):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = w * k, h * k
    r = min(W, H) / 2 * 0.96
    cx, cy = W / 2, H / 2 + r * 0.06
    pts = star_points(cx, cy, r, r * inner)
    c.d.polygon(pts, fill=rgb(rim))
    pts2 = star_points(cx, cy, r * 0.84, r * inner * 0.84)
    c.d.polygon(pts2, fill=rgb(color))
    if highlight:
        hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
        ImageDraw.Draw(hl).polygon(star_points(cx - r * 0.06, cy - r * 0.1, r * 0.5, r * inner * 0.5), fill=(255, 255, 255, 90))
        c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(4 * k)))
    return c.done()


@shape
def particle(size, form="circle"):
    """White particle sprites (tinted by code)."""
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = w * k, h * k
    white = (255, 255, 255, 255)
    if form == "circle":
        c.d.ellipse((2 * k, 2 * k, W - 2 * k, H - 2 * k), fill=white)
    elif form == "soft":
        img = Image.new("L", (W, H), 0)
        ImageDraw.Draw(img).ellipse((W * 0.2, H * 0.2, W * 0.8, H * 0.8), fill=255)
        img = img.filter(ImageFilter.GaussianBlur(W * 0.12))
        c.img = Image.new("RGBA", (W, H), (255, 255, 255, 0))
        c.img.putalpha(img)
    elif form == "square":
        c.d.rectangle((W * 0.1, H * 0.1, W * 0.9, H * 0.9), fill=white)
    elif form == "confetti":
        c.d.rounded_rectangle((W * 0.2, H * 0.38, W * 0.8, H * 0.62), W * 0.05, fill=white)
    elif form == "star":
        c.d.polygon(star_points(W / 2, H / 2 + H * 0.04, W * 0.48, W * 0.2), fill=white)
    elif form == "triangle":
        c.d.polygon([(W / 2, H * 0.08), (W * 0.94, H * 0.88), (W * 0.06, H * 0.88)], fill=white)
    elif form == "streak":
        img = Image.new("L", (W, H), 0)
        ImageDraw.Draw(img).ellipse((W * 0.04, H * 0.42, W * 0.96, H * 0.58), fill=255)
        img = img.filter(ImageFilter.GaussianBlur(H * 0.03))
        c.img = Image.new("RGBA", (W, H), (255, 255, 255, 0))
        c.img.putalpha(img)
    elif form == "spark":
        img = Image.new("L", (W, H), 0)
        d = ImageDraw.Draw(img)
        d.polygon([(W / 2, 0), (W * 0.56, H * 0.44), (W, H / 2), (W * 0.56, H * 0.56), (W / 2, H), (W * 0.44, H * 0.56), (0, H / 2), (W * 0.44, H * 0.44)], fill=255)
        glow = Image.new("L", (W, H), 0)
        ImageDraw.Draw(glow).ellipse((W * 0.3, H * 0.3, W * 0.7, H * 0.7), fill=200)
        img = ImageChops.lighter(img, glow.filter(ImageFilter.GaussianBlur(W * 0.08)))
        c.img = Image.new("RGBA", (W, H), (255, 255, 255, 0))
        c.img.putalpha(img)
    else:
        raise ValueError(f"unknown particle form {form!r}")
    return c.done()


@shape
def dot(size, color="#e53935", rim=None, rim_width=0.08):
    w, h = size
    c = SS(w, h)
    W, H = c.img.size
    if rim:
        c.d.ellipse((0, 0, W - 1, H - 1), fill=rgb(rim))
        m = W * rim_width
        c.d.ellipse((m, m, W - 1 - m, H - 1 - m), fill=rgb(color))
    else:
        c.d.ellipse((0, 0, W - 1, H - 1), fill=rgb(color))
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).ellipse((W * 0.25, H * 0.15, W * 0.55, H * 0.4), fill=(255, 255, 255, 110))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(W * 0.04)))
    return c.done()


@shape
def notification(size, color="#ff3b30", text="!"):
    img = dot(size, color=color, rim="#ffffff", rim_width=0.1)
    import pictures
    t = text_image(text, "en", int(size[1] * 0.6), "#ffffff")
    t = pictures.fit(t, int(size[0] * 0.5), int(size[1] * 0.55), upscale=False)
    pictures.paste_center(img, t, size[0] / 2, size[1] / 2)
    return img


@shape
def balloon(size, color="#ff4d6d", string=True, reflex=True, outline=None):
    """Celebration balloon: body, shine, knot and a curly string (string below the body)."""
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = w * k, h * k
    bw, bh = W * 0.9, H * 0.68
    x0, y0 = (W - bw) / 2, H * 0.02
    if outline:
        c.d.ellipse((x0 - 3 * k, y0 - 3 * k, x0 + bw + 3 * k, y0 + bh + 3 * k), fill=rgb(outline))
    c.d.ellipse((x0, y0, x0 + bw, y0 + bh), fill=rgb(color))
    kn = bw * 0.09
    kx, ky = W / 2, y0 + bh - 2 * k
    c.d.polygon([(kx, ky - kn * 0.3), (kx - kn, ky + kn), (kx + kn, ky + kn)], fill=shade(color, 0.8))
    if string:
        pts = []
        for i in range(60):
            t = i / 59
            pts.append((kx + math.sin(t * math.pi * 3) * W * 0.06, ky + kn + t * (H - ky - kn - 4 * k)))
        c.d.line(pts, fill=(120, 120, 140, 255), width=max(2, int(3 * k)), joint="curve")
    if reflex:
        hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
        ImageDraw.Draw(hl).ellipse((x0 + bw * 0.2, y0 + bh * 0.1, x0 + bw * 0.42, y0 + bh * 0.38), fill=(255, 255, 255, 150))
        c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(4 * k)))
    return c.done()


def _gift_box_draw(d, k, x0, y0, x1, y1, color, ribbon):
    d.rounded_rectangle((x0, y0, x1, y1), 14 * k, fill=rgb(color))
    d.rectangle((x0, y0, x1, y0 + (y1 - y0) * 0.08), fill=shade(color, 0.8))
    rw = (x1 - x0) * 0.16
    cx = (x0 + x1) / 2
    d.rectangle((cx - rw / 2, y0, cx + rw / 2, y1), fill=rgb(ribbon))


@shape
def gift_box(size, color="#ff5a8a", ribbon="#ffd23f"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    _gift_box_draw(c.d, k, W * 0.06, H * 0.02, W * 0.94, H * 0.98, color, ribbon)
    # polka dots
    rnd = random.Random(4)
    for _ in range(10):
        x, y = rnd.uniform(W * 0.12, W * 0.88), rnd.uniform(H * 0.15, H * 0.9)
        if abs(x - W / 2) < W * 0.12:
            continue
        r = W * 0.03
        c.d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 255, 120))
    return c.done()


@shape
def gift_lid(size, color="#ff5a8a", ribbon="#ffd23f"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    lid_top = H * 0.52
    cx = W / 2
    # bow: two tilted loops and a knot
    for sgn in (-1, 1):
        loop = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
        ld = ImageDraw.Draw(loop)
        lw, lh = H * 0.42, H * 0.9
        kx, ky = cx, lid_top + H * 0.02
        ld.ellipse((kx - lw / 2, ky - lh, kx + lw / 2, ky), fill=rgb(ribbon))
        ld.ellipse((kx - lw * 0.2, ky - lh * 0.75, kx + lw * 0.2, ky - lh * 0.3), fill=shade(ribbon, 0.75))
        loop = loop.rotate(sgn * -55, resample=Image.BICUBIC, center=(kx, ky))
        c.img.alpha_composite(loop)
    c.d.rounded_rectangle((0, lid_top, W, H * 0.98), 14 * k, fill=shade(color, 0.92))
    rw = W * 0.15
    c.d.rectangle((cx - rw / 2, lid_top, cx + rw / 2, H * 0.98), fill=rgb(ribbon))
    c.d.ellipse((cx - W * 0.06, lid_top - H * 0.16, cx + W * 0.06, lid_top + H * 0.1), fill=shade(ribbon, 0.9))
    return c.done()


@shape
def gift(size, color="#ff5a8a", ribbon="#ffd23f"):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    lid_h = int(h * 0.36)
    box = gift_box((int(w * 0.86), h - lid_h + int(h * 0.04)), color, ribbon)
    lid = gift_lid((w, lid_h), color, ribbon)
    img.alpha_composite(box, ((w - box.width) // 2, h - box.height))
    img.alpha_composite(lid, (0, 0))
    return img


@shape
def rewarded_holder(size, fill="#c9cfdb", line="#9aa3b5"):
    g = gift(size, color=fill, ribbon=line)
    import pictures
    t = text_image("?", "en", int(size[1] * 0.42), "#ffffff", line, 6)
    pictures.paste_center(g, t, size[0] / 2, size[1] * 0.66)
    return g


@shape
def bar_frame(size, color="#ffffff", border=INK, track="#dfe5ff", border_width=8):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), H / 2, fill=rgb(border))
    b = border_width * k
    c.d.rounded_rectangle((b, b, W - 1 - b, H - 1 - b), H / 2 - b, fill=rgb(color))
    b2 = b * 2
    c.d.rounded_rectangle((b2, b2, W - 1 - b2, H - 1 - b2), H / 2 - b2, fill=rgb(track))
    return c.done()


@shape
def bar_fill(size, color="#35d07f", cap="round"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    rad = H / 2 if cap == "round" else 0
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), rad, fill=rgb(color))
    c.d.rounded_rectangle((H * 0.25, H * 0.12, W - 1 - H * 0.25, H * 0.42), H * 0.15, fill=(255, 255, 255, 90))
    c.d.rectangle((0, H * 0.78, W, H), fill=shade(color, 0.85))
    return c.done()


@shape
def bar_end(size, color="#35d07f", side="left"):
    w, h = size
    c = SS(w, h)
    W, H = c.img.size
    full = Image.new("RGBA", (W * 2, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(full)
    d.rounded_rectangle((0, 0, W * 2 - 1, H - 1), H / 2, fill=rgb(color))
    d.rounded_rectangle((H * 0.25, H * 0.12, W * 2, H * 0.42), H * 0.15, fill=(255, 255, 255, 90))
    d.rectangle((0, H * 0.78, W * 2, H), fill=shade(color, 0.85))
    m = Image.new("L", (W * 2, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W * 2 - 1, H - 1), H / 2, fill=255)
    full.putalpha(ImageChops.multiply(full.getchannel("A"), m))
    c.img = full.crop((0, 0, W, H)) if side == "left" else ImageOps.mirror(full.crop((0, 0, W, H)))
    return c.done()


@shape
def card_face(size, color="#ffffff", border="#d9def0"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    r = min(W, H) * 0.12
    m = 6 * k
    c.d.rounded_rectangle((m, m + 6 * k, W - m, H - m), r, fill=(30, 30, 80, 50))
    c.d.rounded_rectangle((m, m, W - m, H - m - 6 * k), r, fill=rgb(border))
    b = 6 * k
    c.d.rounded_rectangle((m + b, m + b, W - m - b, H - m - 6 * k - b), r - b, fill=rgb(color))
    return c.done()


@shape
def card_back(size, color=BLUE, pattern="#7f95ff", star_color="#ffd23f"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    r = min(W, H) * 0.12
    m = 6 * k
    c.d.rounded_rectangle((m, m + 6 * k, W - m, H - m), r, fill=(30, 30, 80, 60))
    c.d.rounded_rectangle((m, m, W - m, H - m - 6 * k), r, fill=(255, 255, 255, 255))
    b = 12 * k
    inner = (m + b, m + b, W - m - b, H - m - 6 * k - b)
    face = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
    fd = ImageDraw.Draw(face)
    fd.rounded_rectangle(inner, r - b, fill=rgb(color))
    step = W / 7
    for yi in range(9):
        for xi in range(9):
            x = xi * step + (step / 2 if yi % 2 else 0)
            y = yi * step
            q = step * 0.16
            fd.ellipse((x - q, y - q, x + q, y + q), fill=rgb(pattern))
    mask = Image.new("L", c.img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(inner, r - b, fill=255)
    c.img.paste(face, (0, 0), mask)
    cx, cy = W / 2, H / 2 - 3 * k
    rr = min(W, H) * 0.24
    c.d.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), fill=(255, 255, 255, 255))
    c.d.polygon(star_points(cx, cy + rr * 0.05, rr * 0.8, rr * 0.36), fill=rgb(star_color))
    return c.done()


@shape
def icon_tile(size, top="#7fd3ff", bottom="#3a7bff"):
    w, h = size
    img = vgradient(w, h, top, bottom)
    c = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(c)
    r = int(w * 0.2)
    d.rounded_rectangle((0, 0, w - 1, h - 1), r, outline=(255, 255, 255, 255), width=max(6, w // 32))
    img.alpha_composite(c)
    gloss = Image.new("RGBA", size, (255, 255, 255, 0))
    ImageDraw.Draw(gloss).ellipse((-w * 0.3, -h * 0.6, w * 1.3, h * 0.4), fill=(255, 255, 255, 45))
    img.alpha_composite(gloss.filter(ImageFilter.GaussianBlur(w * 0.04)))
    return clip_to(img, rounded_mask(size, r))


@shape
def tab(size, color=BLUE, border="#ffffff"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    c.d.rounded_rectangle((0, 0, W - 1, H + H // 2), H * 0.4, fill=rgb(border))
    b = 6 * k
    c.d.rounded_rectangle((b, b, W - 1 - b, H + H // 2), H * 0.4 - b, fill=rgb(color))
    return c.done()


@shape
def header(size, color=BLUE):
    w, h = size
    c = SS(w, h)
    W, H = c.img.size
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), H * 0.45, fill=rgb(color))
    c.d.rounded_rectangle((H * 0.3, H * 0.1, W - H * 0.3, H * 0.38), H * 0.14, fill=(255, 255, 255, 50))
    return c.done()


@shape
def digit_key(size, text="1", color="#ffc93c", text_color=INK):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    r = min(W, H) * 0.22
    c.d.rounded_rectangle((4 * k, 10 * k, W - 4 * k, H - 2 * k), r, fill=shade(color, 0.7))
    c.d.rounded_rectangle((4 * k, 2 * k, W - 4 * k, H - 10 * k), r, fill=rgb(color))
    c.d.rounded_rectangle((14 * k, 10 * k, W - 14 * k, H * 0.42), r * 0.6, fill=(255, 255, 255, 70))
    img = c.done()
    if text:
        import pictures
        t = text_image(text, "en", int(h * 0.55), text_color)
        t = pictures.fit(t, int(w * 0.7), int(h * 0.56), upscale=False)
        pictures.paste_center(img, t, w / 2, h / 2 - 4)
    return img


@shape
def digit_box(size, color="#ffffff", border=BLUE):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    r = min(W, H) * 0.18
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), r, fill=rgb(border))
    b = 8 * k
    c.d.rounded_rectangle((b, b, W - 1 - b, H - 1 - b), r - b, fill=rgb(color))
    c.d.line((W * 0.3, H * 0.8, W * 0.7, H * 0.8), fill=shade(border, 1.5), width=5 * k)
    return c.done()


@shape
def ring(size, color=BLUE, thickness=0.16):
    w, h = size
    c = SS(w, h)
    W, H = c.img.size
    t = W * thickness
    c.d.ellipse((0, 0, W - 1, H - 1), fill=rgb(color))
    c.d.ellipse((t, t, W - 1 - t, H - 1 - t), fill=(0, 0, 0, 0))
    return c.done()


@shape
def toggle(size, on=True, color="#35d07f", off_color="#c4cad6"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    col = color if on else off_color
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), H / 2, fill=shade(col, 0.8))
    c.d.rounded_rectangle((4 * k, 4 * k, W - 1 - 4 * k, H - 1 - 4 * k), H / 2 - 4 * k, fill=rgb(col))
    r = H / 2 - 8 * k
    cx = W - H / 2 if on else H / 2
    c.d.ellipse((cx - r, H / 2 - r + 3 * k, cx + r, H / 2 + r + 3 * k), fill=(0, 0, 0, 50))
    c.d.ellipse((cx - r, H / 2 - r, cx + r, H / 2 + r), fill=(255, 255, 255, 255))
    return c.done()


@shape
def ribbon(size, color="#ff4d6d"):
    w, h = size
    c = SS(w, h)
    W, H = c.img.size
    n = H * 0.22
    body = [(0, H * 0.1), (W, H * 0.1), (W - n, H * 0.45), (W, H * 0.82), (0, H * 0.82), (n, H * 0.45)]
    c.d.polygon([(x, y + H * 0.08) for x, y in body], fill=shade(color, 0.6))
    c.d.polygon(body, fill=rgb(color))
    c.d.line([(n * 1.3, H * 0.2), (W - n * 1.3, H * 0.2)], fill=(255, 255, 255, 110), width=max(2, int(H * 0.04)))
    return c.done()


@shape
def speech_badge(size, text="EN", color="#ffffff", text_color=BLUE, border=BLUE):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    bh = H * 0.78
    c.d.rounded_rectangle((0, 0, W - 1, bh), bh * 0.35, fill=rgb(border))
    c.d.polygon([(W * 0.25, bh - 2), (W * 0.45, bh - 2), (W * 0.22, H - 1)], fill=rgb(border))
    b = 7 * k
    c.d.rounded_rectangle((b, b, W - 1 - b, bh - b), bh * 0.35 - b, fill=rgb(color))
    img = c.done()
    import pictures
    t = text_image(text, "en", int(h * 0.45), text_color)
    t = pictures.fit(t, int(w * 0.72), int(h * 0.48), upscale=False)
    pictures.paste_center(img, t, w / 2, h * 0.78 / 2)
    return img


@shape
def overlay_spot(size):
    """Soft white disc (spotlight mask)."""
    w, h = size
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).ellipse((w * 0.1, h * 0.1, w * 0.9, h * 0.9), fill=255)
    m = m.filter(ImageFilter.GaussianBlur(w * 0.06))
    img = Image.new("RGBA", size, (255, 255, 255, 0))
    img.putalpha(m)
    return img


# ---------------------------------------------------------------- things without an emoji

@shape
def hot_air_balloon(size, colors=("#ff4d6d", "#ffd23f", "#4dabf7", "#51cf66"), basket="#b07a4a"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    ew, eh = W * 0.86, H * 0.7
    x0, y0 = (W - ew) / 2, H * 0.02
    env = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
    ed = ImageDraw.Draw(env)
    n = 8
    for i in range(n):
        ed.rectangle((x0 + ew * i / n, 0, x0 + ew * (i + 1) / n, H), fill=rgb(colors[i % len(colors)]))
    mask = Image.new("L", c.img.size, 0)
    md = ImageDraw.Draw(mask)
    md.ellipse((x0, y0, x0 + ew, y0 + eh * 0.86), fill=255)
    md.polygon([(x0 + ew * 0.04, y0 + eh * 0.52), (x0 + ew * 0.96, y0 + eh * 0.52), (W / 2 + ew * 0.16, y0 + eh), (W / 2 - ew * 0.16, y0 + eh)], fill=255)
    c.img.paste(env, (0, 0), mask)
    shadeL = Image.new("RGBA", c.img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadeL).ellipse((x0 + ew * 0.5, y0, x0 + ew * 1.3, y0 + eh), fill=(0, 0, 60, 50))
    c.img.paste(Image.alpha_composite(c.img, shadeL.filter(ImageFilter.GaussianBlur(20 * k))), (0, 0), mask)
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).ellipse((x0 + ew * 0.18, y0 + eh * 0.08, x0 + ew * 0.38, y0 + eh * 0.35), fill=(255, 255, 255, 90))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(6 * k)))
    bx0, bx1 = W / 2 - ew * 0.13, W / 2 + ew * 0.13
    by0, by1 = y0 + eh + H * 0.1, H * 0.98
    for sx, ex in ((W / 2 - ew * 0.15, bx0), (W / 2 + ew * 0.15, bx1)):
        c.d.line((sx, y0 + eh, ex, by0), fill=(90, 60, 40, 255), width=4 * k)
    c.d.rounded_rectangle((bx0, by0, bx1, by1), 8 * k, fill=rgb(basket))
    for i in range(1, 4):
        y = by0 + (by1 - by0) * i / 4
        c.d.line((bx0, y, bx1, y), fill=shade(basket, 0.75), width=3 * k)
    return c.done()


@shape
def submarine(size, color="#ffd23f", window="#8fd3ff"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    dark = shade(color, 0.7)
    # tower and periscope
    c.d.rounded_rectangle((W * 0.4, H * 0.18, W * 0.62, H * 0.45), 16 * k, fill=dark)
    c.d.rectangle((W * 0.5, H * 0.02, W * 0.54, H * 0.2), fill=dark)
    c.d.rectangle((W * 0.5, H * 0.02, W * 0.62, H * 0.07), fill=dark)
    # body
    c.d.ellipse((W * 0.04, H * 0.36, W * 0.92, H * 0.9), fill=rgb(color))
    # propeller
    c.d.polygon([(W * 0.9, H * 0.63), (W * 0.99, H * 0.45), (W * 0.99, H * 0.81)], fill=dark)
    for i, x in enumerate((0.28, 0.46, 0.64)):
        r = H * 0.09
        cx, cy = W * x, H * 0.62
        c.d.ellipse((cx - r * 1.3, cy - r * 1.3, cx + r * 1.3, cy + r * 1.3), fill=(120, 120, 140, 255))
        c.d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgb(window))
        c.d.ellipse((cx - r * 0.6, cy - r * 0.7, cx - r * 0.05, cy - r * 0.2), fill=(255, 255, 255, 180))
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).ellipse((W * 0.12, H * 0.4, W * 0.7, H * 0.52), fill=(255, 255, 255, 90))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(5 * k)))
    return c.done()


@shape
def bauble(size, color="#e53935", cap="#ffc93c"):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    r = min(W, H * 0.82) / 2 * 0.96
    cx, cy = W / 2, H - r - 2 * k
    c.d.ellipse((cx - r * 0.12, H * 0.0, cx + r * 0.12, H * 0.12), outline=rgb(cap), width=5 * k)
    c.d.rounded_rectangle((cx - r * 0.28, H * 0.08, cx + r * 0.28, cy - r * 0.88), 6 * k, fill=rgb(cap))
    c.d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgb(color))
    for i, yy in enumerate((-0.25, 0.2)):
        c.d.arc((cx - r, cy + r * yy - r * 0.25, cx + r, cy + r * yy + r * 0.25), 0, 180, fill=rgb(cap), width=6 * k)
    hl = Image.new("RGBA", c.img.size, (255, 255, 255, 0))
    ImageDraw.Draw(hl).ellipse((cx - r * 0.6, cy - r * 0.7, cx - r * 0.15, cy - r * 0.25), fill=(255, 255, 255, 160))
    c.img.alpha_composite(hl.filter(ImageFilter.GaussianBlur(6 * k)))
    return c.done()


@shape
def nested_boxes(size, colors=("#ff9f1c", "#ffbf69", "#ffd8a8")):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    for i, f in enumerate((1.0, 0.72, 0.46)):
        bw, bh = W * f, H * f * 0.8
        x0, y1 = (W - bw) / 2 + (i * W * 0.02), H - 2 * k
        col = colors[i]
        c.d.rounded_rectangle((x0, y1 - bh, x0 + bw, y1), 10 * k, fill=shade(col, 0.7))
        c.d.rounded_rectangle((x0 + 6 * k, y1 - bh + 6 * k, x0 + bw - 6 * k, y1 - 6 * k), 8 * k, fill=rgb(col))
        c.d.line((x0 + 6 * k, y1 - bh + bh * 0.28, x0 + bw - 6 * k, y1 - bh + bh * 0.28), fill=shade(col, 0.8), width=4 * k)
    return c.done()


@shape
def maze(size, path="#ffe8a3", wall="#2f9e44", seed=7, cells=5):
    w, h = size
    c = SS(w, h)
    k = c.k
    W, H = c.img.size
    rnd = random.Random(seed)
    n = cells
    cw, ch = W / n, H / n
    c.d.rounded_rectangle((0, 0, W - 1, H - 1), 30 * k, fill=rgb(wall))
    # randomized DFS maze, carved as wide lanes
    seen = {(0, 0)}
    stack = [(0, 0)]
    edges = []
    while stack:
        x, y = stack[-1]
        nb = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)) if 0 <= x + dx < n and 0 <= y + dy < n and (x + dx, y + dy) not in seen]
        if not nb:
            stack.pop()
            continue
        nx, ny = rnd.choice(nb)
        seen.add((nx, ny))
        edges.append(((x, y), (nx, ny)))
        stack.append((nx, ny))
    lw = int(cw * 0.5)
    for (a, b) in edges:
        ax, ay = (a[0] + 0.5) * cw, (a[1] + 0.5) * ch
        bx, by = (b[0] + 0.5) * cw, (b[1] + 0.5) * ch
        c.d.line((ax, ay, bx, by), fill=rgb(path), width=lw)
        for px, py in ((ax, ay), (bx, by)):
            c.d.ellipse((px - lw / 2, py - lw / 2, px + lw / 2, py + lw / 2), fill=rgb(path))
    return c.done()


@shape
def wordmark(size, text="Wobble Park", colors=("#ff4d6d", "#ff9f1c", "#ffd23f", "#51cf66", "#4dabf7", "#845ef7"), bean="\U0001FAD8"):
    """The app's wordmark: rounded colourful letters with a dark rim, and a bean."""
    import pictures
    w, h = size
    letters = []
    px = int(h * 0.42)
    font = ImageFont.truetype(fonts.SANS_BOLD, px)
    ci = 0
    for ch in text:
        if ch == " ":
            letters.append(None)
            continue
        t = Image.new("RGBA", (px * 2, px * 2), (0, 0, 0, 0))
        ImageDraw.Draw(t).text((px // 2, px // 4), ch, font=font, fill=rgb(colors[ci % len(colors)]), stroke_width=max(6, px // 9), stroke_fill=rgb(INK))
        box = t.getbbox()
        letters.append(t.crop((box[0], 0, box[2], t.height)))   # keep the baseline: trim sideways only
        ci += 1
    gap = px * 0.04
    space = px * 0.35
    total = sum((l.width if l else space) for l in letters) + gap * (len(letters) - 1)
    line = Image.new("RGBA", (int(total) + px, int(px * 2.4)), (0, 0, 0, 0))
    x = 0
    for i, l in enumerate(letters):
        if l is None:
            x += space + gap
            continue
        dy = int(math.sin(i * 1.3) * px * 0.06)
        rot = math.sin(i * 2.1) * 6
        lr = l.rotate(rot, resample=Image.BICUBIC, expand=True)
        line.alpha_composite(lr, (int(x), int(dy + px * 0.1)))
        x += l.width + gap
    line = pictures.trim(line)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    b = emoji_art(bean, int(h * 0.36))
    line = pictures.fit(line, int(w * 0.94), int(h * 0.56))
    pictures.paste_center(img, drop_shadow(line, 0, 8, 8, 70), w / 2, h * 0.62)
    pictures.paste_center(img, b, w / 2, h * 0.2)
    return img


@shape
def memotest_level(size, pairs=3, color="#ffffff", border=BLUE, card=BLUE):
    """Level button of the memory game: a fan of mini cards and the number of pairs."""
    import pictures
    w, h = size
    img = panel(size, fill=color, border=border, border_width=10, radius=int(min(w, h) * 0.16), shadow=True)
    n = {3: 3, 6: 4, 12: 5}.get(pairs, 3)
    cw, ch = int(w * 0.22), int(w * 0.22)
    back = card_back((cw, ch), color=card)
    fan = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for i in range(n):
        a = (i - (n - 1) / 2) * 14
        r = back.rotate(-a, resample=Image.BICUBIC, expand=True)
        pictures.paste_center(fan, r, w / 2 + (i - (n - 1) / 2) * cw * 0.45, h * 0.38 + abs(i - (n - 1) / 2) * 6)
    img.alpha_composite(fan)
    t = text_image(str(pairs), "en", int(h * 0.3), "#ffffff", INK, 8)
    pictures.paste_center(img, t, w / 2, h * 0.74)
    return img
