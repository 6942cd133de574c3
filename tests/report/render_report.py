#!/usr/bin/env python3
"""`sorvan report` written from a prepared data directory and rendered by a
real browser (headless Chromium): every plot has a point per run in run
order with the best one marked, the practice time has a bar per day, the
weak list holds every character typed wrong with the code the table gives
it, the ranking is the tutor's, and the page refers to nothing outside it.
Also the page without a history, another learner's page, an unknown learner
and --open handing the page to xdg-open.

Exit status 77 (skipped) when chromium is not installed.
"""

import argparse
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys

SKIPPED = 77
KINDS = ["roots", "characters", "words", "article", "free"]
LEARNER_GB = "4c49c3f7"  # LI明, the learner of the fixture's last whole line
REGISTRY = [("LI明", 39, 24, 42, 36, 33), ("王芳", 0, 30, 0, 36, 0), ("张伟", 10, 10, 10, 50, 10)]
# The tutor ranks by the comprehensive test, 张伟 first; of the equal pair the
# selection leaves 王芳 before LI明, although LI明 comes first in the file.
RANKED = ["张伟", "王芳", "LI明*"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


class Page(html.parser.HTMLParser):
    """What the checks read off the rendered DOM."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.plots = []    # {"attrs", "runs": [circle attrs]}
        self.days = []     # rect.day attrs
        self.weak = []     # (tr attrs, text)
        self.ranked = []   # names, '*' on the learner's row
        self.text = []
        self._svg = None
        self._row = None   # ("weak"|"rank", attrs, [text])

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = a.get("class", "").split()
        if tag == "svg" and "plot" in classes and "days" not in classes:
            self._svg = {"attrs": a, "runs": []}
            self.plots.append(self._svg)
        elif tag == "circle" and "run" in classes and self._svg is not None:
            self._svg["runs"].append(a)
        elif tag == "rect" and "day" in classes:
            self.days.append(a)
        elif tag == "tr" and "weak-item" in classes:
            self._row = ("weak", a, [])
        elif tag == "tr" and "rank" in classes:
            self._row = ("rank", a, [])

    def handle_endtag(self, tag):
        if tag == "svg":
            self._svg = None
        elif tag == "tr" and self._row:
            kind, a, text = self._row
            if kind == "weak":
                self.weak.append((a, "".join(text)))
            else:
                cells = [t for t in text if t.strip()]
                learner = "learner" in a.get("class", "").split()
                self.ranked.append(cells[1] + ("*" if learner else ""))
            self._row = None

    def handle_data(self, data):
        self.text.append(data)
        if self._row:
            self._row[2].append(data)

    def plot(self, kind, measure):
        found = [p for p in self.plots
                 if p["attrs"].get("data-kind") == kind and p["attrs"].get("data-measure") == measure]
        return found[0] if len(found) == 1 else None


def history_runs(path):
    """The whole lines of the fixture, as the format says a reader takes them."""
    lines = []
    with open(path, encoding="utf-8") as f:
        for text in f:
            try:
                o = json.loads(text)
            except ValueError:
                continue
            if isinstance(o, dict) and "v" in o and "kind" in o:
                lines.append(o)
    return lines


def write_registry(path):
    with open(path, "wb") as f:
        for name, *values in REGISTRY:
            b = name.encode("gb2312")
            f.write(b + b" " * (20 - len(b)) + b"\0" + struct.pack("<5h", *values))


def run_report(args, data_dir, *extra, env=None):
    env = dict(env or os.environ, LC_ALL="C.UTF-8")  # its messages in English
    env.pop("LANGUAGE", None)
    return subprocess.run([args.sorvan, "report", "--data-dir=" + data_dir, *extra],
                          capture_output=True, text=True, timeout=60, env=env)


def render(page, shot, profile):
    """The DOM after Chromium loaded the page, and a screenshot of it."""
    cmd = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + profile, "--window-size=1100,5600",
           "--screenshot=" + shot, "--dump-dom", "file://" + page]
    if os.geteuid() == 0:
        cmd.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    if r.returncode != 0 or not r.stdout.strip():
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL: chromium did not render " + page)
    p = Page()
    p.feed(r.stdout)
    return r.stdout, p


def check_self_contained(name, text):
    # A link to a place on the page itself ("#id") stays inside it.
    for pattern in [r"(?i)https?:", r"(?i)\b(src|href|xlink:href|srcset|action)\s*=(?!\s*\"#)", r"(?i)url\(",
                    r"(?i)@import", r"(?i)<(link|script|img|iframe|object|embed|base)\b"]:
        m = re.search(pattern, text)
        if m:
            check(False, f"{name} refers outside itself: ...{text[max(0, m.start() - 40):m.end() + 40]}...")


def check_full_page(args, work, profile):
    data_dir = os.path.join(work, "full")
    os.makedirs(data_dir)
    shutil.copy(os.path.join(args.fixtures, "history.jsonl"), data_dir)
    write_registry(os.path.join(data_dir, "user.tst"))
    r = run_report(args, data_dir)
    page_path = os.path.join(data_dir, "report.html")
    check(r.returncode == 0, f"report ended with status {r.returncode}: {r.stderr}")
    check(page_path in r.stdout, f"report does not say where it wrote: {r.stdout!r}")
    with open(page_path, encoding="utf-8") as f:
        source = f.read()
    shot = os.path.join(work, "report.png")
    dom, page = render(page_path, shot, profile)
    check_self_contained("the written page", source)
    check_self_contained("the rendered page", dom)
    with open(shot, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">I", head[16:20])[0] == 1100,
          "no 1100-pixel-wide PNG screenshot")

    lines = [l for l in history_runs(os.path.join(data_dir, "history.jsonl"))
             if l.get("learner_gb") == LEARNER_GB]
    runs = [l for l in lines if l["kind"] != "cleared"]
    for kind in KINDS:
        of_kind = [l for l in runs if l["kind"] == kind]
        measures = [("speed", [float(l["speed"]) for l in of_kind])]
        if kind == "article":
            measures += [("accuracy", [float(l["accuracy"]) for l in of_kind]),
                         ("effective_speed", [float(l["effective_speed"]) for l in of_kind])]
        for measure, values in measures:
            plot = page.plot(kind, measure)
            check(plot is not None, f"no single {kind} {measure} plot")
            if plot is None:
                continue
            got = [float(c["data-value"]) for c in plot["runs"]]
            check(got == values, f"{kind} {measure}: points {got}, want one per run {values}")
            check([c["data-time"] for c in plot["runs"]] == [l["time"] for l in of_kind],
                  f"{kind} {measure}: the points are not the runs in order")
            best = [c for c in plot["runs"] if "best" in c["class"].split()]
            check(len(best) == 1 and values and float(best[0]["data-value"]) == max(values),
                  f"{kind} {measure}: best marked {[b['data-value'] for b in best]}, want {max(values)}")
            abandoned = [c["data-time"] for c in plot["runs"] if "abandoned" in c["class"].split()]
            check(abandoned == [l["time"] for l in of_kind if l.get("abandoned")],
                  f"{kind} {measure}: abandoned runs marked {abandoned}")
    check(len(page.plots) == 7, f"{len(page.plots)} plots, want 5 speeds and 2 of the article test")

    per_day = {}
    for l in runs:
        per_day[l["time"][:10]] = per_day.get(l["time"][:10], 0) + l["seconds"]
    got_days = {d["data-day"]: int(d["data-seconds"]) for d in page.days}
    check(got_days == per_day, f"practice per day {got_days}, want {per_day}")

    table = os.path.join(args.data, "ssorvan.dat")
    weak = {a["data-item"]: (a["data-code"], text) for a, text in page.weak}
    wrong = {item for l in runs for item in l.get("errors", {})}
    check(len(weak) <= 30, f"{len(weak)} weak items, at most 30")
    for item in sorted(wrong):
        code = subprocess.run([args.table_tool, "code", table, item], capture_output=True,
                              text=True).stdout.strip()
        check(item in weak, f"{item}, typed wrong, is not in the weak list")
        if item in weak:
            check(code != "" and weak[item][0] == code and code in weak[item][1],
                  f"{item}: the weak list shows code {weak[item][0]!r}, the table says {code!r}")
    check("国" in weak, "国, typed wrong in the words drill, is not in the weak list")
    text = "".join(page.text)
    check("宀" in weak.get("字", ("", ""))[1], "字 is not shown split into its roots (宀 子)")
    check(page.ranked == RANKED, f"ranking {page.ranked}, want {RANKED}")
    check(text.count("字元键盘图") >= 1 and "符号" in text, "no root chart")
    print(f"full page: {sum(len(p['runs']) for p in page.plots)} points in {len(page.plots)} plots, "
          f"{len(page.days)} days, {len(weak)} weak items; screenshot {shot}")


def check_other_pages(args, work, profile):
    # No history at all: the page says so in words and draws no plot.
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    r = run_report(args, empty, "--out=" + os.path.join(work, "empty.html"))
    check(r.returncode == 0 and "no history" in r.stdout, f"no history: {r.returncode} {r.stdout!r}")
    _, page = render(os.path.join(work, "empty.html"), os.path.join(work, "empty.png"), profile)
    check("还没有练习记录" in "".join(page.text) and not page.plots, "no history: not said, or plots drawn")

    # Another learner: only her runs.
    full = os.path.join(work, "full")
    r = run_report(args, full, "--learner=王芳", "--out=" + os.path.join(work, "wang.html"))
    check(r.returncode == 0, f"--learner=王芳: status {r.returncode} {r.stderr}")
    _, page = render(os.path.join(work, "wang.html"), os.path.join(work, "wang.png"), profile)
    shape = [(p["attrs"]["data-kind"], len(p["runs"])) for p in page.plots]
    check(shape == [("characters", 1)], f"王芳's page plots {shape}, want one run of characters")

    r = run_report(args, full, "--learner=赵六")
    check(r.returncode == 1 and "赵六" in r.stderr and "王芳" in r.stderr,
          f"unknown learner: status {r.returncode}, {r.stderr!r}")

    # --open hands the written page to xdg-open (a stand-in here).
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    opened = os.path.join(work, "opened.txt")
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s" "$1" > "{opened}"\n')
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    r = run_report(args, full, "--open", env=env)
    got = open(opened).read() if os.path.exists(opened) else ""
    check(r.returncode == 0 and got == os.path.join(full, "report.html"),
          f"--open: status {r.returncode}, xdg-open given {got!r}")


def main():
    ap = argparse.ArgumentParser()
    for a in ["--sorvan", "--table-tool", "--data", "--fixtures", "--work"]:
        ap.add_argument(a, required=True)
    args = ap.parse_args()
    if shutil.which("chromium") is None:
        print("SKIP: chromium is not installed (Debian: chromium); the report is not rendered")
        return SKIPPED
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    profile = os.path.join(work, "chromium-profile")
    check_full_page(args, work, profile)
    check_other_pages(args, work, profile)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("ok: the report renders in Chromium with every run, the weak items and their codes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
