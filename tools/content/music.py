"""Short music loops and the splash jingle: note lists played by sox synth voices.

A tune is a tempo, a length in beats and voices. A voice is an instrument and a sequence of
notes "C5/1 E5/0.5 r/0.5 C4+E4+G4/2" (name/octave, "+" for chords, duration in beats; "r" is a
rest, "|" separates bars for reading only), optionally repeated. Drum voices use step patterns:
"k" kick, "s" snare, "h" hi-hat, "c" crash, "t"/"T" low/high tom, "b" cowbell, "m" tambourine,
"." nothing. Loops are rendered with their tails wrapped to the start, so they repeat seamlessly.
"""

import audio

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
DRUMS = {"k": "kick", "s": "snare", "h": "hihat", "c": "crash", "t": "tom_low", "T": "tom_high",
         "b": "cowbell", "m": "tambourine", "x": "sidestick"}


def freq(name):
    letter = name[0].upper()
    rest = name[1:]
    semi = NOTE[letter]
    while rest and rest[0] in "#b":
        semi += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semi
    return 440.0 * 2 ** ((midi - 69) / 12)


def parse(seq):
    out = []
    for tok in seq.replace("|", " ").split():
        name, _, dur = tok.partition("/")
        dur = float(dur or 1)
        notes = [] if name == "r" else [freq(n) for n in name.split("+")]
        out.append((notes, dur))
    return out


class Instruments:
    def __init__(self, work):
        self.work = work
        self.cache = {}

    def note(self, inst, f, dur):
        key = (inst, round(f, 2), round(dur, 3))
        if key in self.cache:
            return self.cache[key]
        w = self.work
        T = audio._tone
        if inst == "pluck":
            ring = max(dur, 0.6)
            p = T(w, ring, ["pluck", f"{f:.2f}"], ["q", "0.002", ring, ring * 0.7])
        elif inst == "bell":
            p = audio._bell(w, f, max(dur, 0.8))
        elif inst == "marimba":
            ring = max(dur, 0.35)
            a = T(w, ring, ["sine", f"{f:.2f}"], ["q", "0.002", ring, ring * 0.95])
            b = T(w, ring * 0.3, ["sine", f"{f * 4:.2f}"], ["q", "0.001", ring * 0.3, ring * 0.28])
            p = audio.mix(w, [(a, 0, 0.8), (b, 0, 0.2)])
        elif inst == "square":
            p = T(w, dur, ["square", f"{f:.2f}"], ["q", "0.01", dur, dur * 0.5], ["lowpass", "1800", "gain", "-12"])
        elif inst == "pad":
            d = dur * 1.02
            p = T(w, d, ["triangle", f"{f:.2f}"], ["h", d * 0.2, d, d * 0.3], ["gain", "-6"])
        elif inst == "bass":
            d = dur * 0.9
            p = T(w, d, ["triangle", f"{f:.2f}"], ["q", "0.005", d, d * 0.3])
        elif inst == "organ":
            d = dur * 0.95
            a = T(w, d, ["sine", f"{f:.2f}"], ["h", "0.03", d, d * 0.2])
            b = T(w, d, ["sine", f"{f * 2:.2f}"], ["h", "0.03", d, d * 0.2])
            p = audio.mix(w, [(a, 0, 0.6), (b, 0, 0.3)])
        else:
            raise audio.AudioError(f"unknown instrument {inst!r}")
        self.cache[key] = p
        return p

    def drum(self, name):
        key = ("drum", name)
        if key not in self.cache:
            self.cache[key] = audio._drum(self.work, name)
        return self.cache[key]


def render(work, r):
    tune = dict(TUNES[r["tune"]])
    tune.update({k: v for k, v in r.items() if k in ("bpm",)})
    spb = 60.0 / tune["bpm"]
    length = tune["beats"] * spb
    inst = Instruments(work)
    parts = []
    for v in tune["voices"]:
        gain = v.get("gain", 0.5)
        reps = v.get("repeat", 1)
        if v["inst"] == "drums":
            step = v.get("step", 0.5)
            pattern = v["steps"].replace(" ", "").replace("|", "")
            t = v.get("start", 0.0)
            for _ in range(reps):
                for ch in pattern:
                    if ch in DRUMS:
                        parts.append((inst.drum(DRUMS[ch]), t * spb, gain * (1.2 if ch in "kc" else 1.0)))
                    t += step
            continue
        t = v.get("start", 0.0)
        seq = parse(v["seq"])
        for _ in range(reps):
            for notes, dur in seq:
                for f in notes:
                    parts.append((inst.note(v["inst"], f, dur * spb), t * spb, gain / max(1, len(notes) ** 0.5)))
                t += dur
    loop = tune.get("loop", True)
    return audio.mix(work, parts, length=length, loop=loop)


MENU_MELODY = ("E5/0.5 G5/0.5 C6/1 G5/0.5 E5/0.5 G5/1 | D5/0.5 G5/0.5 B5/1 A5/0.5 G5/0.5 D5/1 | "
               "C5/0.5 E5/0.5 A5/1 G5/0.5 E5/0.5 C5/1 | F5/0.5 A5/0.5 C6/1 A5/1 G5/1 | "
               "E5/0.5 G5/0.5 C6/1 D6/0.5 C6/0.5 G5/1 | B5/0.5 A5/0.5 G5/1 D5/0.5 E5/0.5 F5/1 | "
               "A5/0.5 G5/0.5 F5/0.5 E5/0.5 D5/1 F5/1 | E5/1 G5/0.5 E5/0.5 C5/2")
