"""Tests of the content generator (tools/content): manifest rules, recipes, incremental runs, the check.

Run with Debian's Python: /usr/bin/python3 -m unittest discover -s tests/content -v
"""

import io
import json
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "content")
sys.path.insert(0, TOOLS)

import audio  # noqa: E402
import check  # noqa: E402
import common  # noqa: E402
import generate  # noqa: E402
import pictures  # noqa: E402


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False)


class TinyAssets:
    """A throwaway assets folder with one small manifest and speech tables."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="wpc-assets-")
        self.out = tempfile.mkdtemp(prefix="wpc-out-")
        write_json(os.path.join(self.root, "content", "speech", "words.json"),
                   {"entries": {"perro": {l: w for l, w in zip(common.LANGUAGES, ["dog", "perro", "Hund", "chien", "cane", "cachorro", "pies", "köpek", "anjing", "собака", "كَلْب"])}}})
        write_json(os.path.join(self.root, "content", "text_images.json"),
                   {"entries": {"Img_New": {l: t for l, t in zip(common.LANGUAGES, ["NEW", "NUEVO", "NEU", "NOUVEAU", "NUOVO", "NOVO", "NOWOŚĆ", "YENİ", "BARU", "НОВОЕ", "جديد"])}}})
        self.manifest({"tick": {"clip": {"sfx": "tick"}}})

    def manifest(self, fx_items, extra_groups=()):
        write_json(os.path.join(self.root, "content", "manifest", "test.json"), {"area": "test", "groups": [
            {"prefix": "cards/", "picture": {"kind": "card", "size": 120}, "clip": {"kind": "speech", "text": "words/{name}"},
             "items": {"perro": {"picture": {"emoji": "\U0001F415"}}}},
            {"prefix": "fx/", "clip": {"kind": "sfx"}, "items": fx_items},
            {"prefix": "txt/", "items": {"new": {"picture": {"kind": "text", "key": "Img_New", "style": "plain", "font_size": 40}}}},
            *extra_groups]})

    def generate(self, *extra):
        buf = io.StringIO()
        with redirect_stdout(buf):
            rc = generate.main(["--out", self.out, "--assets", self.root, "-j", "2", "--langs", "en,es,ar", *extra])
        return rc, buf.getvalue()

    def check(self):
        buf = io.StringIO()
        with redirect_stdout(buf):
            rc = check.main(["--content", self.out, "--assets", self.root])
        return rc, buf.getvalue()

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.out, ignore_errors=True)


class ManifestRules(unittest.TestCase):
    def setUp(self):
        self.a = TinyAssets()

    def tearDown(self):
        self.a.close()

    def test_defaults_merge_and_name_substitution(self):
        res = {(r.path, r.type): r for r in common.load_manifests(self.a.root)}
        card = res[("cards/perro", "picture")]
        self.assertEqual(card.recipe, {"kind": "card", "size": 120, "emoji": "\U0001F415"})
        self.assertEqual(res[("cards/perro", "clip")].recipe["text"], "words/perro")
        self.assertTrue(res[("cards/perro", "clip")].localized)
        self.assertFalse(card.localized)
        self.assertTrue(res[("txt/new", "picture")].localized)

    def test_localized_file_names_follow_the_lookup_rule(self):
        res = [r for r in common.load_manifests(self.a.root) if r.type == "clip" and r.path == "cards/perro"][0]
        self.assertEqual(res.outfile("en"), "cards/perro.ogg")
        self.assertEqual(res.outfile("es"), "cards/perro_es.ogg")

    def test_a_path_defined_twice_is_an_error(self):
        self.a.manifest({"tick": {"clip": {"sfx": "tick"}}}, [{"prefix": "fx/", "clip": {"kind": "sfx", "sfx": "pop"}, "items": {"tick": {}}}])
        with self.assertRaises(common.ManifestError):
            common.load_manifests(self.a.root)

    def test_langs_always_include_english(self):
        self.assertEqual(common.parse_langs("es"), ["en", "es"])
        self.assertEqual(common.parse_langs(""), common.LANGUAGES)
        with self.assertRaises(common.ManifestError):
            common.parse_langs("xx")

    def test_ui_texts_prefer_the_localization_tables(self):
        t = common.Tables(self.a.root)
        self.assertEqual(t.ui_text("Img_New", "es"), "NUEVO")
        write_json(os.path.join(self.a.root, "localization", "strings_es.json"), {"Items": [{"Key": "Img_New", "Value": "¡NUEVO!"}]})
        self.assertEqual(common.Tables(self.a.root).ui_text("Img_New", "es"), "¡NUEVO!")
        self.assertEqual(common.Tables(self.a.root).ui_text("Img_New", "de"), "NEU")


class Recipes(unittest.TestCase):
    def test_sticker_and_holder_share_the_silhouette(self):
        s = pictures.render({"kind": "sticker", "emoji": "\U0001F418", "size": 160}, {})
        h = pictures.render({"kind": "holder", "emoji": "\U0001F418", "size": 160}, {})
        self.assertEqual(s.size, (160, 160))
        self.assertEqual(s.getchannel("A").point(lambda v: 255 if v > 128 else 0).getbbox(),
                         h.getchannel("A").point(lambda v: 255 if v > 128 else 0).getbbox())

    def test_zwj_sequence_renders_as_one_glyph(self):
        img = pictures.render({"kind": "emoji", "emoji": "\U0001F9D1\u200D\U0001F384", "size": 128}, {})
        self.assertLessEqual(max(img.size), 128)
        self.assertGreater(min(img.size), 60)

    def test_arabic_text_picture(self):
        img = pictures.render({"kind": "text", "key": "k", "style": "ribbon", "size": [300, 120], "font_size": 64}, {"text": "جديد", "lang": "ar"})
        self.assertEqual(img.size, (300, 120))

    def test_lineart_from_symbola(self):
        img = pictures.render({"kind": "lineart", "glyph": "\U0001F418", "size": [400, 300]}, {})
        self.assertEqual(img.size, (400, 300))
        dark = sum(1 for p in img.convert("L").getdata() if p < 100)
        self.assertGreater(dark, 500)      # there are outlines
        self.assertLess(dark, 400 * 300 // 3)  # and mostly white paper

    def test_speech_starts_within_50_ms(self):
        with tempfile.TemporaryDirectory() as d:
            info = audio.render({"kind": "speech", "text": "x"}, {"text": "Good job!"}, "en", os.path.join(d, "a.ogg"))
        self.assertLess(info["onset"], 0.05)
        self.assertGreater(info["duration"], 0.3)

    def test_effects_and_music(self):
        with tempfile.TemporaryDirectory() as d:
            tick = audio.render({"kind": "sfx", "sfx": "tick"}, {}, "en", os.path.join(d, "t.ogg"))
            jingle = audio.render({"kind": "music", "tune": "jingle"}, {}, "en", os.path.join(d, "j.ogg"))
            self.assertLess(tick["duration"], 0.2)
            self.assertGreater(jingle["duration"], 1.5)
            self.assertAlmostEqual(check.ogg_duration(os.path.join(d, "j.ogg")), jingle["duration"], delta=0.05)


class IncrementalRuns(unittest.TestCase):
    def setUp(self):
        self.a = TinyAssets()

    def tearDown(self):
        self.a.close()

    def test_second_run_makes_nothing_and_a_change_remakes_one_file(self):
        rc, out = self.a.generate()
        self.assertEqual(rc, 0, out)
        # card picture, 3 speech clips, 1 effect, 3 text pictures
        self.assertIn("8 made", out)
        self.assertTrue(os.path.exists(os.path.join(self.a.out, "cards", "perro_es.ogg")))
        self.assertTrue(os.path.exists(os.path.join(self.a.out, "txt", "new_ar.png")))
        self.assertFalse(os.path.exists(os.path.join(self.a.out, "cards", "perro_de.ogg")))
        rc, out = self.a.generate()
        self.assertIn("0 made, 8 up to date", out)
        self.a.manifest({"tick": {"clip": {"sfx": "pop"}}})
        rc, out = self.a.generate()
        self.assertIn("1 made, 7 up to date", out)
        self.a.manifest({"pop": {"clip": {"sfx": "pop"}}})
        rc, out = self.a.generate()
        self.assertIn("1 removed", out)
        self.assertFalse(os.path.exists(os.path.join(self.a.out, "fx", "tick.ogg")))

    def test_check_passes_then_catches_missing_files_and_unknown_scene_references(self):
        self.a.generate()
        rc, out = self.a.check()
        self.assertEqual(rc, 0, out)
        write_json(os.path.join(self.a.root, "scenes", "Menu.json"), {"objects": [
            {"name": "card", "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "cards/perro"}}]},
            {"name": "music", "clip": "fx/tick"}]})
        rc, out = self.a.check()
        self.assertEqual(rc, 0, out)
        write_json(os.path.join(self.a.root, "prefab", "Dialog.json"), {"a": {"sprite": "cards/gato"}, "b": {"template": "prefab/Nope"}, "c": {"clip": "cards/perro"}})
        rc, out = self.a.check()
        self.assertEqual(rc, 1)
        self.assertIn("sprite 'cards/gato'", out)
        self.assertIn("template 'prefab/Nope'", out)
        self.assertNotIn("clip 'cards/perro'", out)
        os.unlink(os.path.join(self.a.root, "prefab", "Dialog.json"))
        os.unlink(os.path.join(self.a.out, "cards", "perro_ar.ogg"))
        rc, out = self.a.check()
        self.assertEqual(rc, 1)
        self.assertIn("missing: cards/perro_ar.ogg", out)


if __name__ == "__main__":
    unittest.main()
