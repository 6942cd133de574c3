"""The history's part of the school bench: histories of 10, 10 000 and
1 000 000 runs in the program's own format, and for each the time and peak
memory of the learner's report, the class report and --weak (from start to
the first single-character page), the page's size, and the growth per x10.
Given several builds, it measures them side by side, each figure in turn.
"""

import os
import re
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
    t = time.perf_counter()
    r = subprocess.run([TIME, "-f", "%M", "-o", "/dev/fd/3"] + argv, cwd=cwd, pass_fds=(3,),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
        if False else None
    rss_file = os.path.join(cwd, ".rss")
    r = subprocess.run([TIME, "-f", "%M", "-o", rss_file] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - t
    rss = int(open(rss_file).read().split()[-1]) / 1024
    return took, rss, r.returncode


def commands(sorvan, data, work, class_ok):
    out = os.path.join(data, "page.html")
    cmds = {
        "report": [sorvan, "report", "--data-dir=" + data, "--out=" + out],
        "weak": [sorvan, "--headless", "--weak", "--data-dir=" + data, "--keys=" + weak_keys(work)],
    }
    if class_ok:
        cmds["class"] = [sorvan, "report", "--class", "--data-dir=" + data,
                         "--out=" + os.path.join(data, "class.html")]
    return cmds


def has_class(sorvan):
    r = subprocess.run([sorvan, "report", "--help"], capture_output=True, text=True)
    return "--class" in r.stdout


def run(builds, work, repeat=3, sizes=SIZES):
    """builds: [(label, sorvan path)]; prints the table, returns rows."""
    os.makedirs(work, exist_ok=True)
    rows = []
    print("history: %s runs; %d runs of each, the median" % (", ".join(map(str, sizes)), repeat))
    print("%-8s %-7s %9s | %s" % ("build", "what", "runs", "seconds   MiB   page MB  status"))
    results = {}
    for runs in sizes:
        data = prepare(work, runs)
        for label, sorvan in builds:
            for what, argv in commands(sorvan, data, work, has_class(sorvan)).items():
                if what == "weak":
                    # The weak summary beside the history, if the build keeps
                    # one, is made by the first run; the others read it.
                    pass
                samples = [measured(argv, data) for _ in range(repeat)]
                took = statistics.median(s[0] for s in samples)
                rss = max(s[1] for s in samples)
                status = samples[-1][2]
                page = ""
                if what in ("report", "class"):
                    name = "page.html" if what == "report" else "class.html"
                    p = os.path.join(data, name)
                    page = "%.2f" % (os.path.getsize(p) / 1e6) if os.path.exists(p) else "-"
                results[(label, what, runs)] = (took, rss)
                print("%-8s %-7s %9d | %7.3f %7.1f %8s  %d" % (label, what, runs, took, rss, page,
                                                              status), flush=True)
                rows.append((label, what, runs, took, rss, page, status))
    print("growth per x10 (time, memory):")
    for label, _ in builds:
        for what in ("report", "class", "weak"):
            figs = [results.get((label, what, n)) for n in sizes]
            if None in figs:
                continue
            steps = []
            for a, b, na, nb in zip(figs, figs[1:], sizes, sizes[1:]):
                x = (nb / na) ** (1 / 3) if False else 1
                per = lambda u, v: (v / u) ** (1 / (len(str(nb)) - len(str(na))))
                steps.append("x%.1f/x%.1f" % (per(a[0], b[0]), per(a[1], b[1])))
            print("  %-8s %-7s %s" % (label, what, "  ".join(steps)))
    big = sizes[-1]
    for label, _ in builds:
        r = results.get((label, "report", big))
        if r:
            print("  %s: the %d-run report %.2f s (target < %.0f s), %.0f MiB (target < %d MiB)"
                  % (label, big, r[0], TARGET_SECONDS, r[1], TARGET_MIB))
        w = results.get((label, "weak", big))
        if w:
            print("  %s: --weak to the first page %.2f s (target < %.1f s)" % (label, w[0],
                                                                              TARGET_WEAK_SECONDS))
    return rows
