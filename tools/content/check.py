#!/usr/bin/python3
"""Checks the generated content against the manifests, and the scenes against the manifests.

    /usr/bin/python3 tools/content/check.py --content build/content [--assets assets]

1. Every resource the manifests name exists in the content folder, for every language the
   last generation made (recorded in <content>/.content-state.json), with the right kind:
   a picture is a PNG with a sane size; a clip is an Ogg Vorbis stream of 0.02 to 120 seconds;
   a spoken clip starts within 50 ms of its first sound (as measured by the generator).
2. Every resource that a scene or template file references is in the manifests. Scene and
   template files are the JSON files under assets/scenes and assets/prefab (more folders with
   --scan); a reference is any JSON object member "sprite", "clip" or "template" whose value is
   a non-empty string: "sprite" must name a manifest picture, "clip" a manifest clip, and
   "template" an authored file assets/<path>.json, assets/prefab/<path>.json or
   assets/scenes/<path>.json. Folders that do not exist yet are skipped.
Exit code 0 when everything holds; the last line reads "N passed, N failed".
"""

import argparse
import glob
import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REF_KEYS = ("sprite", "clip", "template")
MAX_ONSET = 0.05


def check_png(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return "not a PNG file"
    w, h = struct.unpack(">II", head[16:24])
    if not (1 <= w <= 8192 and 1 <= h <= 8192):
        return f"bad PNG size {w}x{h}"
    return None


def ogg_duration(path):
    """Duration of an Ogg Vorbis file from its identification header and last granule position."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS":
        raise ValueError("not an Ogg file")
    i = data.find(b"\x01vorbis")
    if i < 0 or i > 200:
        raise ValueError("not an Ogg Vorbis stream")
    rate = struct.unpack("<I", data[i + 12:i + 16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    if rate <= 0 or granule < 0:
        raise ValueError("bad Vorbis header")
    return granule / rate


def check_ogg(path):
    try:
        d = ogg_duration(path)
    except (ValueError, struct.error) as e:
        return str(e), None
    if not (0.02 <= d <= 120):
        return f"duration {d:.3f} s out of range", d
    return None, d


def find_refs(node, where, out):
    if isinstance(node, dict):
        for k, v in node.items():
            if k in REF_KEYS and isinstance(v, str) and v:
                out.append((k, v, where))
            else:
                find_refs(v, where, out)
    elif isinstance(node, list):
        for v in node:
            find_refs(v, where, out)


def scene_files(assets_dir, extra):
    files = []
    for sub in ["scenes", "prefab"] + list(extra):
        base = os.path.join(assets_dir, sub)
        if os.path.isdir(base):
            files += sorted(glob.glob(os.path.join(base, "**", "*.json"), recursive=True))
    return files


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--content", required=True)
    ap.add_argument("--assets", default=os.path.join(REPO, "assets"))
    ap.add_argument("--scan", action="append", default=[], help="more folders under assets to scan for references")
    ap.add_argument("--scenes-only", action="store_true", help="only check scene and template references")
    a = ap.parse_args(argv)

    passed, failed = 0, 0
    problems = []

    def result(ok, msg):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            problems.append(msg)

    try:
        resources = common.load_manifests(a.assets)
    except common.ManifestError as e:
        print(f"manifest error: {e}")
        print("0 passed, 1 failed")
        return 1
    pictures = {r.path for r in resources if r.type == "picture"}
    clips = {r.path for r in resources if r.type == "clip"}

    # 1. generated files
    if not a.scenes_only:
        if not os.path.isdir(a.content):
            print(f"no content folder {a.content}: build the 'content' target first")
            print("0 passed, 1 failed")
            return 1
        state = common.load_state(a.content)
        langs = state.get("langs") or common.LANGUAGES
        files = state.get("files", {})
        n_files = 0
        for res in resources:
            for lang in (langs if res.localized else ["en"]):
                rel = res.outfile(lang)
                p = os.path.join(a.content, rel)
                n_files += 1
                if not os.path.exists(p):
                    result(False, f"missing: {rel} ({res.type} {res.recipe['kind']}, {res.source})")
                    continue
                if res.type == "picture":
                    err = check_png(p)
                    result(err is None, f"{rel}: {err}")
                else:
                    err, dur = check_ogg(p)
                    if err is None and res.recipe["kind"] == "speech":
                        onset = files.get(rel, {}).get("onset")
                        if onset is None or onset > MAX_ONSET:
                            err = f"first sound at {onset} s (more than {MAX_ONSET * 1000:.0f} ms in)"
                    result(err is None, f"{rel}: {err}")
        print(f"content: checked {n_files} files of {len(resources)} resources in {a.content} (languages {','.join(langs)})")

    # 2. scene and template references
    refs = []
    sfiles = scene_files(a.assets, a.scan)
    for f in sfiles:
        rel = os.path.relpath(f, a.assets)
        try:
            with open(f, encoding="utf-8") as fh:
                doc = json.load(fh)
        except (OSError, json.JSONDecodeError) as e:
            result(False, f"{rel}: cannot read JSON: {e}")
            continue
        find_refs(doc, rel, refs)
    def authored(value, exts):
        # Small hand-made files committed under assets/ (the runtime searches assets/ before the content folder).
        return any(os.path.isfile(os.path.join(a.assets, value + e)) for e in exts)

    for key, value, where in refs:
        if key == "sprite":
            result(value in pictures or authored(value, (".png", ".jpg")),
                   f"{where}: sprite {value!r} is not a picture in the content manifests")
        elif key == "clip":
            result(value in clips or authored(value, (".ogg", ".wav")),
                   f"{where}: clip {value!r} is not a clip in the content manifests")
        else:
            cands = [os.path.join(a.assets, value + ".json"), os.path.join(a.assets, "prefab", value + ".json"),
                     os.path.join(a.assets, "scenes", value + ".json")]
            result(any(os.path.exists(c) for c in cands), f"{where}: template {value!r} has no file under assets/")
    print(f"scenes: {len(refs)} references in {len(sfiles)} scene and template files")

    for p in problems[:200]:
        print("FAIL " + p)
    if len(problems) > 200:
        print(f"... and {len(problems) - 200} more")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
