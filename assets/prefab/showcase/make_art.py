"""Draws the showcase scene's small pictures (run with Debian's python3; needs python3-pil).

    /usr/bin/python3 assets/prefab/showcase/make_art.py

The two clips were made with sox:
    sox -n -r 44100 -c 1 pop.ogg synth 0.12 sine 880:440 fade 0 0.12 0.08 vol 0.6
    sox -n -r 22050 -c 1 loop.ogg synth 0.25 pluck C4 : synth 0.25 pluck E4 : synth 0.25 pluck G4 : \
        synth 0.25 pluck C5 vol 0.4
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling for smooth edges


def save(img, name, size):
    img.resize(size, Image.LANCZOS).save(os.path.join(HERE, name + ".png"), optimize=True)


def square():
    s = 128 * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle([0, 0, s - 1, s - 1], radius=20 * SS, fill=(255, 255, 255, 255))
    save(img, "square", (128, 128))


def white():
    Image.new("RGBA", (8, 8), (255, 255, 255, 255)).save(os.path.join(HERE, "white.png"), optimize=True)


def disc():
    s = 128 * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse([0, 0, s - 1, s - 1], fill=(255, 255, 255, 255))
    save(img, "disc", (128, 128))


def star(name, size, inner=0.45, fill=(255, 255, 255, 255)):
    s = size * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    pts = []
    for i in range(10):
        r = (s / 2 - 2) * (1 if i % 2 == 0 else inner)
        a = math.pi / 2 + i * math.pi / 5
        pts.append((s / 2 + r * math.cos(a), s / 2 - r * math.sin(a)))
    ImageDraw.Draw(img).polygon(pts, fill=fill)
    save(img, name, (size, size))


def arrow():
    w, h = 160 * SS, 96 * SS
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, h * 0.3, w * 0.6, h * 0.7], fill=(255, 160, 40, 255))
    d.polygon([(w * 0.6, 0), (w - 1, h / 2), (w * 0.6, h - 1)], fill=(230, 90, 30, 255))
    d.ellipse([w * 0.04, h * 0.38, w * 0.12, h * 0.62], fill=(255, 255, 255, 255))
    save(img, "arrow", (160, 96))


def picture():
    """A small landscape: sky, sun, hills and a tree, to show masks on."""
    w, h = 320 * SS, 200 * SS
    img = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / h
        d.line([(0, y), (w, y)], fill=(int(90 + 120 * t), int(170 + 60 * t), 255, 255))
    d.ellipse([w * 0.68, h * 0.08, w * 0.88, h * 0.40], fill=(255, 214, 60, 255))
    d.ellipse([-w * 0.3, h * 0.55, w * 0.7, h * 1.5], fill=(90, 190, 90, 255))
    d.ellipse([w * 0.35, h * 0.62, w * 1.3, h * 1.6], fill=(60, 160, 70, 255))
    d.rectangle([w * 0.20, h * 0.45, w * 0.24, h * 0.70], fill=(120, 80, 40, 255))
    d.ellipse([w * 0.12, h * 0.25, w * 0.32, h * 0.52], fill=(40, 130, 50, 255))
    save(img, "picture", (320, 200))


def spark():
    s = 64 * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i in range(24, 0, -1):
        a = int(255 * (1 - i / 24) ** 0.6)
        r = s / 2 * i / 24
        d.ellipse([s / 2 - r, s / 2 - r, s / 2 + r, s / 2 + r], fill=(255, 255, 255, a))
    save(img, "spark", (64, 64))


if __name__ == "__main__":
    white()
    square()
    disc()
    star("star", 128)
    arrow()
    picture()
    spark()
