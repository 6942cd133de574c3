#!/usr/bin/env python3
"""The tutor's web page in headless Chromium, driven through its DevTools
protocol, against the native headless runner.

  journey ADAPTER   the learner journey's key scripts (recorded from
                    tests/e2e/journey_test.py) typed into the page: every
                    screen the journey reads is compared, pixel for pixel,
                    with the native runner's shot of the same script; the
                    second start comes after a reload, on the records kept
                    in the browser's storage
  records           a registered learner survives a reload; the records
                    downloaded as a zip come back by upload after the
                    storage is emptied
  speed             a free test typed with real pauses, through the
                    browser's own key input, on the browser's clock: the
                    speed it shows is above 0, the title gives the live
                    figures and says at once when Caps Lock is on, and the
                    page idles between keys
Every page load fetches nothing but the site's own files from 127.0.0.1.

Environment: SORVAN (the native program), SORVAN_WEB_SITE (build-web/site),
SORVAN_WORK, SORVAN_TABLE_TOOL and SORVAN_DATA for the journey.
Exit status 77 (skipped) when chromium or the site is missing.
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.join(HERE, "..", "..")
KEY_MS = 500
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)
    return ok


class Page:
    """The site served on 127.0.0.1 and one browser on it; every request the
    page makes is recorded, to check none leaves the site."""

    def __init__(self, site):
        self.server = cdp.Server(site)
        self.browser = cdp.Browser(cdp.find_chromium())
        self.browser.call("Network.enable")

    def open(self, query):
        self.browser.navigate(self.server.url + "?" + query)
        self.browser.page_ready()

    def outside_requests(self):
        urls = [e["params"]["request"]["url"] for e in self.browser.events
                if e["method"] == "Network.requestWillBeSent"]
        return [u for u in urls if not u.startswith(self.server.url)
                and not u.startswith(("data:", "blob:", "about:"))]

    def close(self):
        outside = self.outside_requests()
        check(not outside, "the page fetched from outside the site: %s" % outside)
        check(self.server.requests, "the page made no request to the site")
        self.browser.close()
        self.server.close()


# ---------------------------------------------------------------- journey
def record_journey(adapter, work):
    """Runs the journey headless through a stand-in that keeps each start's
    arguments and key script: [(args, script)] in start order."""
    keep = os.path.join(work, "recorded")
    shutil.rmtree(keep, ignore_errors=True)
    os.makedirs(keep)
    stand_in = os.path.join(work, "sorvan")
    with open(stand_in, "w") as f:
        f.write("#!/bin/bash\nn=$(( $(ls %s | grep -c '\\.args$') + 1 ))\n"
                "printf '%%s\\n' \"$@\" > %s/$n.args\n"
                "tee %s/$n.keys | %s \"$@\"\n" % (keep, keep, keep, os.environ["SORVAN"]))
    os.chmod(stand_in, 0o755)
    env = dict(os.environ, SORVAN=stand_in, SORVAN_WORK=os.path.join(work, "journey"))
    r = subprocess.run([sys.executable, os.path.join(SOURCE_ROOT, "tests", "e2e", "journey_test.py"),
                        "JourneyTest.test_" + adapter], env=env, capture_output=True, text=True,
                       timeout=240)
    if not check(r.returncode == 0, "the journey on %s failed:\n%s" % (adapter, r.stderr[-2000:])):
        return []
    runs = []
    for n in range(1, len(glob.glob(os.path.join(keep, "*.args"))) + 1):
        with open(os.path.join(keep, "%d.args" % n)) as f:
            args = f.read().split("\n")
        with open(os.path.join(keep, "%d.keys" % n), encoding="utf-8") as f:
            runs.append((args, f.read()))
    return runs


def shot_script(script, run):
    """The script with each {dump} (a screen the journey read) a shot."""
    count = [0]

    def shot(_):
        count[0] += 1
        return "{shot r%d-%03d}" % (run, count[0])
    return re.sub(r"\{dump\}", shot, script)


def native_shots(adapter, runs, work):
    """The native runner's shots of the scripts, each start in turn on one
    data directory."""
    data_dir, shots = os.path.join(work, "native-data"), os.path.join(work, "native-shots")
    for d in (data_dir, shots):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    for n, (_, script) in enumerate(runs, 1):
        path = os.path.join(work, "run-%d.keys" % n)
        with open(path, "w", encoding="utf-8") as f:
            f.write(shot_script(script, n))
        subprocess.run([os.environ["SORVAN"], "--headless", "--adapter=" + adapter,
                        "--data-dir=" + data_dir, "--keys=" + path, "--key-ms=%d" % KEY_MS,
                        "--shots=" + shots], stdout=subprocess.DEVNULL, timeout=120)
    return shots


def journey(adapter, site, work):
    runs = record_journey(adapter, work)
    if not runs:
        return
    for args, _ in runs:
        extra = [a for a in args if a and not a.startswith(
            ("--headless", "--adapter=", "--data-dir=", "--keys=", "--shots=", "--tone-log=",
             "--key-ms="))]
        check(not extra, "the journey started the program with %s, which the page does not take"
              % extra)
    shots = native_shots(adapter, runs, work)
    page = Page(site)
    compared, differing = 0, []
    try:
        for n, (_, script) in enumerate(runs, 1):
            # Each start is a fresh page load; the records stay in IndexedDB.
            page.open("adapter=%s&clock=virtual&key_ms=%d" % (adapter, KEY_MS))
            b = page.browser

            def compare(name):
                nonlocal compared
                native = os.path.join(shots, name + ".png")
                if not check(os.path.exists(native), "no native shot %s" % name):
                    return
                with open(native, "rb") as f:
                    diff = cdp.differing_pixels(b, f.read())
                compared += 1
                if diff != 0:
                    differing.append((name, diff))
                    cdp.save_canvas(b, os.path.join(work, "web-%s.png" % name))
            type_batched(b, cdp.parse_script(shot_script(script, n)), compare)
            # What the last keys saved is stored before the next start.
            b.page_done()
            if n == 1:
                # The sound dialog's sample sweep (49 tones) reached Web Audio.
                tones = b.evaluate("Module.svTones")
                check(tones >= 49, "%d tones reached Web Audio, not the sweep's 49" % tones)
    finally:
        page.close()
    print("journey on %s: %d screens compared, %d differ %s" %
          (adapter, compared, len(differing), differing[:5]))
    check(compared > 0, "no screen of the journey on %s was compared" % adapter)
    check(not differing, "%s: %d screens differ from the native shots (pixels per screen: %s)"
          % (adapter, len(differing), differing[:10]))


def type_batched(b, events, on_shot):
    """Types the events between two shots as one batch of key events in the
    page, so keys written together arrive together, as in the native runner."""
    batch = []
    for e in events:
        if e[0] == "key":
            batch.append({"kind": "key", "code": e[1], "key": e[2], "shift": e[3], "ctrl": e[4]})
        elif e[0] == "wait":
            batch.append({"kind": "wait", "ms": e[1]})
        else:
            send_batch(b, batch)
            batch = []
            b.page_ready()
            on_shot(e[1] if e[0] == "shot" else "dump")
    send_batch(b, batch)


def send_batch(b, batch):
    if not batch:
        return
    b.evaluate("(() => { for (const e of %s) {"
               " if (e.kind === 'wait') { Module.svPush({kind: 2, value: e.ms}); continue; }"
               " document.dispatchEvent(new KeyboardEvent('keydown', {code: e.code, key: e.key,"
               " shiftKey: e.shift, ctrlKey: e.ctrl, bubbles: true, cancelable: true})); } })()"
               % json.dumps(batch))


# ---------------------------------------------------------------- records
def records(site, work):
    """A learner registered, kept over a reload, downloaded, wiped, uploaded."""
    page = Page(site)
    b = page.browser
    downloads = os.path.join(work, "downloads")
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    try:
        page.open("adapter=vga&clock=virtual")
        type_batched(b, cdp.parse_script(REGISTER), lambda _: None)
        b.page_ready()
        registry = b.evaluate("Array.from(FS.readFile('/data/user.tst'))")
        # Saved means stored: IndexedDB itself holds the registry by now.
        stored = b.evaluate(STORED % "/data/user.tst")
        check(stored == registry, "IndexedDB does not hold the registry once it is saved")
        check(registry and bytes(registry).startswith(LEARNER_GB),
              "user.tst in the page does not hold the new learner")
        # Reload: the registry is read back from IndexedDB.
        page.open("adapter=vga&clock=virtual")
        kept = b.evaluate("Array.from(FS.readFile('/data/user.tst'))")
        check(kept == registry, "user.tst after a reload differs from the one saved")

        b.call("Browser.setDownloadBehavior", browser=True, behavior="allow",
               downloadPath=downloads, eventsEnabled=True)
        b.evaluate("document.getElementById('download').click()")
        zip_path = os.path.join(downloads, "sorvan-records.zip")
        deadline = time.monotonic() + 20
        while not os.path.exists(zip_path) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not check(os.path.exists(zip_path), "the download of the records did not arrive"):
            return
        time.sleep(0.2)
        listing = subprocess.run([sys.executable, "-m", "zipfile", "-l", zip_path],
                                 capture_output=True, text=True).stdout
        check("user.tst" in listing, "the downloaded zip holds no user.tst:\n" + listing)
        test = subprocess.run([sys.executable, "-m", "zipfile", "-t", zip_path], capture_output=True)
        check(test.returncode == 0, "the downloaded zip is damaged")

        # Emptied storage, then the zip brought back: the learner is there again.
        b.evaluate("new Promise(r => { FS.unlink('/data/user.tst'); Module.svSync().then(r); })")
        page.open("adapter=vga&clock=virtual")
        check(not b.evaluate("(() => { try { FS.stat('/data/user.tst'); return true; }"
                             " catch (e) { return false; } })()"),
              "user.tst still there after it was removed")
        obj = b.call("Runtime.evaluate", expression="document.getElementById('upload-file')")
        b.call("DOM.enable")
        b.call("DOM.setFileInputFiles", files=[zip_path], objectId=obj["result"]["objectId"])
        b.wait_for("typeof Module !== 'undefined' && Module.svIdle === true && "
                   "(() => { try { return FS.readFile('/data/user.tst').length > 0; }"
                   " catch (e) { return false; } })()", timeout=30)
        back = b.evaluate("Array.from(FS.readFile('/data/user.tst'))")
        check(back == registry, "the uploaded records differ from those downloaded")
    finally:
        page.close()


# The splash, then a new learner registered: LI明 (明 typed lod1).
REGISTER = "{Space}LIlod1{Enter}"
LEARNER_GB = b"LI\xc3\xf7"


# The bytes IndexedDB holds for a file of the learner's folder.
STORED = ("new Promise(resolve => { const r = indexedDB.open('/data');"
          " r.onsuccess = () => { const q = r.result.transaction('FILE_DATA')"
          ".objectStore('FILE_DATA').get('%s');"
          " q.onsuccess = () => { const c = q.result && q.result.contents;"
          " resolve(c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.length)) : null); };"
          " q.onerror = () => resolve(null); };"
          " r.onerror = () => resolve(null); })")


# ---------------------------------------------------------------- speed
def speed(site, work):
    """The browser's own key input with real pauses, on its clock."""
    sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))
    from sorvan_driver import MenuBar, Table
    sources = os.path.join(SOURCE_ROOT, "data", "table")
    table = Table(os.environ["SORVAN_TABLE_TOOL"],
                  os.path.join(os.environ["SORVAN_DATA"], "ssorvan.dat"),
                  [os.path.join(sources, f) for f in sorted(os.listdir(sources))
                   if f.endswith(".tsv")])
    page = Page(site)
    b = page.browser
    try:
        page.open("adapter=vga")
        idle_main = busy_share(b, 1.5)
        type_slowly(b, REGISTER, 0.02)
        b.page_ready()
        caps_lock_title(b)
        type_slowly(b, MenuBar().keys_for(12), 0.02)
        type_slowly(b, "AB" + "".join(table.keys_for(c) for c in "中国") + "{Enter}" +
                    table.keys_for("人"), 0.15)
        time.sleep(1.2)
        b.page_ready()
        title = b.evaluate("document.title")
        check(re.search(r"Sorvan - LI明 - .+ 0:0\d - 每分钟 \d+ 个汉字", title),
              "the title shows no live figures of the free test: %r" % title)
        idle_run = busy_share(b, 1.5)
        type_slowly(b, "{Esc}", 0)
        b.page_ready()
        history = b.evaluate("new TextDecoder().decode(FS.readFile('/data/history.jsonl'))")
        last = json.loads(history.splitlines()[-1])
        print("free test in the browser: %s; main thread busy %.2f %% waiting at the menu, "
              "%.2f %% waiting in the test" % (
                  {k: last.get(k) for k in ("kind", "count", "speed", "seconds")},
                  100 * idle_main, 100 * idle_run))
        check(last.get("kind") == "free" and last.get("speed", 0) > 0,
              "the free test typed with pauses has no speed above 0: %s" % last)
        report_page(b)
        # A busy loop would keep the page's main thread near 100 %.
        check(idle_main < 0.2 and idle_run < 0.2,
              "the page is busy while the tutor waits (%.0f %%, %.0f %%)" %
              (100 * idle_main, 100 * idle_run))
    finally:
        page.close()


