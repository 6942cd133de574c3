"""The history's part of the school bench: histories of 10, 10 000 and
1 000 000 runs in the program's own format, and for each the time and peak
memory of the learner's report, the class report and --weak (from start to
the first single-character page), the page's size, and the growth per x10.
Given several builds, it measures them side by side, each figure in turn.
"""

import math
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, HERE)
import make_history  # noqa: E402
from sorvan_driver import MenuBar  # noqa: E402

SIZES = [10, 10000, 1000000]
TIME = "/usr/bin/time"
TARGET_SECONDS = 3.0      # the 1 000 000-run report
TARGET_MIB = 200
TARGET_WEAK_SECONDS = 0.5
DRAW_LIMIT = 300          # seconds Chromium is given to draw a page


def registry(names):
    out = b""
    for n in names:
        raw = n.encode("gb2312")
        out += raw + b" " * (20 - len(raw)) + b"\0" + b"\0" * 10
    return out


def prepare(work, runs):
    d = os.path.join(work, "history-%d" % runs)
    path = os.path.join(d, "history.jsonl")
    if not os.path.exists(path):
        os.makedirs(d, exist_ok=True)
        make_history.write(path + ".part", runs, 100, 1, False)
        os.rename(path + ".part", path)
        with open(os.path.join(d, "user.tst"), "wb") as f:
            f.write(registry([make_history.learner_name(k) for k in range(100)]))
    return d


def weak_keys(work):
    path = os.path.join(work, "weak.keys")
    with open(path, "w", encoding="utf-8") as f:
        f.write(" {Down}{Enter}" + MenuBar().keys_for(9) + "{dump}")
    return path


def measured(argv, cwd):
    """Wall seconds and peak memory (MiB) of one run, and its status."""
    rss_file = os.path.join(cwd, ".rss")
    t = time.perf_counter()
    r = subprocess.run([TIME, "-f", "%M", "-o", rss_file] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - t
    rss = int(open(rss_file).read().split()[-1]) / 1024
    return took, rss, r.returncode


def draw_seconds(page, work):
    """Chromium's time to load and draw the page, less that of an empty page."""
    if not shutil.which("chromium") or not os.path.exists(page):
        return None
    empty = os.path.join(work, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><html><body></body></html>")

    def once(path):
        cmd = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-sync",
               "--disable-background-networking", "--user-data-dir=" + os.path.join(work, "profile"),
               "--window-size=1100,5600", "--screenshot=" + os.path.join(work, "shot.png"), "file://" + path]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        t = time.perf_counter()
        try:
            subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DRAW_LIMIT)
        except subprocess.TimeoutExpired:
            return float("inf")  # shown as more than the limit
        return time.perf_counter() - t

    floor = min(once(empty) for _ in range(2))
    tries = 1 if os.path.getsize(page) > 20e6 else 2  # a page of 200 MB takes minutes
    return max(0.0, min(once(page) for _ in range(tries)) - floor)


def commands(sorvan, data, work):
    cmds = {
        "report": [sorvan, "report", "--data-dir=" + data, "--out=" + os.path.join(data, "page.html")],
        # Each run ends in practice and so appends an abandoned run: a
        # summary beside the history has one line to catch up on.
        "weak": [sorvan, "--headless", "--weak", "--data-dir=" + data, "--keys=" + weak_keys(work)],
    }
    r = subprocess.run([sorvan, "report", "--help"], capture_output=True, text=True)
    if "--class" in r.stdout:
        cmds["class"] = [sorvan, "report", "--class", "--data-dir=" + data,
                         "--out=" + os.path.join(data, "class.html")]
    return cmds


def growth(figs, sizes):
    """Time and memory growth per x10 between neighbouring sizes."""
    out = []
    for a, b, na, nb in zip(figs, figs[1:], sizes, sizes[1:]):
        decades = math.log10(nb / na)
        out.append("x%.2f/x%.2f" % ((b[0] / a[0]) ** (1 / decades), (b[1] / a[1]) ** (1 / decades)))
    return out


def run(builds, work, repeat=3, sizes=SIZES, draw=True):
    """builds: [(label, sorvan)]; measures each figure of every build in turn."""
    os.makedirs(work, exist_ok=True)
    print("history: runs of %s; median of %d runs each (time) and the largest peak (memory)"
          % (", ".join(map(str, sizes)), repeat))
    print("%-8s %-7s %9s %9s %9s %9s %s" % ("build", "what", "runs", "seconds", "MiB", "page MB",
                                             "Chromium s"))
    results = {}
    for runs in sizes:
        data = prepare(work, runs)
        cmds = {label: commands(sorvan, data, work) for label, sorvan in builds}
        for what in ("report", "class", "weak"):
            for label, _ in builds:
                argv = cmds[label].get(what)
                if not argv:
                    continue
                summary = os.path.join(data, "history.weak")
                if what == "weak" and os.path.exists(summary):
                    os.remove(summary)
                cold = measured(argv, data) if what == "weak" else None
                samples = [measured(argv, data) for _ in range(repeat)]
                took = statistics.median(s[0] for s in samples)
                rss = max(s[1] for s in samples)
                page, drawn = "", ""
                if what != "weak":
                    p = argv[-1].split("=", 1)[1]
                    page = "%.2f" % (os.path.getsize(p) / 1e6)
                    if draw and runs == sizes[-1]:
                        d = draw_seconds(p, work)
                        drawn = "-" if d is None else "over %d" % DRAW_LIMIT if math.isinf(d) else "%.2f" % d
                results[(label, what, runs)] = (took, rss)
                extra = "  (first, no summary: %.3f s)" % cold[0] if cold else ""
                print("%-8s %-7s %9d %9.3f %9.1f %9s %s%s" % (label, what, runs, took, rss, page, drawn, extra),
                      flush=True)
    print("growth per x10 (time/memory), %s:" % " then ".join("%d->%d" % p for p in zip(sizes, sizes[1:])))
    for label, _ in builds:
        for what in ("report", "class", "weak"):
            figs = [results.get((label, what, n)) for n in sizes]
            if None not in figs:
                print("  %-8s %-7s %s" % (label, what, "  ".join(growth(figs, sizes))))
    big = sizes[-1]
    for label, _ in builds:
        r, w = results.get((label, "report", big)), results.get((label, "weak", big))
        if r:
            print("  %s: the %d-run report %.2f s (target under %.0f s), %.0f MiB (target under %d MiB)"
                  % (label, big, r[0], TARGET_SECONDS, r[1], TARGET_MIB))
        if w:
            print("  %s: --weak to the first page %.2f s (target under %.1f s)" % (label, w[0], TARGET_WEAK_SECONDS))
    return results
