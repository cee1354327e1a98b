"""The fonts the generator draws with (all from Debian packages; see CREDITS.md)."""

import os

EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"          # fonts-noto-color-emoji
SANS_BOLD = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"       # fonts-noto-core
SANS_REGULAR = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
ARABIC_BOLD = "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"
SYMBOLA = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"  # fonts-symbola

ALL = [EMOJI, SANS_BOLD, SANS_REGULAR, ARABIC_BOLD, SYMBOLA]

# Noto Color Emoji holds one bitmap strike; PIL picks it for this size.
EMOJI_STRIKE = 109


def font_fingerprint():
    out = []
    for p in ALL:
        try:
            st = os.stat(p)
            out.append([os.path.basename(p), st.st_size])
        except OSError:
            out.append([os.path.basename(p), None])
    return out


def missing_fonts():
    return [p for p in ALL if not os.path.exists(p)]
