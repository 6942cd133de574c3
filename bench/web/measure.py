#!/usr/bin/env python3
"""The tutor's web page in headless Chromium beside the floor page (a
hello-world wasm program drawing one frame on a canvas). For each it gives

  first frame   ms from the start of the navigation to the first frame drawn
                on the canvas (cache off, each load in the same browser),
                median of --loads
  memory        the renderers' resident memory (VmRSS, all renderer
                processes), the JS heap in use and the wasm memory
  idle CPU      CPU time of all the browser's processes, per second of wall
                time, while the page sits on a waiting screen (the tutor's
                main menu), and the page's main thread busy share
  transfer      each file gzipped (-9), what the first load fetches and what
                the report fetches when it is asked for

and for the tutor only, key->canvas: ms from the page's keydown handler to
the new frame put on the canvas, for --keys real key events (the browser's
own input, through the DevTools protocol) on the main menu, median and 99th
percentile, and to the next animation frame after it.

With --before DIR (another build of the page, e.g. an older one) its loads
are interleaved with the others' and its first frame and sizes are given
beside, so a change is measured side by side on a noisy machine.

usage: measure.py --site DIR --floor DIR [--before DIR] [--loads N] [--keys N] [--idle S]
                  [--markdown FILE]
"""

import argparse
import gzip
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import cdp  # noqa: E402

REGISTER = "{Space}LIlod1{Enter}"  # the splash, a new learner LI明


def load(b, url, frame_expr):
    b.call("Network.setCacheDisabled", cacheDisabled=True)
    b.navigate(url)
    return b.wait_for(frame_expr, timeout=60, poll=0.01)


def rss_kb(b):
    info = b.call("SystemInfo.getProcessInfo", browser=True)["processInfo"]
    total = 0
    for p in info:
        if p["type"] != "renderer":
            continue
        try:
            with open("/proc/%d/status" % p["id"]) as f:
                total += next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        except (OSError, StopIteration):
            pass
    return total


def cpu_s(b):
    return sum(p["cpuTime"] for p in b.call("SystemInfo.getProcessInfo", browser=True)["processInfo"])


def task_s(b):
    metrics = b.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def idle(b, seconds):
    b.call("Performance.enable")
    c0, t0, w0 = cpu_s(b), task_s(b), time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - w0
    return (cpu_s(b) - c0) / wall, (task_s(b) - t0) / wall


