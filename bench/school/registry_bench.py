"""The registry's part of the school bench: user.tst of 1, 100, 10 000 and
100 000 learners in the program's own format, and for each the time and peak
memory (max RSS, GNU time) of the log-in (start to the list, reaching the
last learner) and of the ranking list, with the growth per x10; optionally
the instructions of each (callgrind), steadier than wall time on a busy
machine. Given several builds, it measures them side by side.

Each measured command is one entry of MEASURES below: its name, the data it
needs (a generator of GENERATORS, by size) and the key script it runs.
"""

import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from sorvan_driver import MenuBar  # noqa: E402

TIME = "/usr/bin/time"
COUNT_BELOW_S = 5.0
RANKING_COMMAND = 14  # 用户管理 > 龙虎榜
RANKINGS = 10


# ---------------------------------------------------------------- data

def WriteRegistry(folder, learners):
    """user.tst: 31-byte records, the name padded with blanks to 20 bytes, a 0
    byte, then five little-endian 16-bit results. Results come from small
    ranges, so the ranking meets many equal values; a few are negative."""
    rec = struct.Struct("<20sx5h")
    seed = 12345
    with open(os.path.join(folder, "user.tst"), "wb") as f:
        for k in range(learners):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            zhcs = seed % 180 - 10
            f.write(rec.pack(b"L%06d" % k + b" " * 13, k % 500, k % 300, k % 200, zhcs, seed % 400))


# name -> (sizes, writer(folder, size)); each size is generated once per run
# of the bench into a folder of its own.
GENERATORS = {
    "learners": ([1, 100, 10000, 100000], WriteRegistry),
}


# ---------------------------------------------------------------- commands

def Keys(script):
    return lambda exe, folder, size, caps: (["--headless", "--keys=" + os.path.join(folder, "keys")],
                                            script(size, caps))


def LastLearner(size, caps):
    # A build without Home and End reaches the last learner one Down at a time.
    return " " + ("{End}" if caps["end_key"] else "{Down}" * size) + "{Enter}"


def RankingKeys(size, caps):
    # The list opened RANKINGS times in one run, so that the time of one
    # stands out from the noise of a start.
    bar = MenuBar()
    return " {Down}{Enter}" + "{Esc}".join(bar.keys_for(RANKING_COMMAND) for _ in range(RANKINGS))


class Measure:
    """One measured command. `command(exe, folder, size, caps)` gives the
    program's arguments after --data-dir and the key script (or None). A
    `minus` names the measure whose time is taken off this one's (what the
    command does before the part measured), and `times` how often the run
    repeats what is measured; the time shown is that of one. Status 3 (the keys ran out while
    the program waited) is a whole run; anything else is shown as failed."""

    def __init__(self, name, data, command, minus=None, times=1, ok=(3,)):
        self.name, self.data, self.command, self.minus, self.ok = name, data, command, minus, ok
        self.times = times


MEASURES = [
    Measure("log-in: start to the list", "learners", Keys(lambda n, caps: " ")),
    Measure("log-in: the last learner", "learners", Keys(LastLearner)),
    Measure("log-in: the first learner", "learners", Keys(lambda n, caps: " {Down}{Enter}")),
    Measure("ranking (one, less the log-in)", "learners", Keys(RankingKeys),
            minus="log-in: the first learner", times=RANKINGS),
]


# ---------------------------------------------------------------- running

class Result:
    def __init__(self, seconds=None, peak_kib=None, failure=None):
        self.seconds, self.peak_kib, self.failure = seconds, peak_kib, failure
        self.instructions = None


def Capabilities(exe, work):
    """What an older build's key scripts understand."""
    probe = os.path.join(work, "probe.keys")
    with open(probe, "w") as f:
        f.write("{End}")
    r = subprocess.run([exe, "--headless", "--data-dir=" + os.path.join(work, "probe"), "--keys=" + probe],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
    return {"end_key": "unknown key" not in r.stderr}


def Instructions(argv):
    """Instructions the program ran, by callgrind; None when it failed."""
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=3600)
    m = re.search(r"Collected : (\d+)", r.stderr)
    return int(m.group(1)) if m else None


