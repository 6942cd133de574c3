#!/usr/bin/env python3
"""The registry user.tst when the program is killed at any moment.

Many times over, the real program runs headless through a registration, the
ranking and the exit, and is killed with SIGKILL at a random moment: after a
random delay, or just after a random one of the three points where it
registers, ranks and saves (each marked by a {dump} in the key script, so the
kill follows a given number of screens of output). After every kill each
earlier whole record of user.tst must be byte for byte as it was, and what
follows them must be the old torn tail, the new learner's record, or a torn
piece of one. Then the program must run again as usual: a learner is logged
in from the list, the ranking lists every learner, and nothing in the
registry changes.

usage: registry_crash_test.py --sorvan EXE --work DIR [--trials N] [--seed S] [--jobs J]
"""

import argparse
import os
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

RECORD = 31
MARK = b"--- end ---\n"

# The menu bar from its first state: head 用户管理 and its second item 龙虎榜
# (the ranking); after the ranking's reader, 退出 three heads to the right.
TO_RANKING = "{Right}{Right}{Right}{Enter}{Down}"
TO_EXIT = "{Right}{Right}{Right}"


def record(name, *results):
    values = list(results) + [0] * (5 - len(results))
    return name.ljust(20, b" ")[:20] + b"\0" + struct.pack("<5h", *values)


def script(name):
    """A key past the splash, [new learner] at the top of the list and the
    name; the ranking, left with Esc; the exit. A {dump} comes before each of
    the three keys that make the program write user.tst."""
    return ("x{Enter}" + name.decode() + "{dump}{Enter}" + TO_RANKING + "{dump}{Enter}{Esc}" +
            TO_EXIT + "{dump}{Enter}")


class Worker:
    def __init__(self, args, index):
        self.args = args
        self.rng = random.Random(args.seed * 1000 + index)
        self.index = index
        self.dir = os.path.join(args.work, "w%d" % index)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.registry = os.path.join(self.dir, "user.tst")
        with open(self.registry, "wb") as f:
            f.write(record(b"A01", 1, 2, 3, 4, 5) + record(b"B02", 6, 7, 8, 9, 10))
        self.full_run = None
        self.counts = {}

    def start(self, keys, adapter):
        path = os.path.join(self.dir, "keys.txt")
        with open(path, "w") as f:
            f.write(keys)
        return subprocess.Popen(
            [self.args.sorvan, "--headless", "--adapter=" + adapter, "--data-dir=" + self.dir,
             "--keys=" + path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def read(self):
        with open(self.registry, "rb") as f:
            return f.read()

    def kill_at_random(self, proc):
        """Kills the run at a random moment; what it was killed after."""
        if self.rng.random() < 0.5:
            time.sleep(self.rng.uniform(0, self.full_run))
            what = "a delay"
        else:
            marks = self.rng.randint(1, 3)
            seen, out = 0, b""
            while seen < marks:
                ready, _, _ = select.select([proc.stdout], [], [], 10)
                chunk = os.read(proc.stdout.fileno(), 65536) if ready else b""
                if not chunk:
                    break
                out += chunk
                seen = out.count(MARK)
            time.sleep(self.rng.uniform(0, 0.001))
            what = ("the registration", "the ranking", "the exit")[marks - 1]
        proc.send_signal(signal.SIGKILL)
        proc.stdout.close()
        return "killed after " + what if proc.wait() == -signal.SIGKILL else "finished"

    def check_kept(self, before, after, name):
        """The earlier whole records as they were; after them the old tail,
        the learner's record or a piece of it."""
        whole = len(before) // RECORD * RECORD
        if after[:whole] != before[:whole]:
            return "an earlier record changed"
        rest = after[whole:]
        mine = record(name)
        if rest == before[whole:] or rest == mine:
            return None
        if len(rest) < RECORD:
            self.counts["torn tail"] = self.counts.get("torn tail", 0) + 1
            return None
        return "the registry holds %d bytes more than its records and the learner's" % (len(rest) - RECORD)

    def check_next_run(self, adapter):
        """The next run logs in the last learner of the list, ranks and exits."""
        before = self.read()
        learners = len(before) // RECORD
        keys = "x" + "{Down}" * learners + "{Enter}" + TO_RANKING + "{Enter}{Esc}" + TO_EXIT + "{Enter}"
        proc = self.start(keys, adapter)
        proc.communicate(timeout=60)
        if proc.returncode != 0:
            return "the next run ended with status %d" % proc.returncode
        if self.read() != before:
            return "the next run changed the registry"
        with open(os.path.join(self.dir, "lfb.tmp"), "rb") as f:
            ranking = f.read()
        for k in range(learners):
            name = before[k * RECORD:k * RECORD + 20].rstrip(b" ")
            if b"\xa9\xa7" + name.ljust(20) + b"\xa9\xa7" not in ranking:
                return "the ranking does not list %r" % name
        return None

    def trial(self, number):
        adapter = self.rng.choice(["cga", "ega", "hercules", "vga"])
        name = b"K%d%03d" % (self.index, number)
        before = self.read()
        if self.full_run is None:
            t = time.time()
            self.start(script(name), adapter).communicate(timeout=60)
            self.full_run = time.time() - t
            what = "finished"
        else:
            what = self.kill_at_random(self.start(script(name), adapter))
        registered = self.read()[len(before) // RECORD * RECORD:] == record(name)
        outcome = what + (", registered" if registered else ", not registered")
        self.counts[outcome] = self.counts.get(outcome, 0) + 1
        problem = self.check_kept(before, self.read(), name)
        if problem is None and what == "finished" and not registered:
            problem = "a finished run did not register the learner"
        if problem is None:
            problem = self.check_next_run(adapter)
        return None if problem is None else "trial %d.%d (%s, %s): %s" % (
            self.index, number, adapter, what, problem)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--sorvan", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--trials", type=int, default=200)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=4)
    a = p.parse_args()
    workers = [Worker(a, k) for k in range(a.jobs)]

    def run(w):
        problems = []
        for n in range(w.index, a.trials, a.jobs):
            problem = w.trial(n)
            if problem:
                problems.append(problem)
        return problems

    t = time.time()
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        problems = [p for ps in pool.map(run, workers) for p in ps]
    counts = {}
    for w in workers:
        for k, v in w.counts.items():
            counts[k] = counts.get(k, 0) + v
    print("%d trials in %.1f s" % (a.trials, time.time() - t))
    for outcome, n in sorted(counts.items()):
        print("  %4d %s" % (n, outcome))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