def memory(b):
    b.call("Performance.enable")
    metrics = {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}
    wasm = b.evaluate("typeof HEAPU8 === 'undefined' ? 0 : HEAPU8.length") or 0
    return rss_kb(b), metrics.get("JSHeapUsedSize", 0) / 1024, wasm / 1024


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--floor", required=True)
    ap.add_argument("--loads", type=int, default=7)
    ap.add_argument("--keys", type=int, default=40)
    ap.add_argument("--idle", type=float, default=5)
    ap.add_argument("--markdown")
    ap.add_argument("--before")
    a = ap.parse_args()
    if not cdp.find_chromium():
        sys.exit("chromium is not installed")
    site, floor = cdp.Server(a.site), cdp.Server(a.floor)
    before = cdp.Server(a.before) if a.before else None
    b = cdp.Browser(cdp.find_chromium())
    rows = {}
    try:
        firsts = {"floor": [], "sorvan": [], "before": []}
        tutor_frame = "typeof Module !== 'undefined' && Module.svFirstFrameAt"
        for _ in range(a.loads):
            firsts["floor"].append(load(b, floor.url, "window.floorFrameAt"))
            firsts["sorvan"].append(load(b, site.url + "?adapter=vga", tutor_frame))
            if before:
                firsts["before"].append(load(b, before.url + "?adapter=vga", tutor_frame))
        load(b, floor.url, "window.floorFrameAt")
        time.sleep(0.5)
        floor_idle = idle(b, a.idle)
        rows["floor"] = {"first": statistics.median(firsts["floor"]), "mem": memory(b),
                         "idle": floor_idle}

        # The tutor: its main menu after a registration, on the browser's clock.
        load(b, site.url + "?adapter=vga", "typeof Module !== 'undefined' && Module.svFirstFrameAt")
        b.page_ready()
        for e in cdp.parse_script(REGISTER):
            b.key(e[1], e[2], shift=e[3], ctrl=e[4])
            time.sleep(0.05)
        b.page_ready()
        time.sleep(1.2)  # the title settles
        sorvan_idle = idle(b, a.idle)
        b.evaluate("Module.svKeyToDrawMs = []; Module.svKeyToPaintMs = [];"
                   "(() => { const draw = Module.svDraw; Module.svDraw = function () {"
                   " draw.apply(this, arguments); const at = performance.now();"
                   " const k = Module.svKeyToDrawMs.length;"
                   " requestAnimationFrame(() => Module.svKeyToPaintMs.push("
                   "  performance.now() - at + (Module.svKeyToDrawMs[k - 1] || 0))); }; })()")
        for i in range(a.keys):
            b.key("ArrowRight" if i % 2 == 0 else "ArrowLeft", "ArrowRight" if i % 2 == 0 else "ArrowLeft")
            time.sleep(0.1)
        b.page_ready()
        draws = b.evaluate("Module.svKeyToDrawMs")
        paints = b.evaluate("Module.svKeyToPaintMs")
        rows["sorvan"] = {"first": statistics.median(firsts["sorvan"]), "mem": memory(b),
                          "idle": sorvan_idle, "draws": draws, "paints": paints}
    finally:
        b.close()
        site.close()
        floor.close()
        if before:
            before.close()

    initial = ["index.html", "index.js", "index.wasm", "index.data"]
    later = ["help.hlp", "testtext.txt", "splits.tsv", "roots.tsv"]
    sizes = {f: gz(os.path.join(a.site, f)) for f in initial + later}
    floor_size = sum(gz(os.path.join(a.floor, f)) for f in os.listdir(a.floor))
    lines = ["| | first frame ms (median of %d) | renderer RSS MB | JS heap KB | wasm memory MB |"
             " idle CPU %% (all processes) | idle main thread %% | gzipped KB |" % a.loads,
             "|---|---|---|---|---|---|---|---|"]
    for name in ("floor", "sorvan"):
        r = rows[name]
        size = floor_size if name == "floor" else sum(sizes[f] for f in initial)
        lines.append("| %s | %.0f | %.1f | %.0f | %.1f | %.2f | %.2f | %.0f |" % (
            name, r["first"], r["mem"][0] / 1024, r["mem"][1], r["mem"][2] / 1024,
            100 * r["idle"][0], 100 * r["idle"][1], size / 1024))
    s = rows["sorvan"]
    if before:
        old = sum(gz(os.path.join(a.before, f)) for f in initial)
        lines.append("| sorvan before | %.0f | | | | | | %.0f |" % (
            statistics.median(firsts["before"]), old / 1024))
    lines.append("")
    lines.append("first frame, sorvan / floor: %.2fx" % (s["first"] / rows["floor"]["first"]))
    if before:
        lines.append("first frame, sorvan before / floor: %.2fx; before, first load: %s" % (
            statistics.median(firsts["before"]) / rows["floor"]["first"],
            ", ".join("%s %.0f" % (f, gz(os.path.join(a.before, f)) / 1024) for f in initial)))
    if s["draws"]:
        lines.append("key->canvas (%d keys): median %.2f ms, p99 %.2f ms; to the next animation "
                     "frame: median %.2f ms, p99 %.2f ms" % (
                         len(s["draws"]), statistics.median(s["draws"]), percentile(s["draws"], 99),
                         statistics.median(s["paints"] or [0]), percentile(s["paints"] or [0], 99)))
    lines.append("transfer gzipped: first load %.0f KB (%s); fetched later (after the first "
                 "frame, or for the report) %.0f KB; all files %.0f KB" % (
                     sum(sizes[f] for f in initial) / 1024,
                     ", ".join("%s %.0f" % (f, sizes[f] / 1024) for f in initial),
                     sum(sizes[f] for f in later) / 1024, sum(sizes.values()) / 1024))
    table = "\n".join(lines)
    print(table)
    if a.markdown:
        os.makedirs(os.path.dirname(a.markdown), exist_ok=True)
        with open(a.markdown, "w") as f:
            f.write(table + "\n")


if __name__ == "__main__":
    main()
