#!/usr/bin/env python3
"""Our window side by side with the floor program and the desktop typing tutors.

Starts an X server of its own (Xvfb, 1280x1024x24, black root) and runs in it, one after
the other: our program (a fresh --data-dir, VGA), the floor program (a minimal
SDL2 program opening the same window, through an accelerated renderer and
through the window surface) and the desktop tutors tipp10 and klavaro (each
with a HOME of its own; a first start makes their profile, the second is
measured). For each it gives

  start        ms from exec to the window's first picture of two colours or more
  peak RSS     VmHWM of the process (and any children), read before it ends
  CPU, wake-ups  utime+stime and voluntary+involuntary context switches of all
               threads, per second, while the program waits on one screen
  key->pixels  an XTEST key press to the first changed pixel of the window
               (told by the DAMAGE extension), median and 99th percentile

Our program is driven with xdotool through each kind of screen it waits on;
each screen is checked against the headless program's picture of the same
moment (the parts of it that do not depend on random material) before it is
measured, so a lost key stops our rows instead of measuring the wrong screen.

With --before EXE, the program of an earlier commit is measured first the
same way, as "sorvan (before)", so a change is seen side by side in one run.

usage: measure.py --sorvan EXE --floor EXE --xprobe EXE [--before EXE] [--work DIR]
                  [--idle SECONDS] [--keys N] [--only NAME,...] [--markdown FILE]
"""

import argparse
import json
import math
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from xvfb_support import read_png, start_xvfb, stop  # noqa: E402

SCREEN = "1280x1024x24"
CLK_TCK = os.sysconf("SC_CLK_TCK")
SETTLE_S = 2.0     # after a screen is reached, before its waiting is measured
STEP_S = 0.6       # after each navigation key
KEY_GAP_MS = 80    # between the timed keys
PROGRAMS = ("before", "sorvan", "floor", "tipp10", "klavaro")


class Skip(Exception):
    """A program or a screen that could not be measured; the message says why."""


def read_ppm(path):
    data = open(path, "rb").read()
    magic, w, h, depth, pixels = data.split(maxsplit=4)
    assert magic == b"P6" and depth == b"255", path
    return int(w), int(h), pixels


