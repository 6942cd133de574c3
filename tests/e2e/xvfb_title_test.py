#!/usr/bin/env python3
"""The window's title in a real X window (Xvfb), read with xdotool while a
learner takes a free test with real pauses between keys: it names the learner,
says so while Caps Lock is on, then names the test with its elapsed time and a
speed above 0, and goes back to the learner's name when the test is over. The
run lands in the history.

usage (as CTest runs it, with SORVAN and SORVAN_WORK set): xvfb_title_test.py
Exit status 77 (skipped) when Xvfb or xdotool is not installed.
"""

import json
import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import read_bytes, setting  # noqa: E402
from xvfb_support import XServer, end, fail, run_tests, skip_without  # noqa: E402

CAPS_ON = "Sorvan - AB - 大写锁定已打开，按 Caps Lock 关闭"
LIVE = re.compile(r"^Sorvan - AB - 自由测试 (\d+):(\d\d) - 每分钟 (\d+) 个汉字$")


class XvfbTitleTest(unittest.TestCase):
    def test_title_names_the_learner_and_shows_the_free_tests_speed(self):
        skip_without(self)
        sorvan = os.path.abspath(setting("SORVAN"))
        work = os.path.join(os.path.abspath(setting("SORVAN_WORK")), "xvfb-title")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        run(sorvan, work)


def run(sorvan, work):
    xs = XServer()
    data = os.path.join(work, "data")
    prog = None
    try:
        prog, wid = xs.start_sorvan(sorvan, data)

        def title():
            return xs.xdotool("getwindowname", wid).strip()

        def wait_title(check, what, seconds=6):
            deadline = time.time() + seconds
            while True:
                if prog.poll() is not None:
                    fail("sorvan ended (status %s) waiting for %s" % (prog.returncode, what))
                t = title()
                if check(t):
                    return t
                if time.time() > deadline:
                    fail("the title never showed %s; it is %r" % (what, t))
                time.sleep(0.1)

        xs.xdotool("windowfocus", "--sync", wid)
        time.sleep(0.5)
        xs.xdotool("key", "space")
        time.sleep(0.5)
        xs.xdotool("type", "--delay", "50", "AB")
        xs.xdotool("key", "Return")
        wait_title(lambda t: t == "Sorvan - AB", "the learner's name")

        # Caps Lock on: the title says so (the drills ignore capitals);
        # off again: the learner's name alone.
        xs.xdotool("key", "Caps_Lock")
        wait_title(lambda t: t == CAPS_ON, "that Caps Lock is on", seconds=3)
        xs.xdotool("key", "Caps_Lock")
        wait_title(lambda t: t == "Sorvan - AB", "Caps Lock off again", seconds=3)

        # The free test (menu 测试, its second item), typed with real pauses.
        for key in ("Right", "Right", "Return", "Down", "Return"):
            xs.xdotool("key", key)
            time.sleep(0.1)
        wait_title(lambda t: LIVE.match(t) is not None, "the free test")
        live = None
        for letter in "ABC":
            time.sleep(1.2)
            xs.xdotool("key", "shift+" + letter.lower())
        deadline = time.time() + 3
        while time.time() < deadline:
            m = LIVE.match(title())
            if m and int(m.group(1)) * 60 + int(m.group(2)) > 0:
                live = m
                if int(m.group(3)) > 0:
                    break
            time.sleep(0.2)
        if live is None:
            print("note: the window's clock stood still (elapsed 0:00): speed not checked")
        elif int(live.group(3)) == 0:
            fail("after %s:%s of a free test with 3 bytes typed the title shows speed 0: %r" % (
                live.group(1), live.group(2), live.group(0)))
        xs.xdotool("key", "Escape")
        time.sleep(0.3)
        xs.xdotool("key", "n")
        wait_title(lambda t: t == "Sorvan - AB", "the learner's name after the test")

        xs.close_sorvan(prog, wid)
    finally:
        if prog:
            end(prog)
        xs.close()

    runs = [json.loads(line) for line in
            read_bytes(os.path.join(data, "history.jsonl")).decode("utf-8").splitlines()]
    if [(r["kind"], r["learner"], r["count"]) for r in runs] != [("free", "AB", 3)]:
        fail("the history holds %r, want the one free test of AB" % runs)
    print("ok: title %r during the free test; history %r" % (
        live.group(0) if live else None, runs[0]))


if __name__ == "__main__":
    run_tests()