MENU_BASS = ("C3/1 G3/1 C3/1 G3/1 | G2/1 D3/1 G2/1 D3/1 | A2/1 E3/1 A2/1 E3/1 | F2/1 C3/1 F2/1 C3/1 | "
             "C3/1 G3/1 C3/1 G3/1 | G2/1 D3/1 G2/1 B2/1 | F2/1 C3/1 G2/1 D3/1 | C3/1 G2/1 C3/2")
MENU_CHORDS = ("r/1 C4+E4+G4/1 r/1 C4+E4+G4/1 | r/1 B3+D4+G4/1 r/1 B3+D4+G4/1 | r/1 C4+E4+A4/1 r/1 C4+E4+A4/1 | "
               "r/1 C4+F4+A4/1 r/1 C4+F4+A4/1 | r/1 C4+E4+G4/1 r/1 C4+E4+G4/1 | r/1 B3+D4+G4/1 r/1 B3+D4+G4/1 | "
               "r/1 C4+F4+A4/1 r/1 B3+D4+G4/1 | r/1 C4+E4+G4/1 r/2")

SPOOKY_MELODY = ("A4/0.5 C5/0.5 E5/0.5 A5/0.5 G#5/1 E5/1 | F5/0.5 E5/0.5 D5/0.5 F5/0.5 A5/2 | "
                 "G#5/0.5 B5/0.5 E5/0.5 G#5/0.5 B5/1 D6/1 | C6/1 B5/0.5 A5/0.5 E5/2 | "
                 "F5/0.5 A5/0.5 C6/0.5 A5/0.5 F5/1 E5/1 | D5/0.5 F5/0.5 A5/0.5 F5/0.5 D5/2 | "
                 "E5/0.5 G#5/0.5 B5/0.5 D6/0.5 C6/1 B5/1 | A5/2 E5/1 r/1")
SPOOKY_BASS = "A2/2 E2/2 | D2/2 A2/2 | E2/2 B2/2 | A2/2 E2/2 | F2/2 C3/2 | D2/2 A2/2 | E2/2 G#2/2 | A2/2 E2/2"

PLAY_MELODY = ("F5/0.5 A5/0.5 C6/0.5 A5/0.5 F5/0.5 A5/0.5 C6/1 | D6/0.5 C6/0.5 Bb5/0.5 A5/0.5 G5/1 r/1 | "
               "E5/0.5 G5/0.5 C6/0.5 G5/0.5 E5/0.5 G5/0.5 Bb5/1 | A5/1 C6/0.5 A5/0.5 F5/2 | "
               "D5/0.5 F5/0.5 A5/0.5 F5/0.5 D6/1 A5/1 | Bb5/0.5 A5/0.5 G5/0.5 F5/0.5 D5/1 F5/1 | "
               "G5/0.5 A5/0.5 Bb5/0.5 C6/0.5 E6/1 C6/1 | F6/1.5 C6/0.5 F5/2")
PLAY_BASS = ("F2/1 C3/1 F2/1 C3/1 | Bb2/1 F3/1 Bb2/1 F3/1 | C3/1 G3/1 C3/1 G3/1 | F2/1 C3/1 F2/1 A2/1 | "
             "D3/1 A3/1 D3/1 A3/1 | Bb2/1 F3/1 Bb2/1 F3/1 | C3/1 G3/1 C3/1 E3/1 | F2/1 C3/1 F2/2")

TUNES = {
    # menu music: bright, C major (content-inventory 2.0 music A)
    "bright": {"bpm": 132, "beats": 64, "voices": [
        {"inst": "pluck", "gain": 0.55, "seq": MENU_MELODY, "repeat": 2},
        {"inst": "marimba", "gain": 0.22, "seq": MENU_MELODY, "repeat": 1, "start": 32},
        {"inst": "bass", "gain": 0.45, "seq": MENU_BASS, "repeat": 2},
        {"inst": "pad", "gain": 0.18, "seq": MENU_CHORDS, "repeat": 2},
        {"inst": "drums", "gain": 0.32, "steps": "k.h.s.h.k.h.s.hh" * 8, "step": 0.25 * 2, "repeat": 1},
    ]},
    # Halloween menu music: spooky-cheerful, A minor (music K)
    "spooky": {"bpm": 104, "beats": 64, "voices": [
        {"inst": "square", "gain": 0.35, "seq": SPOOKY_MELODY, "repeat": 2},
        {"inst": "bell", "gain": 0.18, "seq": "A5/8 E5/8 | F5/8 E5/8", "repeat": 2},
        {"inst": "pluck", "gain": 0.5, "seq": SPOOKY_BASS, "repeat": 2},
        {"inst": "drums", "gain": 0.25, "steps": "k...x...k.k.x..." * 8, "step": 0.25 * 2},
    ]},
    # memory game: playful, F major (music D)
    "playful": {"bpm": 126, "beats": 64, "voices": [
        {"inst": "marimba", "gain": 0.55, "seq": PLAY_MELODY, "repeat": 2},
        {"inst": "pluck", "gain": 0.4, "seq": PLAY_BASS, "repeat": 2},
        {"inst": "drums", "gain": 0.25, "steps": "k.m.x.m.k.m.x.mm" * 8, "step": 0.5},
    ]},
    # splash jingle: glockenspiel run and a cymbal, 2.6 s, not looped
    "jingle": {"bpm": 120, "beats": 5.2, "loop": False, "voices": [
        {"inst": "bell", "gain": 0.6, "seq": "C6/0.25 E6/0.25 G6/0.25 C7/0.25 r/0.25 G6/0.25 C7/1.5"},
        {"inst": "pluck", "gain": 0.5, "seq": "r/1.25 C4+E4+G4+C5/2"},
        {"inst": "bass", "gain": 0.5, "seq": "r/1.25 C3/1.5"},
        {"inst": "drums", "gain": 0.45, "steps": "x.x.xc", "step": 0.25},
    ]},
}