CAPS_LOCK_ON = "大写锁定已打开，按 Caps Lock 关闭"


def caps_lock_title(b):
    """The title says Caps Lock is on as soon as the lock is pressed, and no
    more once it is off again; the lock's state comes with the key down or
    only with its release. The browser's own key input carries no lock
    state, so the page is given the events a keyboard would."""
    def press(down, up):
        for kind, on in (("keydown", down), ("keyup", up)):
            b.evaluate("document.getElementById('screen').dispatchEvent(new KeyboardEvent("
                       "'%s', {code: 'CapsLock', key: 'CapsLock', modifierCapsLock: %s, "
                       "bubbles: true, cancelable: true}))" % (kind, "true" if on else "false"))
        b.page_ready()
        return b.evaluate("document.title")
    # Each press comes within a second of the title set before it, when a
    # change of the live figures alone would be held back.
    for (down, up), on in (((True, True), True), ((True, False), False),
                           ((False, True), True), ((False, False), False)):
        title = press(down, up)
        check(title == "Sorvan - LI明" + (" - " + CAPS_LOCK_ON if on else ""),
              "Caps Lock %s (key down %s, up %s): the title is %r" % (
                  "on" if on else "off", down, up, title))


def report_page(b):
    """The report built in the page from the stored history, in a new tab."""
    targets = len(b.call("Target.getTargets", browser=True)["targetInfos"])
    b.evaluate("document.getElementById('report').click()")
    url = b.wait_for("Module.svReportUrl", timeout=30)
    html = b.evaluate("fetch(Module.svReportUrl).then(r => r.text())")
    check(url.startswith("blob:") and "<svg" in html and "LI明" in html,
          "the report page holds no plot of the learner's runs")
    check(len(b.call("Target.getTargets", browser=True)["targetInfos"]) > targets,
          "the report opened no tab")
    b.page_ready()


