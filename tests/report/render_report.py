#!/usr/bin/env python3
"""`sorvan report` written from a prepared data directory and rendered by a
real browser (headless Chromium): every plot has a point per run in run
order with the best one marked, the practice time has a bar per day, the
weak list holds every character typed wrong with the code the table gives
it, the ranking is the tutor's, and the page refers to nothing outside it.
Also the page without a history, another learner's page, an unknown learner,
--open handing the page to xdg-open, a learner of more runs than a plot
shows one by one (the plots go by day and say so), and the class page of
`report --class`: every learner with their runs, practice time per week,
best and latest speeds per kind and the class's weakest characters.

Exit status 77 (skipped) when chromium is not installed.
"""

import argparse
import datetime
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
        self.period_plots = []  # {"attrs", "medians": [...], "bests": [...]}
        self.class_rows = []    # (tr attrs, [td attrs])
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
        if tag == "svg" and "by-period" in classes:
            self._svg = {"attrs": a, "medians": [], "bests": [], "runs": []}
            self.period_plots.append(self._svg)
        elif tag == "circle" and self._svg is not None and "median" in classes:
            self._svg["medians"].append(a)
        elif tag == "circle" and self._svg is not None and "period-best" in classes:
            self._svg["bests"].append(a)
        elif tag == "tr" and ("learner-row" in classes or "speed-row" in classes):
            self.class_rows.append((a, []))
        elif tag == "td" and self.class_rows and self._row is None:
            self.class_rows[-1][1].append(a)
        elif tag == "svg" and "plot" in classes and "days" not in classes:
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


def week_of(day):
    d = datetime.date.fromisoformat(day)
    return (d - datetime.timedelta(days=d.weekday())).isoformat()


def check_class_page(args, work, profile):
    """report --class over the fixture's history and registry."""
    full = os.path.join(work, "full")
    out = os.path.join(work, "class.html")
    r = run_report(args, full, "--class", "--out=" + out)
    check(r.returncode == 0 and out in r.stdout, f"--class: status {r.returncode} {r.stdout!r} {r.stderr}")
    source = open(out, encoding="utf-8").read()
    dom, page = render(out, os.path.join(work, "class.png"), profile)
    check_self_contained("the class page", source)
    runs = [l for l in history_runs(os.path.join(full, "history.jsonl")) if l["kind"] != "cleared"]
    names = [n for n, *_ in REGISTRY]
    names += [l["learner"] for l in runs if l["learner"] not in names]
    names = list(dict.fromkeys(names))
    learner_rows = [(a, tds) for a, tds in page.class_rows if "learner-row" in a["class"]]
    speed_rows = [(a, tds) for a, tds in page.class_rows if "speed-row" in a["class"]]
    got = sorted(a["data-name"] for a, _ in learner_rows)
    check(got == sorted(names), f"class page learners {got}, want every learner {sorted(names)}")
    latest_week = max(week_of(l["time"][:10]) for l in runs)
    for a, tds in learner_rows:
        mine = [l for l in runs if l["learner"] == a["data-name"]]
        check(int(a["data-runs"]) == len(mine), f"{a['data-name']}: {a['data-runs']} runs, want {len(mine)}")
        weeks = {}
        for l in mine:
            weeks[week_of(l["time"][:10])] = weeks.get(week_of(l["time"][:10]), 0) + l["seconds"]
        shown = {t["data-week"]: int(t["data-seconds"]) for t in tds if "data-week" in t}
        check(latest_week in shown and len(shown) == 8, f"{a['data-name']}: weeks {sorted(shown)}")
        for w, sec in shown.items():
            check(sec == weeks.get(w, 0), f"{a['data-name']}: week {w} {sec} s, want {weeks.get(w, 0)}")
    for a, tds in speed_rows:
        mine = [l for l in runs if l["learner"] == a["data-name"]]
        for kind in KINDS:
            of_kind = [l["speed"] for l in mine if l["kind"] == kind]
            best = [int(t["data-best"]) for t in tds if t.get("data-kind") == kind and "data-best" in t]
            latest = [int(t["data-latest"]) for t in tds if t.get("data-kind") == kind and "data-latest" in t]
            want = ([max(of_kind)], [of_kind[-1]]) if of_kind else ([], [])
            check((best, latest) == want, f"{a['data-name']} {kind}: best/latest {best}/{latest}, want {want}")
    weak = {a["data-item"]: a["data-code"] for a, _ in page.weak}
    table = os.path.join(args.data, "ssorvan.dat")
    missed = {i for l in runs if l["kind"] in ("characters", "words", "article")
              for i in list(l.get("errors", {})) + list(l.get("hints", {})) if len(i.encode("gb2312", "replace")) == 2}
    check(missed and set(weak) == missed, f"class weak {sorted(weak)}, want {sorted(missed)}")
    for item, code in weak.items():
        want = subprocess.run([args.table_tool, "code", table, item], capture_output=True, text=True).stdout.strip()
        check(code == want, f"class weak {item}: code {code!r}, the table says {want!r}")
    print(f"class page: {len(learner_rows)} learners, {len(weak)} weak characters")


def check_many_runs(args, work, profile):
    """A learner of more runs than a plot shows: the plots go by day."""
    data = os.path.join(work, "many")
    os.makedirs(data)
    lines, best = [], {}
    start = datetime.datetime(2026, 3, 2, 8, 0, 0)
    for i in range(1200):
        when = start + datetime.timedelta(days=i // 40, minutes=i % 40 * 5)
        speed = 10 + (i * 37) % 50
        day = when.date().isoformat()
        best[day] = max(best.get(day, 0), speed)
        lines.append(json.dumps({"v": 1, "time": when.isoformat(), "learner": "LI明", "learner_gb": LEARNER_GB,
                                 "kind": "free", "seconds": 60, "count": speed, "speed": speed,
                                 "errors": {}, "hints": {}}, ensure_ascii=False))
    with open(os.path.join(data, "history.jsonl"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    r = run_report(args, data)
    check(r.returncode == 0, f"many runs: status {r.returncode} {r.stderr}")
    _, page = render(os.path.join(data, "report.html"), os.path.join(work, "many.png"), profile)
    plots = [p for p in page.period_plots if p["attrs"].get("data-kind") == "free"]
    check(len(plots) == 1 and not [p for p in page.plots if p["attrs"].get("data-kind") == "free"],
          "1200 free runs: not one plot by period")
    if plots:
        p = plots[0]
        got = {b["data-period"]: float(b["data-value"]) for b in p["bests"]}
        check(p["attrs"]["data-period"] == "day" and got == best, f"by day: bests {got}, want {best}")
        check(all(int(m["data-runs"]) == 40 for m in p["medians"]), "by day: not 40 runs a day")
    check("一次一点画出" in "".join(page.text), "the page does not say the plot goes by day")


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
    check_class_page(args, work, profile)
    check_many_runs(args, work, profile)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("ok: the report renders in Chromium with every run, the weak items and their codes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
