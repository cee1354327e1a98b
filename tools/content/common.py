"""Manifest loading, the plan of output files, hashing and the state file.

The manifests live in assets/content/manifest/*.json. Each file holds groups; a group gives a
path prefix, default recipes for the picture and/or clip of its items, and the items by name:

    {"area": "memotest",
     "groups": [
       {"prefix": "memotest/cards/animales/",
        "picture": {"kind": "card"},
        "clip": {"kind": "speech", "text": "words/{name}"},
        "items": {"perro": {"picture": {"emoji": "\U0001F415"}}}}]}

An item's "picture" / "clip" objects are merged over the group defaults (the item wins); an
item may set "clip": false to drop a default. "{name}" in a recipe string is the item's name.
The resource path is prefix + name; the picture is written as <content>/<path>.png, the clip as
<content>/<path>.ogg. Localized resources (text pictures, speech clips unless "plain": true)
are written once per language: the plain path is English, every other language gets the suffix
"_" + code (the lookup rule of the localization Part).
"""

import glob
import hashlib
import json
import os
import subprocess
import sys
from dataclasses import dataclass, field

LANGUAGES = ["en", "es", "de", "fr", "it", "pt", "pl", "tr", "id", "ru", "ar"]
STATE_FILE = ".content-state.json"
REPORT_FILE = "content-report.txt"
STATE_VERSION = 1

HERE = os.path.dirname(os.path.abspath(__file__))


class ManifestError(Exception):
    pass


@dataclass
class Resource:
    path: str          # resource path without extension, as the code loads it
    type: str          # "picture" or "clip"
    recipe: dict
    localized: bool
    area: str
    source: str        # manifest file it came from

    @property
    def ext(self):
        return ".png" if self.type == "picture" else ".ogg"

    def outfile(self, lang):
        suffix = "" if lang == "en" else "_" + lang
        return self.path + suffix + self.ext


@dataclass
class Job:
    res: Resource
    lang: str
    outfile: str       # relative to the content folder
    hash: str = ""
    data: dict = field(default_factory=dict)   # resolved inputs (texts) the renderer needs


def _subst(value, name):
    if isinstance(value, str):
        return value.replace("{name}", name)
    if isinstance(value, list):
        return [_subst(v, name) for v in value]
    if isinstance(value, dict):
        return {k: _subst(v, name) for k, v in value.items()}
    return value


def manifest_files(assets_dir):
    files = sorted(glob.glob(os.path.join(assets_dir, "content", "manifest", "*.json")))
    single = os.path.join(assets_dir, "content.json")
    if os.path.exists(single):
        files.insert(0, single)
    return files


def load_manifests(assets_dir):
    """Returns the list of Resources of every manifest; raises ManifestError on bad input."""
    resources = []
    seen = {}
    files = manifest_files(assets_dir)
    if not files:
        raise ManifestError(f"no manifest under {assets_dir}/content/manifest")
    for mf in files:
        rel = os.path.relpath(mf, assets_dir)
        try:
            with open(mf, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, json.JSONDecodeError) as e:
            raise ManifestError(f"{rel}: {e}")
        area = doc.get("area", os.path.splitext(os.path.basename(mf))[0])
        for gi, group in enumerate(doc.get("groups", [])):
            prefix = group.get("prefix", "")
            items = group.get("items")
            if not isinstance(items, dict) or not items:
                raise ManifestError(f"{rel}: group {gi} ({prefix!r}) has no items")
            for name, item in items.items():
                if item is None:
                    item = {}
                if not isinstance(item, dict):
                    raise ManifestError(f"{rel}: item {prefix}{name} must be an object")
                path = prefix + name
                for rtype in ("picture", "clip"):
                    base = group.get(rtype)
                    own = item.get(rtype, None)
                    if own is False or (base is None and own is None):
                        continue
                    recipe = dict(base or {})
                    recipe.update(own or {})
                    recipe = _subst(recipe, name)
                    if "kind" not in recipe:
                        raise ManifestError(f"{rel}: {rtype} of {path} has no kind")
                    key = (path, rtype)
                    if key in seen:
                        raise ManifestError(f"{rel}: {rtype} {path!r} is already defined in {seen[key]}")
                    seen[key] = rel
                    localized = is_localized(rtype, recipe)
                    resources.append(Resource(path, rtype, recipe, localized, area, rel))
    return resources


def is_localized(rtype, recipe):
    if rtype == "picture":
        return recipe["kind"] == "text"
    if recipe["kind"] == "speech":
        return not recipe.get("plain", False)
    return False


def parse_langs(value):
    """Languages to generate: a comma list (env WOBBLEPARK_CONTENT_LANGS); English is always in."""
    if not value:
        return list(LANGUAGES)
    langs = [l.strip() for l in value.split(",") if l.strip()]
    bad = [l for l in langs if l not in LANGUAGES]
    if bad:
        raise ManifestError(f"unknown language code(s) {bad}; known: {LANGUAGES}")
    if "en" not in langs:
        langs.insert(0, "en")
    return [l for l in LANGUAGES if l in langs]