def shows(picture, ref, regions):
    """Whether the window picture shows `ref` centred at a whole scale, within
    `regions` of the reference ((x0, y0, x1, y1), all of it when None)."""
    ww, wh, px = picture
    rw, rh, rows = ref
    s = min(ww // rw, wh // rh)
    if s < 1:
        return False
    ox, oy = (ww - rw * s) // 2, (wh - rh * s) // 2
    for x0, y0, x1, y1 in regions or [(0, 0, rw, rh)]:
        for y in range(y0, y1):
            at = ((oy + y * s) * ww + ox) * 3
            if s == 1:
                got = px[at + x0 * 3:at + x1 * 3]
            else:
                got = b"".join(px[at + x * s * 3:at + x * s * 3 + 3] for x in range(x0, x1))
            if got != rows[y][x0 * 3:x1 * 3]:
                return False
    return True


class Proc:
    """One program started through the probe: its pid, window and first frame."""

    def __init__(self, bench, label, argv, env, frame_timeout=30):
        self.label = label
        self.log = os.path.join(bench.work, label + ".log")
        self.bench = bench
        with open(self.log, "wb") as log:
            self.launcher = subprocess.Popen(
                [bench.xprobe, "launch", str(int(frame_timeout * 1000)),
                 os.path.join(bench.work, label + "-first-frame.ppm")] + argv,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, env=env,
                start_new_session=True, bufsize=0)
        bench.procs.append(self)
        self.buf = b""
        line = self._line(10)
        if not line.startswith("pid "):
            self.kill()
            raise Skip("%s did not start (see %s)" % (label, self.log))
        self.pid = int(line.split()[1])
        line = self._line(frame_timeout + 5)
        if not line.startswith("frame "):
            self.kill()
            raise Skip("%s showed no window within %d s (see %s)" % (label, frame_timeout, self.log))
        _, wid, ms = line.split()
        self.window = int(wid)
        self.start_ms = float(ms)

    def _line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.launcher.stdout], [], [], left)[0]:
                return ""
            chunk = os.read(self.launcher.stdout.fileno(), 4096)
            if not chunk:
                return ""
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode()

    def pids(self):
        """The program and its descendants."""
        children = {}
        for name in os.listdir("/proc"):
            if name.isdigit():
                try:
                    stat = open("/proc/%s/stat" % name).read()
                except OSError:
                    continue
                ppid = int(stat.rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(name))
        out, todo = [], [self.pid]
        while todo:
            p = todo.pop()
            out.append(p)
            todo.extend(children.get(p, []))
        return out

    def check_alive(self):
        if self.launcher.poll() is not None:
            raise Skip("%s ended (status %s; see %s)" % (self.label, self.launcher.returncode,
                                                          self.log))

    def usage(self):
        """(CPU ticks, {thread: context switches}) over the process tree."""
        ticks, switches = 0, {}
        for pid in self.pids():
            try:
                fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
                ticks += int(fields[11]) + int(fields[12])
                for tid in os.listdir("/proc/%d/task" % pid):
                    n = 0
                    for line in open("/proc/%d/task/%s/status" % (pid, tid)):
                        if "ctxt_switches:" in line:  # voluntary and nonvoluntary
                            n += int(line.split()[1])
                    switches[(pid, tid)] = n
            except OSError:
                continue
        return ticks, switches

    def peak_rss_mib(self):
        total = 0
        for pid in self.pids():
            try:
                for line in open("/proc/%d/status" % pid):
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
            except OSError:
                continue
        return total / 1024.0

    def close(self, timeout=10):
        """Closes the window as a desktop does; the program's exit status, or
        None when it had to be killed."""
        if self.launcher.poll() is None:
            self.bench.probe("close", str(self.window))
            try:
                return self.launcher.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        self.kill()
        return None

    def kill(self):
        if self.launcher.poll() is None:
            try:
                os.killpg(self.launcher.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.launcher.wait(5)
        except subprocess.TimeoutExpired:
            pass


class Bench:
    def __init__(self, args):
        self.args = args
        self.xprobe = os.path.abspath(args.xprobe)
        self.work = os.path.abspath(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.tmp = tempfile.mkdtemp(prefix="sorvan-window-bench.")
        self.procs = []
        self.rows = []
        self.messages = []
        self.window_size = None
        self.xvfb = None
        self.load = ""

    # ------------------------------------------------------------ X server
    def start_x(self):
        # A black root, so a window shows nothing until its program draws.
        try:
            self.xvfb, self.display = start_xvfb(SCREEN, black_root=True, new_session=True)
        except RuntimeError as e:
            sys.exit(str(e))
        self.env = dict(os.environ, DISPLAY=self.display)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            self.env.pop(name, None)

    def cleanup(self):
        for p in self.procs:
            p.kill()
        if self.xvfb:
            stop(self.xvfb)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def probe(self, *args, timeout=15):
        out = subprocess.run([self.xprobe] + list(args), env=self.env, capture_output=True,
                             text=True, timeout=timeout)
        if out.returncode != 0:
            raise Skip("xprobe %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout

    def xdotool(self, *args):
        out = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                             text=True, timeout=15)
        if out.returncode != 0:
            raise Skip("xdotool %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout

    # ------------------------------------------------------------ figures
    def add(self, program, screen, **figures):
        row = dict(program=program, screen=screen, **figures)
        self.rows.append(row)
        return row

    def idle(self, p, row):
        """CPU and wake-ups while the program waits where it is."""
        time.sleep(SETTLE_S)
        p.check_alive()
        t0, (ticks0, sw0) = time.monotonic(), p.usage()
        time.sleep(self.args.idle)
        t1, (ticks1, sw1) = time.monotonic(), p.usage()
        p.check_alive()
        span = t1 - t0
        row["cpu"] = (ticks1 - ticks0) / CLK_TCK / span * 100
        row["wakeups"] = sum(n - sw0.get(t, 0) for t, n in sw1.items()) / span
        print("  %-32s CPU %5.2f %%  %7.1f wake-ups/s" % (row["screen"] or p.label, row["cpu"],
                                                          row["wakeups"]), flush=True)

    def latency(self, p, row, what, key, *reset, window=None):
        n = self.args.keys
        out = self.probe("keys", str(window or p.window), str(n), str(KEY_GAP_MS), key, *reset,
                         timeout=n * (1 + len(reset)) * 2.5 + 30)
        samples = [float(v) for v in out.split() if v != "miss"]
        misses = len(out.split()) - len(samples)
        if not samples:
            raise Skip("%s: no key changed the window's pixels" % p.label)
        samples.sort()
        row["lat_median"] = statistics.median(samples)
        row["lat_p99"] = samples[max(0, math.ceil(0.99 * len(samples)) - 1)]
        row["lat_key"] = what + (" (%d of %d changed nothing)" % (misses, n) if misses else "")
        row["lat_samples"] = samples
        print("  %-32s key to pixels: median %.1f ms, p99 %.1f ms (%s)" % (
            row["screen"], row["lat_median"], row["lat_p99"], row["lat_key"]), flush=True)

    # ------------------------------------------------------------ driving
    def keys(self, p, *keys, window=None):
        wid = str(window or p.window)
        self.xdotool("windowfocus", "--sync", wid)
        for k in keys:
            self.xdotool("key", k)
            time.sleep(STEP_S)
        p.check_alive()

    def type(self, p, text):
        self.xdotool("windowfocus", "--sync", str(p.window))
        self.xdotool("type", "--delay", "150", text)
        time.sleep(STEP_S)

    def shot(self, p, name, window=None):
        path = os.path.join(self.work, name + ".ppm")
        self.probe("shot", str(window or p.window), path)
        return read_ppm(path)

    def start(self, label, argv, env, frame_timeout=30):
        p = Proc(self, label, argv, env, frame_timeout)
        print("%s: first frame after %.0f ms" % (label, p.start_ms), flush=True)
        return p

    # ------------------------------------------------------------ our program
    def references(self, exe, label):
        """The headless program's pictures of the moments the window run stops at."""
        ref = os.path.join(self.work, label + "-headless")
        os.makedirs(ref)

        def run(data, script, statuses):
            keys = os.path.join(ref, "keys.txt")
            open(keys, "w").write(script)
            r = subprocess.run([exe, "--headless", "--data-dir=" + data,
                                "--keys=" + keys, "--shots=" + ref],
                               capture_output=True, timeout=60)
            if r.returncode not in statuses:
                raise Skip("the headless run for the reference pictures ended with status %d: %s"
                           % (r.returncode, r.stderr.decode(errors="replace")))

        run(os.path.join(self.tmp, label + "-ref-a"),
            "{shot splash} {shot name}AB{Enter}{shot menubar}{Enter}{Enter}{shot reader}"
            "{Esc}{Right}{Enter}{shot rootdrill}{F1}{shot roothint}{Esc}{shot result}"
            " {Down}{Enter}{shot chardrill}{Esc} {Right}{Enter}{shot test}{F1}{shot testhint}",
            (3,))
        # A second start finds the learner registered by the first.
        run(os.path.join(self.tmp, label + "-ref-b"), " AB{Enter}{Left}{Enter}", (0,))
        run(os.path.join(self.tmp, label + "-ref-b"), "{shot splash2} {shot userlist}", (3,))
        return {name[:-4]: read_png(os.path.join(ref, name)) for name in os.listdir(ref)
                if name.endswith(".png")}

    # What of each picture does not depend on the random material: the text
    # rows of a drill's title, the start of a hint line, a result's prompt.
    TITLE_ROW = [(0, 130, 640, 146)]
    REGIONS = {
        "rootdrill": TITLE_ROW,
        "chardrill": TITLE_ROW,
        "roothint": [(16, 456, 160, 472)],   # ※该字元的Sorvan是
        "testhint": [(16, 456, 144, 472)],   # ※该字的Sorvan是
        "test": [(176, 40, 640, 56)],        # the title's help text
        "result": [(272, 166, 368, 182), (160, 227, 272, 243)],
    }

    def reach(self, p, name):
        """Waits until the window shows the headless picture `name`."""
        deadline = time.monotonic() + 5
        label = p.label.replace("-again", "")
        while True:
            picture = self.shot(p, "%s-%s" % (label, name))
            if shows(picture, self.refs[name], self.REGIONS.get(name)):
                return picture
            p.check_alive()
            if time.monotonic() > deadline:
                raise Skip("the window does not show the %s screen: compare %s with %s" % (
                    name, os.path.join(self.work, "%s-%s.ppm" % (label, name)),
                    os.path.join(self.work, label + "-headless", name + ".png")))
            time.sleep(0.2)

    def before(self):
        if not self.args.before:
            raise Skip("no --before program given")
        self.sorvan(self.args.before, "sorvan-before", "sorvan (before)")

    def sorvan(self, exe=None, label="sorvan", row_name="sorvan"):
        exe = exe or self.args.sorvan
        self.refs = self.references(exe, label)
        argv = [os.path.abspath(exe), "--data-dir=" + os.path.join(self.tmp, label + "-data")]
        p = self.start(label, argv, self.env)
        top = self.add(row_name, "", start=p.start_ms)
        picture = self.reach(p, "splash")
        self.window_size = picture[:2]
        self.idle(p, self.add(row_name, "splash"))

        self.keys(p, "space")
        self.reach(p, "name")
        row = self.add(row_name, "name entry")
        self.idle(p, row)
        self.latency(p, row, "a letter, BackSpace between", "a", "BackSpace")
        self.type(p, "AB")
        self.keys(p, "Return")
        self.reach(p, "menubar")
        row = self.add(row_name, "menu bar")
        self.idle(p, row)
        self.latency(p, row, "Right", "Right")
        self.keys(p, *["Left"] * (self.args.keys % 7))
        self.reach(p, "menubar")

        self.keys(p, "Return", "Return")
        self.reach(p, "reader")
        self.idle(p, self.add(row_name, "tutorial reader"))
        self.keys(p, "Escape", "Right", "Return")
        self.reach(p, "rootdrill")
        self.idle(p, self.add(row_name, "root drill"))
        self.keys(p, "F1")
        self.reach(p, "roothint")
        self.idle(p, self.add(row_name, "root drill, F1 hint"))
        self.keys(p, "Escape")
        self.reach(p, "result")
        self.idle(p, self.add(row_name, "result window"))

        self.keys(p, "space", "Down", "Return")
        self.reach(p, "chardrill")
        # The composer shows the code b; each timed c makes it bc, BackSpace b again.
        self.keys(p, "b")
        row = self.add(row_name, "character drill, composer")
        self.latency(p, row, "a second code letter, BackSpace between", "c", "BackSpace")
        self.keys(p, "BackSpace")
        self.reach(p, "chardrill")
        self.keys(p, "Escape", "space", "Right", "Return")
        self.reach(p, "test")
        self.keys(p, "F1")
        self.reach(p, "testhint")
        self.idle(p, self.add(row_name, "comprehensive test, F1 hint"))
        top["rss"] = p.peak_rss_mib()
        status = p.close()
        if status != 0:
            self.messages.append("%s: closing the window ended it with status %s" % (row_name, status))

        p = self.start(label + "-again", argv, self.env)
        self.reach(p, "splash2")
        self.keys(p, "space")
        self.reach(p, "userlist")
        row = self.add(row_name, "user list (second start)", start=p.start_ms)
        self.idle(p, row)
        row["rss"] = p.peak_rss_mib()
        p.close()

    # ------------------------------------------------------------ the floor
    def floor(self):
        size = []
        if self.window_size:
            size = ["--size=%dx%d" % self.window_size]
        for kind, extra in (("renderer", []), ("surface", ["--surface"])):
            p = self.start("floor-" + kind, [os.path.abspath(self.args.floor)] + extra + size,
                           self.env)
            row = self.add("floor (%s)" % ("renderer" if not extra else "window surface"),
                           "waiting", start=p.start_ms)
            self.idle(p, row)
            self.latency(p, row, "any key", "a")
            row["rss"] = p.peak_rss_mib()
            p.close()

    # ------------------------------------------------------------ the peers
    def peer_env(self, name):
        home = os.path.join(self.tmp, name + "-home")
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700)
        env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1")
        for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                    "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(var, None)
        return env

    def changed(self, p, before, name, window=None):
        picture = self.shot(p, name, window)
        if picture == before:
            raise Skip("%s: the window did not change on the way to %s" % (p.label, name))
        return picture

    def tipp10(self):
        if not shutil.which("tipp10"):
            raise Skip("tipp10 is not installed (Debian: tipp10)")
        env = self.peer_env("tipp10")
        # The first start copies its lesson database and shows an introduction:
        # ticked away ("Don't show me this window again"), then closed.
        p = self.start("tipp10-first", ["tipp10"], env, frame_timeout=120)
        self.keys(p, "alt+n", "alt+l")
        time.sleep(1)
        p.window = int(self.probe("window", str(p.pid)))
        p.close()

        # Blocking typing errors would leave a mistyped letter unseen until the
        # lesson clock's next tick: without it every key moves the text on.
        conf = os.path.join(env["HOME"], ".config", "TIPP10", "TIPP10.conf")
        try:
            text = open(conf).read()
        except OSError:
            raise Skip("tipp10: its first start wrote no %s" % conf)
        if "check_stop=true" not in text:
            raise Skip("tipp10: %s has no check_stop=true to turn off" % conf)
        open(conf, "w").write(text.replace("check_stop=true", "check_stop=false"))

        p = self.start("tipp10", ["tipp10"], env, frame_timeout=60)
        time.sleep(1)
        p.window = int(self.probe("window", str(p.pid)))
        top = self.add("tipp10", "main window", start=p.start_ms)
        main = self.shot(p, "tipp10-main")
        self.idle(p, top)
        # Start Training, then space starts the lesson: its clock runs.
        self.keys(p, "alt+s", "space")
        time.sleep(1)
        self.changed(p, main, "tipp10-typing")
        row = self.add("tipp10", "typing screen, lesson running")
        self.idle(p, row)
        self.latency(p, row, "a letter (errors not blocked)", "a")
        self.shot(p, "tipp10-typed")
        top["rss"] = p.peak_rss_mib()
        p.close(5)

    def klavaro(self):
        if not shutil.which("klavaro"):
            raise Skip("klavaro is not installed (Debian: klavaro)")
        env = self.peer_env("klavaro")
        p = self.start("klavaro-first", ["klavaro"], env, frame_timeout=60)
        time.sleep(1)
        p.close()

        p = self.start("klavaro", ["klavaro"], env, frame_timeout=60)
        time.sleep(1)
        top = self.add("klavaro", "main menu", start=p.start_ms)
        main = self.shot(p, "klavaro-main")
        self.idle(p, top)
        # "2 - Adaptability", the third button, opens a window of its own.
        self.xdotool("mousemove", "--window", str(p.window), "200", "162", "click", "1")
        time.sleep(1.5)
        typing = int(self.probe("window", str(p.pid)))
        if typing == p.window:
            raise Skip("klavaro: the Adaptability button opened no window")
        p.window = typing
        course = self.shot(p, "klavaro-course")
        self.keys(p, "space")  # "Press any key to start the exercise."
        self.changed(p, course, "klavaro-typing")
        row = self.add("klavaro", "typing screen (adaptability)")
        self.idle(p, row)
        # A mistyped letter is marked and passed, as a right one: the text
        # holds more letters than are timed.
        self.latency(p, row, "a mistyped letter", "q")
        self.shot(p, "klavaro-typed")
        top["rss"] = p.peak_rss_mib()
        p.close(5)

    # ------------------------------------------------------------ report
    COLUMNS = [("program / screen", None), ("start ms", "start"), ("peak RSS MiB", "rss"),
               ("CPU %", "cpu"), ("wake-ups/s", "wakeups"), ("key->pixels median ms", "lat_median"),
               ("p99 ms", "lat_p99"), ("key", "lat_key")]
    FORMATS = {"start": "%.0f", "rss": "%.1f", "cpu": "%.2f", "wakeups": "%.1f",
               "lat_median": "%.1f", "lat_p99": "%.1f", "lat_key": "%s"}

    def table(self):
        out = []
        for r in self.rows:
            name = r["program"] + (" / " + r["screen"] if r["screen"] else "")
            out.append([name] + [self.FORMATS[k] % r[k] if k in r else ""
                                 for _, k in self.COLUMNS[1:]])
        return [c for c, _ in self.COLUMNS], out

    def print_table(self):
        head, body = self.table()
        widths = [max(len(x) for x in col) for col in zip(head, *body)]
        for line in [head] + body:
            print("  ".join(x.ljust(w) if i in (0, 7) else x.rjust(w)
                            for i, (x, w) in enumerate(zip(line, widths))).rstrip())

    def markdown(self):
        head, body = self.table()
        lines = ["| " + " | ".join(head) + " |",
                 "|" + "|".join(["---"] + ["---:"] * 6 + ["---"]) + "|"]
        lines += ["| " + " | ".join(row) + " |" for row in body]
        return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sorvan", required=True)
    ap.add_argument("--floor", required=True)
    ap.add_argument("--xprobe", required=True)
    ap.add_argument("--before", help="the program of an earlier commit, measured beside --sorvan")
    ap.add_argument("--work", default="window-bench", help="pictures, logs and results.json")
    ap.add_argument("--idle", type=float, default=20, help="seconds of waiting measured per screen")
    ap.add_argument("--keys", type=int, default=200, help="timed keys per latency figure")
    ap.add_argument("--only", default=",".join(PROGRAMS), help="some of " + ",".join(PROGRAMS))
    ap.add_argument("--markdown", help="also write the table here as markdown")
    args = ap.parse_args()
    only = args.only.split(",")
    unknown = [n for n in only if n not in PROGRAMS]
    if unknown:
        ap.error("unknown program %s" % ", ".join(unknown))
    missing = [t for t in ("Xvfb", "xdotool") if not shutil.which(t)]
    if missing:
        sys.exit("%s not installed (Debian: xvfb xdotool)" % ", ".join(missing))

    bench = Bench(args)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        bench.start_x()
        # Other work on the machine shows in the latencies: say how much there was.
        bench.load = "load average %.1f on %d cores" % (os.getloadavg()[0], os.cpu_count())
        print("X server %s %s; %g s of waiting per screen, %d timed keys per figure; %s" % (
            bench.display, SCREEN, args.idle, args.keys, bench.load), flush=True)
        for name in PROGRAMS:
            if name not in only or (name == "before" and not args.before):
                continue
            try:
                getattr(bench, name)()
            except (Skip, subprocess.TimeoutExpired) as e:
                msg = "%s: skipped the rest: %s" % (name, e)
                print(msg, flush=True)
                bench.messages.append(msg)
            finally:
                for p in bench.procs:
                    p.kill()
    finally:
        bench.cleanup()

    bench.load += ", %.1f at the end" % os.getloadavg()[0]
    print()
    bench.print_table()
    print(bench.load)
    for m in bench.messages:
        print("note: " + m)
    with open(os.path.join(bench.work, "results.json"), "w") as f:
        json.dump({"screen": SCREEN, "idle_s": args.idle, "keys": args.keys, "load": bench.load,
                   "rows": bench.rows, "notes": bench.messages}, f, indent=1)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(bench.markdown())
            f.write("\nXvfb %s, %g s of waiting per screen, %d timed keys per figure; %s.\n" % (
                SCREEN, args.idle, args.keys, bench.load))
            for m in bench.messages:
                f.write("\nNote: %s\n" % m)
    return 1 if bench.messages else 0


if __name__ == "__main__":
    sys.exit(main())
