#!/usr/bin/python3
"""Generates the app's content (pictures and clips) from the manifests, incrementally and in parallel.

    /usr/bin/python3 tools/content/generate.py --out build/content [-j N] [--langs en,es] [--force]

Run it with Debian's own interpreter (python3-pil and python3-numpy are installed for it).
Up-to-date check: each output file's recipe, resolved text, generator code and tool versions are
hashed; a file whose hash matches the state file (<out>/.content-state.json) and that exists is
kept. Files that no manifest names any more are removed. A report with every clip's duration and
every file's size is written to <out>/content-report.txt; a summary is printed.

Environment: WOBBLEPARK_CONTENT_JOBS (default: all cores), WOBBLEPARK_CONTENT_LANGS (default: all
eleven languages; English, the plain files, is always made).
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _worker_init():
    # keep workers from competing with each other inside sox/numpy
    os.environ.setdefault("OMP_NUM_THREADS", "1")


def run_job(args):
    """Renders one output file. Runs in a worker process."""
    out_dir, outfile, rtype, recipe, lang, data = args
    dest = os.path.join(out_dir, outfile)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    t0 = time.time()
    try:
        if rtype == "picture":
            import pictures
            img = pictures.render(recipe, dict(data, lang=lang))
            tmp = dest + ".tmp.png"
            pictures.save_png(img, tmp, recipe)
            os.replace(tmp, dest)
            info = {"width": img.width, "height": img.height}
        else:
            import audio
            info = audio.render(recipe, data, lang, dest)
        info["bytes"] = os.path.getsize(dest)
        info["seconds"] = round(time.time() - t0, 3)
        return outfile, info, None
    except Exception as e:  # report every failure, keep going with the rest
        for p in (dest + ".tmp.png", dest + ".tmp.ogg"):
            if os.path.exists(p):
                os.unlink(p)
        return outfile, None, f"{e}\n{traceback.format_exc(limit=3)}"


def check_tools():
    import shutil
    import fonts
    missing = [t for t in ("espeak-ng", "sox") if not shutil.which(t)]
    missing += fonts.missing_fonts()
    try:
        import PIL  # noqa: F401
        import numpy  # noqa: F401
    except ImportError as e:
        missing.append(f"python module {e.name} (run with /usr/bin/python3; apt-get install python3-pil python3-numpy)")
    return missing


def fmt_bytes(n):
    return f"{n / 1e6:.2f} MB" if n >= 1e5 else f"{n / 1e3:.1f} KB"


def write_report(out_dir, state, resources, langs):
    files = state["files"]
    kinds = {}
    for res in resources:
        for lang in (langs if res.localized else ["en"]):
            f = res.outfile(lang)
            if f in files:
                kinds.setdefault((res.type, res.recipe["kind"]), []).append((f, files[f]))
    lines = ["# file\tkind\tbytes\tduration_s\tonset_ms\tsize"]
    total = 0
    for (rtype, kind), items in sorted(kinds.items()):
        for f, info in sorted(items):
            total += info.get("bytes", 0)
            dur = info.get("duration")
            onset = info.get("onset")
            size = f"{info['width']}x{info['height']}" if "width" in info else ""
            lines.append(f"{f}\t{rtype}/{kind}\t{info.get('bytes', 0)}\t{'' if dur is None else dur}\t"
                         f"{'' if onset is None else round(onset * 1000)}\t{size}")
    with open(os.path.join(out_dir, common.REPORT_FILE), "w", encoding="utf-8") as fh:
        fh.write("\n".join(lines) + "\n")
    summary = []
    pics = [(f, i) for (t, k), items in kinds.items() if t == "picture" for f, i in items]
    clips = [(f, i, k) for (t, k), items in kinds.items() if t == "clip" for f, i in items]
    pbytes = sum(i["bytes"] for _, i in pics)
    cbytes = sum(i["bytes"] for _, i, _ in clips)
    summary.append(f"pictures: {len(pics)} files, {fmt_bytes(pbytes)}")
    for (t, k), items in sorted(kinds.items()):
        if t != "picture":
            continue
        summary.append(f"  {k:8s} {len(items):4d} files {fmt_bytes(sum(i['bytes'] for _, i in items)):>10s}")
    summary.append(f"clips: {len(clips)} files, {fmt_bytes(cbytes)}, {sum(i['duration'] for _, i, _ in clips):.1f} s of sound")
    for (t, k), items in sorted(kinds.items()):
        if t != "clip":
            continue
        durs = [i["duration"] for _, i in items]
        line = (f"  {k:8s} {len(items):4d} files {fmt_bytes(sum(i['bytes'] for _, i in items)):>10s}  "
                f"duration min {min(durs):.2f} s, mean {sum(durs) / len(durs):.2f} s, max {max(durs):.2f} s")
        if k == "speech":
            onsets = [i["onset"] for _, i in items if i.get("onset") is not None]
            late = [f for f, i in items if i.get("onset") is None or i["onset"] > 0.05]
            line += f"; first sound after {min(onsets) * 1000:.0f}-{max(onsets) * 1000:.0f} ms" if onsets else ""
            if late:
                line += f"; {len(late)} start later than 50 ms: {late[:5]}"
        summary.append(line)
    longest = sorted(clips, key=lambda x: -x[1]["duration"])[:3]
    summary.append("  longest: " + ", ".join(f"{f} {i['duration']:.1f} s" for f, i, _ in longest))
    disk = 0
    for root, _, names in os.walk(out_dir):
        for n in names:
            disk += os.path.getsize(os.path.join(root, n))
    summary.append(f"total: {len(pics) + len(clips)} files, {fmt_bytes(pbytes + cbytes)} of content; "
                   f"{fmt_bytes(disk)} on disk in {out_dir} (with state and report)")
    return summary


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="content folder (the build's <build>/content)")
    ap.add_argument("--assets", default=os.path.join(REPO, "assets"), help="the repo's assets folder")
    ap.add_argument("-j", "--jobs", type=int, default=int(os.environ.get("WOBBLEPARK_CONTENT_JOBS") or 0) or os.cpu_count())
    ap.add_argument("--langs", default=os.environ.get("WOBBLEPARK_CONTENT_LANGS", ""),
                    help="comma list of language codes (default all eleven)")
    ap.add_argument("--force", action="store_true", help="regenerate everything")
    ap.add_argument("--only", default="", help="only outputs whose file name contains this text")
    ap.add_argument("--list", action="store_true", help="print every resource path with its type and exit")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--report", action="store_true", help="print every file's size and duration (the report file) at the end")
    a = ap.parse_args(argv)

    t_start = time.time()
    try:
        resources = common.load_manifests(a.assets)
        langs = common.parse_langs(a.langs)
    except common.ManifestError as e:
        print(f"content: manifest error: {e}", file=sys.stderr)
        return 2
    if a.list:
        for r in resources:
            print(f"{r.type}\t{r.path}\t{r.recipe['kind']}\t{'localized' if r.localized else 'plain'}")
        return 0
    missing = check_tools()
    if missing:
        print("content: missing tools or fonts: " + "; ".join(missing) + " (scripts/install-deps.sh installs them)", file=sys.stderr)
        return 3
    try:
        tables = common.Tables(a.assets)
        jobs = common.plan(resources, langs, tables)
    except common.ManifestError as e:
        print(f"content: manifest error: {e}", file=sys.stderr)
        return 2

    out_dir = os.path.abspath(a.out)
    os.makedirs(out_dir, exist_ok=True)
    state = common.load_state(out_dir)
    files = state["files"]
    fp = common.fingerprints()

    # remove outputs that no manifest names any more
    wanted = common.all_outfiles(resources)
    removed = 0
    for f in list(files):
        if f not in wanted:
            p = os.path.join(out_dir, f)
            if os.path.exists(p):
                os.unlink(p)
            del files[f]
            removed += 1

    todo = []
    for job in jobs:
        job.hash = common.job_hash(job, fp)
        if a.only and a.only not in job.outfile:
            continue
        prev = files.get(job.outfile)
        if not a.force and prev and prev.get("hash") == job.hash and os.path.exists(os.path.join(out_dir, job.outfile)):
            continue
        todo.append(job)

    # the slow kinds first, so the pool stays busy to the end
    weight = {"music": 0, "sfx": 1, "speech": 2}
    todo.sort(key=lambda j: (0 if j.res.type == "clip" else 1, weight.get(j.res.recipe["kind"], 3)))
    failures = []
    done = 0
    if todo:
        if not a.quiet:
            print(f"content: generating {len(todo)} of {len(jobs)} files with {a.jobs} jobs "
                  f"(languages {','.join(langs)})", flush=True)
        args = [(out_dir, j.outfile, j.res.type, j.res.recipe, j.lang, j.data) for j in todo]
        by_file = {j.outfile: j for j in todo}
        last_save = time.time()

        def collect(result):
            nonlocal done, last_save
            outfile, info, err = result
            job = by_file[outfile]
            if err:
                failures.append((outfile, job.res.source, err))
                files.pop(outfile, None)
            else:
                info["hash"] = job.hash
                files[outfile] = info
            done += 1
            if time.time() - last_save > 10:
                common.save_state(out_dir, state)
                last_save = time.time()
                if not a.quiet:
                    print(f"content: {done}/{len(todo)}", flush=True)

        if a.jobs <= 1:
            for arg in args:
                collect(run_job(arg))
        else:
            import multiprocessing as mp
            with mp.get_context("fork").Pool(a.jobs, initializer=_worker_init) as pool:
                for result in pool.imap_unordered(run_job, args, chunksize=1):
                    collect(result)
    state["langs"] = langs
    common.save_state(out_dir, state)

    summary = write_report(out_dir, state, resources, langs)
    elapsed = time.time() - t_start
    if not a.quiet or todo:
        print(f"content: {len(todo) - len(failures)} made, {len(jobs) - len(todo)} up to date, {removed} removed, "
              f"{len(failures)} failed in {elapsed:.1f} s")
        if todo:
            for line in summary:
                print("content: " + line)
            print(f"content: report: {os.path.join(out_dir, common.REPORT_FILE)}")
    if a.report:
        with open(os.path.join(out_dir, common.REPORT_FILE), encoding="utf-8") as fh:
            sys.stdout.write(fh.read())
        for line in summary:
            print("content: " + line)
    for outfile, source, err in failures:
        print(f"content: FAILED {outfile} ({source}): {err}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