# ---------------------------------------------------------------- data tables

class Tables:
    """Speech tables (assets/content/speech/*.json) and the texts of text pictures."""

    def __init__(self, assets_dir):
        self.assets_dir = assets_dir
        self.speech = {}
        for p in sorted(glob.glob(os.path.join(assets_dir, "content", "speech", "*.json"))):
            name = os.path.splitext(os.path.basename(p))[0]
            with open(p, encoding="utf-8") as f:
                self.speech[name] = json.load(f).get("entries", {})
        fallback = os.path.join(assets_dir, "content", "text_images.json")
        self.text_fallback = {}
        if os.path.exists(fallback):
            with open(fallback, encoding="utf-8") as f:
                self.text_fallback = json.load(f).get("entries", {})
        self._strings = {}

    def speech_text(self, ref, lang):
        table, _, key = ref.partition("/")
        if table not in self.speech:
            raise ManifestError(f"speech table {table!r} not found (ref {ref!r})")
        entry = self.speech[table].get(key)
        if entry is None:
            raise ManifestError(f"speech entry {ref!r} not found")
        text = entry.get(lang)
        if not text:
            raise ManifestError(f"speech entry {ref!r} has no {lang!r} text")
        return text

    def _strings_table(self, lang):
        if lang not in self._strings:
            name = "strings.json" if lang == "en" else f"strings_{lang}.json"
            p = os.path.join(self.assets_dir, "localization", name)
            table = {}
            if os.path.exists(p):
                try:
                    with open(p, encoding="utf-8") as f:
                        for it in json.load(f).get("Items", []):
                            if isinstance(it, dict) and "Key" in it and isinstance(it.get("Value"), str):
                                table[it["Key"]] = it["Value"]
                except (OSError, json.JSONDecodeError) as e:
                    print(f"content: warning: {p}: {e}; using the fallback texts", file=sys.stderr)
            self._strings[lang] = table
        return self._strings[lang]

    def ui_text(self, key, lang):
        """The localization tables first, then our fallback table."""
        v = self._strings_table(lang).get(key)
        if v:
            return v
        entry = self.text_fallback.get(key)
        if entry and entry.get(lang):
            return entry[lang]
        raise ManifestError(f"text key {key!r} has no {lang!r} text in assets/localization or text_images.json")


# ---------------------------------------------------------------- hashing

def _file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()[:16]


def _tool_version(cmd):
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=10)
        return (out.stdout + out.stderr).strip().splitlines()[0] if (out.stdout or out.stderr) else "?"
    except (OSError, subprocess.SubprocessError):
        return "missing"


def fingerprints():
    """What each family of recipes depends on besides its recipe: the generator's own code and the tools."""
    common = _file_digest(os.path.join(HERE, "common.py"))
    pics = [_file_digest(os.path.join(HERE, m)) for m in ("pictures.py", "shapes.py", "fonts.py")]
    audio = [_file_digest(os.path.join(HERE, m)) for m in ("audio.py", "music.py")]
    try:
        import PIL
        pil = PIL.__version__
    except ImportError:
        pil = "missing"
    from fonts import font_fingerprint
    tools_a = [_tool_version(["espeak-ng", "--version"]), _tool_version(["sox", "--version"])]
    return {
        "picture": hashlib.sha256(json.dumps([common, pics, pil, font_fingerprint()]).encode()).hexdigest(),
        "clip": hashlib.sha256(json.dumps([common, audio, tools_a]).encode()).hexdigest(),
    }


def job_hash(job, fp):
    payload = {"recipe": job.res.recipe, "lang": job.lang, "data": job.data, "fp": fp[job.res.type]}
    return hashlib.sha256(json.dumps(payload, sort_keys=True, ensure_ascii=False).encode()).hexdigest()[:24]


# ---------------------------------------------------------------- plan and state

def plan(resources, langs, tables):
    """Every output file for the given languages, with the texts resolved."""
    jobs = []
    for res in resources:
        for lang in (langs if res.localized else ["en"]):
            data = {}
            r = res.recipe
            if res.type == "clip" and r["kind"] == "speech":
                data["text"] = tables.speech_text(r["text"], r.get("text_lang", lang))
            elif res.type == "picture" and r["kind"] == "text":
                data["text"] = tables.ui_text(r["key"], lang)
            jobs.append(Job(res, lang, res.outfile(lang), data=data))
    return jobs


def all_outfiles(resources):
    out = set()
    for res in resources:
        for lang in (LANGUAGES if res.localized else ["en"]):
            out.add(res.outfile(lang))
    return out


def load_state(out_dir):
    p = os.path.join(out_dir, STATE_FILE)
    try:
        with open(p, encoding="utf-8") as f:
            st = json.load(f)
        if st.get("version") == STATE_VERSION:
            return st
    except (OSError, json.JSONDecodeError):
        pass
    return {"version": STATE_VERSION, "langs": [], "files": {}}


def save_state(out_dir, state):
    p = os.path.join(out_dir, STATE_FILE)
    tmp = p + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, ensure_ascii=False, indent=0, sort_keys=True)
    os.replace(tmp, p)
