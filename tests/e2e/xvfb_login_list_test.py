#!/usr/bin/env python3
"""The log-in list of a large registry in a real X window (Xvfb), moved through
with the desktop's own PgUp, PgDn, Home and End (X key events through xdotool):
after each key the window shows, pixel for pixel, the headless program's
screen after the same keys of a key script, and Enter logs in the learner
reached.

usage (as CTest runs it, with SORVAN and SORVAN_WORK set): xvfb_login_list_test.py
Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
"""

import os
import shutil
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import setting  # noqa: E402
from xvfb_smoke_test import window_shows  # noqa: E402
from xvfb_support import XServer, end, fail, read_png, run_tests, skip_without  # noqa: E402

LEARNERS = 300
# (X key names, the same keys in a key script)
STEPS = [
    (["space"], " "),
    (["End"], "{End}"),
    (["Prior"], "{PgUp}"),
    (["Home"], "{Home}"),
    (["Next", "Next"], "{PgDn}{PgDn}"),
    (["KP_End"], "{End}"),  # the keypad's End, Num Lock off
    (["Prior", "Return"], "{PgUp}{Enter}"),
]


def write_registry(folder):
    os.makedirs(folder, exist_ok=True)
    rec = struct.Struct("<20sx5h")
    with open(os.path.join(folder, "user.tst"), "wb") as f:
        for k in range(LEARNERS):
            f.write(rec.pack(b"P%03d" % k + b" " * 16, k, 0, 0, k % 7, 0))


class XvfbLoginListTest(unittest.TestCase):
    def test_page_keys_of_the_desktop_move_the_list_as_the_key_script_does(self):
        skip_without(self, ("Xvfb", "xdotool", "import"))
        sorvan = os.path.abspath(setting("SORVAN"))
        work = os.path.join(os.path.abspath(setting("SORVAN_WORK")), "xvfb-login-list")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)

        # The headless screens after each step: the reference pictures.
        ref = os.path.join(work, "headless")
        write_registry(os.path.join(ref, "data"))
        script = "".join(keys + "{shot step%d}" % i for i, (_, keys) in enumerate(STEPS))
        with open(os.path.join(work, "keys.txt"), "w", encoding="ascii") as f:
            f.write(script)
        subprocess.run([sorvan, "--headless", "--data-dir=" + os.path.join(ref, "data"),
                        "--keys=" + os.path.join(work, "keys.txt"), "--shots=" + ref],
                       capture_output=True, timeout=30)
        shots = [read_png(os.path.join(ref, "step%d.png" % i)) for i in range(len(STEPS))]
        self.assertNotEqual(shots[1], shots[0], "End did not move the list")

        data = os.path.join(work, "data")
        write_registry(data)
        xs = XServer("1600x1200x24")
        prog = None
        try:
            prog, wid = xs.start_sorvan(sorvan, data)
            g = dict(line.split("=", 1) for line in xs.xdotool("getwindowgeometry", "--shell", wid).split())
            geometry = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
            time.sleep(0.5)
            xs.xdotool("windowfocus", "--sync", wid)
            for i, (x_keys, keys) in enumerate(STEPS):
                for k in x_keys:
                    xs.xdotool("key", k)
                deadline = time.time() + 10
                while True:
                    if prog.poll() is not None:
                        fail("sorvan ended (status %s) after %s" % (prog.returncode, keys))
                    ok, detail = window_shows(xs.grab(), geometry, shots[i])
                    if ok:
                        break
                    if time.time() > deadline:
                        subprocess.run(["import", "-window", "root", os.path.join(work, "failed.png")],
                                       env=xs.env)
                        fail("after %s the window does not show the headless screen: %s "
                             "(see failed.png)" % (" ".join(x_keys), detail))
                    time.sleep(0.1)
            subprocess.run(["import", "-window", "root", os.path.join(work, "logged-in.png")], env=xs.env)
            # Reached through the keys, the learner's name stands in the title.
            title = xs.xdotool("getwindowname", wid).strip()
            if "P287" not in title:
                fail("the window's title %r does not name the learner reached, P287" % title)
            xs.close_sorvan(prog, wid)
        finally:
            if prog:
                end(prog)
            xs.close()


if __name__ == "__main__":
    run_tests()