def type_slowly(b, script, pause_s):
    for e in cdp.parse_script(script):
        b.key(e[1], e[2], shift=e[3], ctrl=e[4])
        time.sleep(pause_s)


def busy_share(b, seconds):
    """The share of `seconds` the page's main thread spent on tasks."""
    def task_s():
        metrics = b.call("Performance.getMetrics")["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
    b.call("Performance.enable")
    before, start = task_s(), time.monotonic()
    time.sleep(seconds)
    return (task_s() - before) / (time.monotonic() - start)


def main():
    if not cdp.find_chromium():
        print("chromium is not installed: skipped")
        return cdp.SKIPPED
    site = os.environ.get("SORVAN_WEB_SITE", "")
    if not os.path.exists(os.path.join(site, "index.html")):
        print("no web page at %r (scripts/web --build-only builds it): skipped" % site)
        return cdp.SKIPPED
    what = sys.argv[1]
    work = os.path.join(os.environ["SORVAN_WORK"], "web-" + "-".join(sys.argv[1:]))
    os.makedirs(work, exist_ok=True)
    if what == "journey":
        journey(sys.argv[2], site, work)
    elif what == "records":
        records(site, work)
    elif what == "speed":
        speed(site, work)
    else:
        print("usage: browser_test.py journey ADAPTER | records | speed", file=sys.stderr)
        return 2
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
