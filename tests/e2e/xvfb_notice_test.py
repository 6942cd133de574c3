#!/usr/bin/env python3
"""The start's notice in a real X window (Xvfb): a tutorial the learner
changed is kept and the new one put beside it; the window shows, after the
splash, the very screen the headless program shows for it, pixel for pixel,
then at a key the log-in list, and the next start goes straight to the list.

usage (as CTest runs it, with SORVAN and SORVAN_WORK set): xvfb_notice_test.py
Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import setting  # noqa: E402
from xvfb_smoke_test import window_shows  # noqa: E402
from xvfb_support import XServer, end, fail, read_png, run_tests, skip_without  # noqa: E402

NOTICE = "Warning: help.hlp was changed here, the new one is help.hlp.new!"


def headless(sorvan, data, keys, shots):
    """A headless run of `keys` in `data`: its standard output."""
    os.makedirs(shots, exist_ok=True)
    script = os.path.join(shots, "keys.txt")
    with open(script, "w", encoding="ascii") as f:
        f.write(keys)
    return subprocess.run([sorvan, "--headless", "--data-dir=" + data, "--keys=" + script,
                           "--shots=" + shots], capture_output=True, timeout=30).stdout.decode()


def changed_tutorial(sorvan, data):
    """A working directory filled by a first start, its tutorial then edited."""
    headless(sorvan, data, "", os.path.join(data, "..", "first"))
    with open(os.path.join(data, "help.hlp"), "ab") as f:
        f.write(b"my notes\r\n")


class XvfbNoticeTest(unittest.TestCase):
    def test_the_window_shows_the_notice_once_after_the_splash(self):
        skip_without(self, ("Xvfb", "xdotool", "import"))
        sorvan = os.path.abspath(setting("SORVAN"))
        work = os.path.join(os.path.abspath(setting("SORVAN_WORK")), "xvfb-notice")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)

        # The headless pictures of the same moments, in a folder of its own.
        ref = os.path.join(work, "ref")
        changed_tutorial(sorvan, os.path.join(ref, "data"))
        out = headless(sorvan, os.path.join(ref, "data"), "{shot splash} {shot notice} {shot list}",
                       ref)
        self.assertEqual(out.count(NOTICE), 1, out)
        shots = {name: read_png(os.path.join(ref, name + ".png"))
                 for name in ("splash", "notice", "list")}
        self.assertNotEqual(shots["notice"], shots["list"])

        data = os.path.join(work, "data")
        changed_tutorial(sorvan, data)
        xs = XServer()
        prog = None
        try:
            prog, wid = xs.start_sorvan(sorvan, data)

            def geometry():
                g = dict(line.split("=", 1) for line in
                         xs.xdotool("getwindowgeometry", "--shell", wid).split())
                return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

            def wait_for(name):
                deadline = time.time() + 10
                while True:
                    if prog.poll() is not None:
                        fail("sorvan ended (status %s) waiting for the %s screen" % (
                            prog.returncode, name))
                    ok, detail = window_shows(xs.grab(), geometry(), shots[name])
                    if ok:
                        return
                    if time.time() > deadline:
                        subprocess.run(["import", "-window", "root",
                                        os.path.join(work, "failed.png")], env=xs.env)
                        fail("the window never showed the %s screen: %s (see failed.png)" % (
                            name, detail))
                    time.sleep(0.1)

            wait_for("splash")
            xs.xdotool("windowfocus", "--sync", wid)
            xs.xdotool("key", "space")
            wait_for("notice")
            subprocess.run(["import", "-window", "root", os.path.join(work, "notice.png")],
                           env=xs.env)
            xs.xdotool("key", "space")
            wait_for("list")
            xs.close_sorvan(prog, wid)
            self.assertIn(NOTICE, prog.stdout.read().decode())
        finally:
            if prog:
                end(prog)
            xs.close()

        # Said once: the next start shows the list straight after the splash.
        again = os.path.join(work, "again")
        headless(sorvan, data, " {shot list}", again)
        self.assertEqual(read_png(os.path.join(again, "list.png")), shots["list"])


if __name__ == "__main__":
    run_tests()
