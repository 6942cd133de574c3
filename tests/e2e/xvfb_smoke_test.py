#!/usr/bin/env python3
"""The real program in a real X window (Xvfb), typed at with real X key events.

Starts an X server of its own, runs `sorvan` in it, passes the splash screen
and registers a learner with xdotool, checks that what the window shows is,
pixel for pixel, the headless program's screen of the same moment scaled by a
whole number, also after the window is resized. Then types a free test with
real pauses between the keys: the window's clock is the host's, so the result
window shows a speed above 0 (the headless screen of that speed). Closes the
window as a desktop does (WM_DELETE_WINDOW) and checks the learner's record
was kept, the free test's speed with it.

usage (as CTest runs it, with SORVAN, SORVAN_TABLE_TOOL, SORVAN_DATA and
SORVAN_WORK set): xvfb_smoke_test.py
Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import Table, read_bytes, read_records, setting  # noqa: E402
from xvfb_support import XServer, end, fail, read_png, run_tests, skip_without  # noqa: E402

SCREEN_W, SCREEN_H = 1600, 1200
FREE_TEST_TEXT = "中国人"
# From the main screen: 测试 / 自由测试.
TO_FREE_TEST = ["Right", "Right", "Return", "Down", "Return"]
TO_FREE_TEST_SCRIPT = "{Right}{Right}{Enter}{Down}{Enter}"








def window_shows(grab, geometry, shot):
    """True when the window area of the X screen shows `shot` centred at a
    whole scale with black around it; returns (ok, scale or reason)."""
    sw, sh, pixels = grab
    wx, wy, ww, wh = geometry
    w, h, rows = shot
    scale = min(ww // w, wh // h)
    if scale < 1:
        return False, "window %dx%d smaller than the screen" % (ww, wh)
    x0, y0 = (ww - w * scale) // 2, (wh - h * scale) // 2
    black = b"\0\0\0"
    for y in range(wh):
        at = ((wy + y) * sw + wx) * 3
        got = pixels[at:at + ww * 3]
        iy = (y - y0) // scale
        if y < y0 or iy >= h:
            want = black * ww
        else:
            row = rows[iy]
            scaled = b"".join(row[i:i + 3] * scale for i in range(0, len(row), 3))
            want = black * x0 + scaled + black * (ww - x0 - w * scale)
        if got != want:
            col = next(i for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]) // 3
            return False, "window pixel (%d,%d) is %s, want %s (scale %d)" % (
                col, y, got[col * 3:col * 3 + 3].hex(), want[col * 3:col * 3 + 3].hex(), scale)
    return True, scale


class XvfbSmokeTest(unittest.TestCase):
    def test_window_shows_the_screens_crisp_and_closing_it_keeps_the_record(self):
        skip_without(self, ("Xvfb", "xdotool", "import"), "; the real-window smoke test needs them")
        sorvan = os.path.abspath(setting("SORVAN"))
        table = Table(setting("SORVAN_TABLE_TOOL"), os.path.join(setting("SORVAN_DATA"), "ssorvan.dat"))
        work = os.path.join(os.path.abspath(setting("SORVAN_WORK")), "xvfb")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        run_smoke(sorvan, table, work)


def free_test_results(sorvan, work, keys, seconds):
    """The headless result windows of the free test typed as `keys` over each
    of `seconds` whole seconds: {speed: picture}."""
    out = {}
    for s in seconds:
        ref = os.path.join(work, "free-%d" % s)
        script = os.path.join(ref, "keys.txt")
        os.makedirs(ref)
        with open(script, "w", encoding="ascii") as f:
            f.write(" AB{Enter}" + TO_FREE_TEST_SCRIPT + keys + "{wait %d}{Esc}{shot result}" % (s * 1000))
        subprocess.run([sorvan, "--headless", "--key-ms=0", "--data-dir=" + os.path.join(ref, "data"),
                        "--keys=" + script, "--shots=" + ref], capture_output=True, timeout=30)
        count = 2 * len(FREE_TEST_TEXT)  # bytes typed, as the test counts them
        out[count * 30 // s] = read_png(os.path.join(ref, "result.png"))
    return out


def run_smoke(sorvan, table, work):
    # The same moments, headless: the reference pictures.
    ref = os.path.join(work, "headless")
    with open(os.path.join(work, "keys.txt"), "w", encoding="ascii") as f:
        f.write("{shot splash} AB{Enter}{shot main}")
    subprocess.run([sorvan, "--headless", "--data-dir=" + os.path.join(ref, "data"),
                    "--keys=" + os.path.join(work, "keys.txt"), "--shots=" + ref],
                   capture_output=True, timeout=30)
    splash = read_png(os.path.join(ref, "splash.png"))
    main_screen = read_png(os.path.join(ref, "main.png"))

    xs = XServer("%dx%dx24" % (SCREEN_W, SCREEN_H))
    data = os.path.join(work, "data")
    prog = None
    try:
        prog, wid = xs.start_sorvan(sorvan, data)
        title = xs.xdotool("getwindowname", wid).strip()
        if title != "Sorvan":
            fail("window title %r does not name the program" % title)

        def geometry():
            g = dict(line.split("=", 1) for line in
                     xs.xdotool("getwindowgeometry", "--shell", wid).split())
            return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

        def wait_for(shot, what, scale=None):
            deadline = time.time() + 10
            while True:
                if prog.poll() is not None:
                    fail("sorvan ended (status %s) waiting for %s: %s" % (
                        prog.returncode, what, prog.stderr.read().decode(errors="replace")))
                ok, detail = window_shows(xs.grab(), geometry(), shot)
                if ok and (scale is None or detail == scale):
                    return detail
                if time.time() > deadline:
                    subprocess.run(["import", "-window", "root",
                                    os.path.join(work, "failed.png")], env=xs.env)
                    fail("the window never showed %s: %s (see failed.png)" % (what, detail))
                time.sleep(0.1)

        # A window of its own is as large as fits the screen at a whole scale.
        scale = wait_for(splash, "the splash screen")
        if scale != 2:
            fail("a 640x480 screen on a %dx%d display shown at scale %d, want 2" % (
                SCREEN_W, SCREEN_H, scale))
        xs.xdotool("windowfocus", "--sync", wid)
        xs.xdotool("key", "space")
        xs.xdotool("type", "--delay", "30", "AB")
        xs.xdotool("key", "Return")
        wait_for(main_screen, "the main screen after registering AB", 2)
        subprocess.run(["import", "-window", "root", os.path.join(work, "shot.png")], env=xs.env)

        # Made smaller, the picture drops to the next whole scale, still crisp.
        xs.xdotool("windowsize", wid, "900", "700")
        wait_for(main_screen, "the main screen in a 900x700 window", 1)
        subprocess.run(["import", "-window", "root", os.path.join(work, "small.png")], env=xs.env)

        # A free test typed with real pauses: its speed comes from the host's
        # clock. The test counts whole seconds of the time of day, so the
        # result is the headless one of a second or so around the time taken.
        keys = "".join(table.keys_for(c) for c in FREE_TEST_TEXT)
        for k in TO_FREE_TEST:
            xs.xdotool("key", k)
        started = time.monotonic()
        for c in FREE_TEST_TEXT:
            xs.xdotool("type", "--delay", "150", table.keys_for(c))
            time.sleep(0.4)
        time.sleep(1.0)
        xs.xdotool("key", "Escape")
        taken = time.monotonic() - started
        results = free_test_results(sorvan, work, keys,
                                    range(max(1, int(taken) - 1), int(taken) + 3))
        deadline = time.time() + 10
        while True:
            grab = xs.grab()
            shown = [v for v, pic in results.items() if window_shows(grab, geometry(), pic)[0]]
            if shown:
                speed = shown[0]
                break
            if time.time() > deadline:
                subprocess.run(["import", "-window", "root", os.path.join(work, "failed.png")],
                               env=xs.env)
                fail("after a free test of %.1f s the window shows no result of speed %s "
                     "(see failed.png)" % (taken, sorted(results)))
            time.sleep(0.1)
        if speed <= 0:
            fail("the free test's result window shows a speed of %d" % speed)

        xs.close_sorvan(prog, wid)
    finally:
        if prog:
            end(prog)
        xs.close()

    reg = read_bytes(os.path.join(data, "user.tst"))
    if len(reg) != 31 or reg[:20].rstrip(b" \0") != b"AB":
        fail("user.tst holds %r, want one record for AB" % reg)
    free_speed = read_records(os.path.join(data, "user.tst"))[0][5]
    if free_speed != speed:
        fail("user.tst keeps a free test speed of %d, the window showed %d" % (free_speed, speed))
    print("ok: splash, registration and main screen shown crisp at scales 2 and 1; a free test "
          "over %.1f s at %d characters a minute; closed with status 0; record kept "
          "(screenshots in %s)" % (taken, speed, work))


if __name__ == "__main__":
    run_tests()