def RunOnce(exe, extra, measure, source, size, caps, work, count=False):
    folder = tempfile.mkdtemp(dir=work)
    try:
        for name in os.listdir(source):
            shutil.copy(os.path.join(source, name), folder)
        args, keys = measure.command(exe, folder, size, caps)
        if keys is not None:
            with open(os.path.join(folder, "keys"), "w") as f:
                f.write(keys)
        command = [exe, "--data-dir=" + folder] + list(extra) + args
        if count:
            return Instructions(command)
        stats = os.path.join(work, "time.out")
        argv = [TIME, "-f", "%M", "-o", stats] + command
        start = time.perf_counter()
        r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=3600)
        seconds = time.perf_counter() - start
        with open(stats) as f:
            peak = int(f.read().strip().splitlines()[-1])
        if r.returncode not in measure.ok:
            said = r.stdout.decode("gb2312", "replace").strip().splitlines()
            return Result(failure="status %d%s" % (r.returncode, (": " + said[-1][:40]) if said else ""))
        return Result(seconds, peak)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def RunMeasure(exe, extra, measure, folders, size, caps, work, runs, count):
    best = None
    source = folders[(measure.data, size)]
    for _ in range(runs):
        r = RunOnce(exe, extra, measure, source, size, caps, work)
        if r.failure:
            return r
        if best is None or r.seconds < best.seconds:
            best = Result(r.seconds, max(r.peak_kib, best.peak_kib if best else 0))
        else:
            best.peak_kib = max(best.peak_kib, r.peak_kib)
    # Under callgrind a run takes some 50 times as long: only the shorter ones.
    if count and best.seconds < COUNT_BELOW_S:
        best.instructions = RunOnce(exe, extra, measure, source, size, caps, work, count=True)
    return best


def RunBuild(exe, extra, measures, folders, work, runs, count):
    caps = Capabilities(exe, work)
    results = {}
    for m in measures:
        for size in GENERATORS[m.data][0]:
            results[(m.name, size)] = RunMeasure(exe, extra, m, folders, size, caps, work, runs, count)
            sys.stderr.write(".")
            sys.stderr.flush()
    for m in measures:
        if not m.minus:
            continue
        for size in GENERATORS[m.data][0]:
            r, base = results[(m.name, size)], results.get((m.minus, size))
            if r.failure or base is None or base.failure:
                continue
            r.seconds = max(0.0, r.seconds - base.seconds) / m.times
            if r.instructions is not None and base.instructions is not None:
                r.instructions = max(0, r.instructions - base.instructions) // m.times
            else:
                r.instructions = None
    sys.stderr.write("\n")
    return results


# ---------------------------------------------------------------- table

def Cell(r):
    if r.failure:
        return r.failure
    cell = "%.3f s, %.1f MiB" % (r.seconds, r.peak_kib / 1024.0)
    if r.instructions is not None:
        cell += ", %.1f M instr" % (r.instructions / 1e6)
    return cell


def Growth(results, m, figure):
    """How a figure grows per x10 from each size to the next: for a step of
    x100, the square root of the ratio."""
    sizes = GENERATORS[m.data][0]
    out = []
    for a, b in zip(sizes, sizes[1:]):
        ra, rb = results[(m.name, a)], results[(m.name, b)]
        if ra.failure or rb.failure:
            out.append("-")
            continue
        fa, fb = getattr(ra, figure), getattr(rb, figure)
        if fa is None or fb is None or fa <= (0.0005 if figure == "seconds" else 0):
            out.append("-")
            continue
        out.append("x%.1f" % ((fb / fa) ** (1.0 / math.log10(b / a))))
    return " ".join(out)


def Table(builds, measures):
    lines = []
    for data in dict.fromkeys(m.data for m in measures):
        sizes = GENERATORS[data][0]
        head = ["command", "build"] + ["%s %s" % (format(s, ",").replace(",", " "), data) for s in sizes]
        head += ["per x10 (time)", "per x10 (instructions)"]
        lines.append("| " + " | ".join(head) + " |")
        lines.append("|" + "---|" * len(head))
        for m in (m for m in measures if m.data == data):
            for label, results in builds:
                row = [m.name, label] + [Cell(results[(m.name, s)]) for s in sizes]
                row += [Growth(results, m, "seconds"), Growth(results, m, "instructions")]
                lines.append("| " + " | ".join(row) + " |")
        lines.append("")
    return "\n".join(lines)


def run(builds, work, repeat=3, count=False, only=None):
    """Measures each (label, program, extra options) of `builds` in turn and
    prints the table; returns it as markdown."""
    measures = MEASURES
    if only:
        measures = [m for m in MEASURES if any(m.name.startswith(w) for w in only)]
        names = {m.name for m in measures}
        measures += [m for m in MEASURES if m.name not in names and any(x.minus == m.name for x in measures)]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    folders = {}
    for data in dict.fromkeys(m.data for m in measures):
        sizes, writer = GENERATORS[data]
        for size in sizes:
            folder = os.path.join(work, "%s-%d" % (data, size))
            os.makedirs(folder)
            writer(folder, size)
            folders[(data, size)] = folder
    results = [(label, RunBuild(exe, extra, measures, folders, work, repeat, count))
               for label, exe, extra in builds]
    table = Table(results, measures)
    print(table)
    return table
