"""Clip recipes: speech (espeak-ng, trimmed and normalised by sox), effects (sox synth) and music.

All clips are mono, 22.05 kHz, written as Ogg Vorbis by sox. numpy only places and adds
sample buffers that sox produced (mixing with offsets); the sounds themselves are sox's.
"""

import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050

VOICES = {"en": "en-us", "es": "es-419", "de": "de", "fr": "fr-fr", "it": "it", "pt": "pt-br",
          "pl": "pl", "tr": "tr", "id": "id", "ru": "ru", "ar": "ar"}
VOICE_VARIANT = "f3"
ONSET_THRESHOLD = 0.01   # -40 dBFS: "first sound"


class AudioError(Exception):
    pass


def run(cmd, **kw):
    p = subprocess.run(cmd, capture_output=True, **kw)
    if p.returncode != 0:
        raise AudioError(f"{' '.join(map(str, cmd))}: {p.stderr.decode(errors='replace').strip()}")
    return p


class Work:
    """A scratch folder for one clip."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="wpc-")
        self.n = 0

    def f(self, tag="t"):
        self.n += 1
        return os.path.join(self.dir, f"{tag}{self.n}.wav")

    def close(self):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)


def sox_synth(work, dur, synth_args, effects=(), tag="s"):
    out = work.f(tag)
    run(["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "16", out, "synth", str(dur), *map(str, synth_args), *map(str, effects)])
    return out


def sox_fx(work, src, effects, tag="e"):
    out = work.f(tag)
    run(["sox", "-R", src, "-r", str(RATE), "-c", "1", "-b", "16", out, *map(str, effects)])
    return out


def read(path):
    with wave.open(path, "rb") as w:
        n = w.getnframes()
        ch = w.getnchannels()
        data = np.frombuffer(w.readframes(n), dtype=np.int16).astype(np.float32) / 32768.0
        if ch > 1:
            data = data.reshape(-1, ch).mean(axis=1)
        if w.getframerate() != RATE:
            raise AudioError(f"{path}: rate {w.getframerate()}")
    return data


def write(path, samples):
    s = np.clip(samples, -1.0, 1.0)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((s * 32767).astype(np.int16).tobytes())
    return path


def mix(work, parts, length=None, loop=False):
    """parts: (wav path or array, start seconds, gain). With loop, what runs past length wraps to the start."""
    bufs = []
    end = 0
    for src, start, gain in parts:
        data = read(src) if isinstance(src, str) else src
        s0 = int(round(start * RATE))
        bufs.append((data * gain, s0))
        end = max(end, s0 + len(data))
    total = int(round(length * RATE)) if length else end
    out = np.zeros(max(total, end) if not loop else total, dtype=np.float32)
    for data, s0 in bufs:
        if loop:
            for i in range(0, len(data), total):
                seg = data[i:i + total]
                pos = (s0 + i) % total
                first = min(len(seg), total - pos)
                out[pos:pos + first] += seg[:first]
                if first < len(seg):
                    out[:len(seg) - first] += seg[first:]
        else:
            out[s0:s0 + len(data)] += data
    return write(work.f("m"), out)


def concat(work, parts):
    out = work.f("c")
    run(["sox", *parts, out])
    return out


def encode(src, dest, quality, effects=()):
    """Normalises (unless effects already do) and writes Ogg Vorbis atomically."""
    tmp = dest + ".tmp.ogg"
    run(["sox", "-R", src, "-C", str(quality), "-r", str(RATE), "-c", "1", tmp, *map(str, effects)])
    os.replace(tmp, dest)


def measure(path):
    """Duration, onset of the first sound and peak of an encoded clip (decoded by sox)."""
    p = run(["sox", path, "-t", "s16", "-r", str(RATE), "-c", "1", "-"])
    data = np.frombuffer(p.stdout, dtype=np.int16).astype(np.float32) / 32768.0
    if len(data) == 0:
        return {"duration": 0.0, "onset": None, "peak": 0.0}
    loud = np.nonzero(np.abs(data) > ONSET_THRESHOLD)[0]
    onset = float(loud[0]) / RATE if len(loud) else None
    return {"duration": round(len(data) / RATE, 3), "onset": None if onset is None else round(onset, 3),
            "peak": round(float(np.abs(data).max()), 3)}


# ---------------------------------------------------------------- speech

def espeak(work, text, lang, pitch=60, speed=130, voice=None, variant=VOICE_VARIANT, amplitude=160):
    raw = work.f("v")
    v = voice or VOICES[lang]
    if variant:
        v = f"{v}+{variant}"
    run(["espeak-ng", "-v", v, "-p", str(pitch), "-s", str(speed), "-a", str(amplitude), "-w", raw, text])
    return raw


def trim_speech(work, raw, extra=()):
    # rate first, then trim silence at both ends, a short fade and pad so that the first sound
    # comes about 15 ms after the start, then normalise
    trimmed = sox_fx(work, raw, ["silence", "1", "0.005", "-50d", "reverse", "silence", "1", "0.005", "-50d", "reverse", *extra])
    return sox_fx(work, trimmed, ["fade", "t", "0.004", "-0", "0.03", "pad", "0.015", "0.06", "norm", "-1.5"])


def k_speech(r, data, lang, dest, work):
    raw = espeak(work, data["text"], r.get("voice_lang", lang), r.get("pitch", 60), r.get("speed", 130),
                 r.get("voice"), r.get("variant", VOICE_VARIANT))
    wav = trim_speech(work, raw, r.get("effects", []))
    encode(wav, dest, r.get("quality", 2))


# ---------------------------------------------------------------- effects

def _tone(work, dur, wave, fade=None, effects=()):
    fx = list(effects)
    if fade:
        fx = ["fade", *fade] + fx
    return sox_synth(work, dur, wave, fx)


def sfx_tick(work, r):
    return _tone(work, 0.04, ["sine", "1900"], ["q", "0.001", "0.04", "0.035"], ["gain", "-4"])


def sfx_toca(work, r):
    a = _tone(work, 0.09, ["sine", "850"], ["q", "0.001", "0.09", "0.085"])
    b = _tone(work, 0.02, ["whitenoise"], ["q", "0.001", "0.02", "0.018"], ["bandpass", "2500", "1.2"])
    return mix(work, [(a, 0, 0.8), (b, 0, 0.5)])


def sfx_pop(work, r):
    a = _tone(work, 0.09, ["sine", "900:250"], ["q", "0.002", "0.09", "0.07"])
    b = _tone(work, 0.012, ["whitenoise"], ["q", "0.001", "0.012", "0.01"], ["highpass", "1500"])
    return mix(work, [(a, 0, 0.9), (b, 0, 0.5)])


def sfx_corkpop(work, r):
    a = _tone(work, 0.02, ["brownnoise"], ["q", "0.001", "0.02", "0.015"])
    b = _tone(work, 0.12, ["sine", "650:200"], ["q", "0.002", "0.12", "0.1"])
    return mix(work, [(a, 0, 0.8), (b, 0.01, 0.9)])


def sfx_plop(work, r):
    return _tone(work, 0.13, ["sine", "420:150"], ["q", "0.002", "0.13", "0.1"])


def sfx_waterdrip(work, r):
    a = _tone(work, 0.15, ["sine", "1100:2400"], ["q", "0.002", "0.15", "0.12"])
    return sox_fx(work, a, ["reverb", "30", "50", "40", "pad", "0", "0.1"])


def sfx_arrastra(work, r):
    return _tone(work, 0.5, ["pinknoise"], ["h", "0.15", "0.5", "0.3"], ["bandpass", "1500", "1.5"])


def sfx_sparkle(work, r):
    parts = []
    for i, (f0, f1) in enumerate(((2000, 3000), (3000, 4200), (4200, 5600), (5600, 7000))):
        parts.append((_tone(work, 0.09, ["sine", f"{f0}:{f1}"], ["q", "0.003", "0.09", "0.08"]), i * 0.065, 0.7))
    m = mix(work, parts)
    return sox_fx(work, m, ["pad", "0", "0.35", "reverb", "50", "50", "60"])


def sfx_popsparkle(work, r):
    return mix(work, [(sfx_pop(work, r), 0, 0.9), (sfx_sparkle(work, r), 0.05, 0.7)])


def _bell(work, freq, dur, gain=1.0):
    a = _tone(work, dur, ["sine", freq], ["q", "0.002", dur, dur * 0.95])
    b = _tone(work, dur * 0.6, ["sine", freq * 2.76], ["q", "0.001", dur * 0.6, dur * 0.55])
    c = _tone(work, dur * 0.3, ["sine", freq * 5.4], ["q", "0.001", dur * 0.3, dur * 0.28])
    return mix(work, [(a, 0, 0.7 * gain), (b, 0, 0.25 * gain), (c, 0, 0.1 * gain)])


def sfx_success(work, r):
    notes = [1046.5, 1318.5, 1568.0, 2093.0]
    parts = [(_bell(work, f, 0.6), i * 0.09, 0.8) for i, f in enumerate(notes)]
    return sox_fx(work, mix(work, parts), ["tremolo", "6", "20", "reverb", "30"])


def sfx_headshake(work, r):
    a = _tone(work, 0.16, ["sine", "230:200"], ["q", "0.01", "0.16", "0.08"])
    b = _tone(work, 0.18, ["sine", "185:160"], ["q", "0.01", "0.18", "0.09"])
    return mix(work, [(a, 0, 0.9), (b, 0.2, 0.9)])


def sfx_tictac(work, r):
    parts = []
    for i in range(6):
        f = 1300 if i % 2 == 0 else 900
        parts.append((_tone(work, 0.05, ["sine", f], ["q", "0.001", "0.05", "0.045"]), i * 0.5, 0.9))
    return mix(work, parts, length=3.0)


def sfx_whistle(work, r):
    a = _tone(work, 0.6, ["sine", "2200"], ["q", "0.02", "0.6", "0.08"], ["tremolo", "30", "60"])
    b = _tone(work, 0.6, ["whitenoise"], ["q", "0.02", "0.6", "0.08"], ["bandpass", "2200", "4", "gain", "-12"])
    return mix(work, [(a, 0, 0.8), (b, 0, 0.4)])


def sfx_toing(work, r):
    """A boing: a tone whose pitch wobbles ever less, fading out."""
    parts, t = [], 0.0
    depth, seg = 160.0, 0.045
    for i in range(12):
        lo, hi = 300 - depth * 0.3, 300 + depth
        wave = f"{lo:.0f}:{hi:.0f}" if i % 2 == 0 else f"{hi:.0f}:{lo:.0f}"
        parts.append(_tone(work, seg, ["sine", wave]))
        depth *= 0.8
        t += seg
    c = concat(work, parts)
    return sox_fx(work, c, ["fade", "q", "0.005", "-0", "0.35", "gain", "-2"])


def sfx_slip(work, r):
    return _tone(work, 0.5, ["sine", "1200:300"], ["q", "0.01", "0.5", "0.15"], ["tremolo", "9", "30"])


def sfx_rubberduck(work, r):
    def squeak():
        return _tone(work, 0.13, ["square", "1400:2300"], ["q", "0.01", "0.13", "0.05"], ["lowpass", "3500", "tremolo", "45", "40", "gain", "-10"])
    return mix(work, [(squeak(), 0, 0.9), (squeak(), 0.2, 0.9)])


def sfx_yeah(work, r):
    """A cheer: a short crowd-like noise swell with a high-pitched "Yay!" on top (language-neutral)."""
    crowd = _tone(work, 1.5, ["pinknoise"], ["q", "0.08", "1.5", "0.7"], ["bandpass", "2200", "1.8", "tremolo", "11", "70"])
    v1 = trim_speech(work, espeak(work, "Yay!", "en", pitch=95, speed=150), ["pitch", "300"])
    v2 = trim_speech(work, espeak(work, "Yeah!", "en", pitch=80, speed=150, variant="f5"), ["pitch", "200"])
    return mix(work, [(crowd, 0, 0.35), (v1, 0.05, 0.8), (v2, 0.18, 0.55)])


def sfx_loading(work, r):
    return _tone(work, 1.5, ["sine", "300:900"], ["q", "0.05", "1.5", "0.2"], ["tremolo", "14", "40", "gain", "-3"])


def sfx_ding(work, r):
    return sox_fx(work, mix(work, [(_bell(work, 2093.0, 1.0), 0, 0.8), (_bell(work, 2637.0, 0.9), 0.06, 0.5)]), ["reverb", "40"])


def _drum(work, name):
    if name == "kick":
        return _tone(work, 0.35, ["sine", "140:40"], ["q", "0.001", "0.35", "0.3"])
    if name == "snare":
        n = _tone(work, 0.22, ["whitenoise"], ["q", "0.001", "0.22", "0.2"], ["bandpass", "3000", "0.8"])
        t = _tone(work, 0.12, ["sine", "200:160"], ["q", "0.001", "0.12", "0.1"])
        return mix(work, [(n, 0, 0.7), (t, 0, 0.5)])
    if name == "hihat":
        return _tone(work, 0.06, ["whitenoise"], ["q", "0.001", "0.06", "0.055"], ["highpass", "7000"])
    if name == "crash":
        return _tone(work, 1.4, ["whitenoise"], ["q", "0.001", "1.4", "1.35"], ["highpass", "4000", "gain", "-3"])
    if name in ("tom_low", "tom_high"):
        f = "160:90" if name == "tom_low" else "260:160"
        return _tone(work, 0.4, ["sine", f], ["q", "0.001", "0.4", "0.36"])
    if name == "cowbell":
        a = _tone(work, 0.3, ["square", "560"], ["q", "0.001", "0.3", "0.28"], ["bandpass", "800", "2", "gain", "-6"])
        b = _tone(work, 0.3, ["square", "845"], ["q", "0.001", "0.3", "0.28"], ["bandpass", "800", "2", "gain", "-6"])
        return mix(work, [(a, 0, 0.6), (b, 0, 0.6)])
    if name == "tambourine":
        parts = [(_tone(work, 0.07, ["whitenoise"], ["q", "0.001", "0.07", "0.065"], ["highpass", "6000"]), i * 0.025, 0.7 - i * 0.15) for i in range(3)]
        return mix(work, parts)
    if name == "sidestick":
        return _tone(work, 0.05, ["square", "1700"], ["q", "0.001", "0.05", "0.045"], ["bandpass", "1700", "1", "gain", "-6"])
    raise AudioError(f"unknown drum {name!r}")


def sfx_drum(work, r):
    return _drum(work, r["drum"])


def sfx_snareroll(work, r):
    """A 1.5 s snare roll that grows in speed and loudness, closed by a crash."""
    snare = _drum(work, "snare")
    parts, t, gap = [], 0.0, 0.09
    while t < 1.35:
        parts.append((snare, t, 0.25 + 0.6 * t / 1.35))
        t += gap
        gap = max(0.035, gap * 0.93)
    parts.append((_drum(work, "crash"), 1.4, 0.8))
    parts.append((_drum(work, "kick"), 1.4, 0.9))
    return mix(work, parts)


def sfx_fireworks(work, r):
    rise = _tone(work, 0.6, ["sine", "800:2000"], ["q", "0.02", "0.6", "0.1"], ["gain", "-6"])
    boom = _tone(work, 0.9, ["brownnoise"], ["q", "0.001", "0.9", "0.85"], ["lowpass", "900", "gain", "4"])
    parts = [(rise, 0, 0.5), (boom, 0.6, 1.0)]
    import random
    rnd = random.Random(11)
    tick = _tone(work, 0.03, ["whitenoise"], ["q", "0.001", "0.03", "0.028"], ["highpass", "3000"])
    for _ in range(28):
        parts.append((tick, 0.75 + rnd.random() * 1.6, 0.2 + rnd.random() * 0.4))
    m = mix(work, parts)
    return sox_fx(work, m, ["reverb", "40", "pad", "0", "0.2"])


def sfx_bells(work, r):
    """Christmas bells: a tubular-bell motif over sleigh-bell jingles."""
    parts = [(_bell(work, f, 1.0, 1.0), i * 0.22, 0.7) for i, f in enumerate((1318.5, 1174.7, 1046.5, 1568.0))]
    jingle = _tone(work, 0.06, ["whitenoise"], ["q", "0.001", "0.06", "0.05"], ["highpass", "5500"])
    for i in range(14):
        parts.append((jingle, i * 0.115, 0.45 if i % 2 == 0 else 0.3))
    return sox_fx(work, mix(work, parts), ["reverb", "35"])


SFX = {name[4:]: fn for name, fn in list(globals().items()) if name.startswith("sfx_")}


def k_sfx(r, data, lang, dest, work):
    name = r["sfx"]
    if name not in SFX:
        raise AudioError(f"unknown sfx {name!r}; known: {sorted(SFX)}")
    wav = SFX[name](work, r)
    encode(wav, dest, r.get("quality", 3), ["norm", str(r.get("norm", -1.5))])


def k_music(r, data, lang, dest, work):
    import music
    wav = music.render(work, r)
    encode(wav, dest, r.get("quality", 2), ["norm", str(r.get("norm", -2))])


KINDS = {"speech": k_speech, "sfx": k_sfx, "music": k_music}


def render(recipe, data, lang, dest):
    kind = recipe["kind"]
    if kind not in KINDS:
        raise AudioError(f"unknown clip kind {kind!r}")
    work = Work()
    try:
        KINDS[kind](recipe, data, lang, dest, work)
    finally:
        work.close()
    return measure(dest)
