#!/usr/bin/env python3
"""SIGTERM, SIGINT and SIGHUP while a learner is logged in, headless and in a
real X window (Xvfb): the session's best (a free test taken, not yet saved)
reaches user.tst, and the program ends by the signal itself, as a shell
expects of it.

usage (as CTest runs it, with SORVAN and SORVAN_WORK set): stop_signals_test.py
The window's cases are skipped when Xvfb or xdotool is not installed.
"""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import read_records, setting  # noqa: E402
from xvfb_support import XServer, end, fail, run_tests, skip_without  # noqa: E402

SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
# Past the splash, a new learner A01 (the registry is empty: no list), a
# free test of eight letters, left with Esc; the result window stays.
HEADLESS_KEYS = b"xA01{Enter}{Right}{Right}{Enter}{Down}{Enter}ABCDEFGH{Esc}{dump}"


def fresh(name):
    d = os.path.join(os.path.abspath(setting("SORVAN_WORK")), "stop-signals", name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def ended_by(prog, sig, what):
    try:
        status = prog.wait(10)
    except subprocess.TimeoutExpired:
        fail("%s did not end on %s" % (what, sig.name))
    if status != -sig:
        fail("%s ended with status %s on %s, not by the signal: %s" % (
            what, status, sig.name, prog.stderr.read().decode(errors="replace")))


class StopSignalsTest(unittest.TestCase):
    def test_headless_saves_the_record_and_ends_by_the_signal(self):
        sorvan = os.path.abspath(setting("SORVAN"))
        for sig in SIGNALS:
            with self.subTest(signal=sig.name):
                data = fresh("headless-" + sig.name)
                prog = subprocess.Popen([sorvan, "--headless", "--keys=-", "--data-dir=" + data],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                try:
                    prog.stdin.write(HEADLESS_KEYS)
                    prog.stdin.flush()
                    out = b""
                    while b"--- end ---" not in out:
                        chunk = os.read(prog.stdout.fileno(), 65536)
                        if not chunk:
                            fail("sorvan ended before the result window")
                        out += chunk
                    time.sleep(0.2)  # waiting for the script's next key
                    prog.send_signal(sig)
                    ended_by(prog, sig, "headless sorvan")
                finally:
                    prog.stdin.close()
                    end(prog)
                records = read_records(os.path.join(data, "user.tst"))
                self.assertEqual(len(records), 1, records)
                self.assertEqual(records[0][0], "A01")
                self.assertGreater(records[0][5], 0, "the free test's best was not saved")

    def test_window_saves_the_record_and_ends_by_the_signal(self):
        skip_without(self)
        sorvan = os.path.abspath(setting("SORVAN"))
        xs = XServer()
        try:
            for sig in SIGNALS:
                with self.subTest(signal=sig.name):
                    data = fresh("window-" + sig.name)
                    prog, wid = xs.start_sorvan(sorvan, data)
                    try:
                        free_test_in_window(xs, prog, wid)
                        prog.send_signal(sig)
                        ended_by(prog, sig, "sorvan in its window")
                    finally:
                        end(prog)
                    records = read_records(os.path.join(data, "user.tst"))
                    self.assertEqual([r[0] for r in records], ["AB"])
                    self.assertGreater(records[0][5], 0, "the free test's best was not saved")
        finally:
            xs.close()


def free_test_in_window(xs, prog, wid):
    """A learner AB takes a free test with real pauses and leaves it; back
    at the menu bar, nothing saved yet."""
    def wait_title(check, what):
        deadline = time.time() + 6
        while not check(xs.xdotool("getwindowname", wid).strip()):
            if prog.poll() is not None or time.time() > deadline:
                fail("the window never showed %s" % what)
            time.sleep(0.1)

    xs.xdotool("windowfocus", "--sync", wid)
    time.sleep(0.5)
    xs.xdotool("key", "space")
    time.sleep(0.5)
    xs.xdotool("type", "--delay", "50", "AB")
    xs.xdotool("key", "Return")
    wait_title(lambda t: t == "Sorvan - AB", "the learner's name")
    for key in ("Right", "Right", "Return", "Down", "Return"):
        xs.xdotool("key", key)
        time.sleep(0.1)
    wait_title(lambda t: "自由测试" in t, "the free test")
    for letter in "abc":
        time.sleep(0.7)
        xs.xdotool("key", "shift+" + letter)
    xs.xdotool("key", "Escape")
    time.sleep(0.3)
    xs.xdotool("key", "n")
    wait_title(lambda t: t == "Sorvan - AB", "the end of the free test")
    time.sleep(0.3)


if __name__ == "__main__":
    run_tests()
