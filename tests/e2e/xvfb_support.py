#!/usr/bin/env python3
"""What the tests and benchmarks in a real X window share: an X server of
their own (Xvfb), xdotool and screen grabs in it, the program started in a
window of it, and the PNG shots of the headless program to compare with."""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import read_bytes  # noqa: E402


SKIP = 77  # the exit status CTest takes for a skipped test


def run_tests():
    """Runs the file's tests; exits SKIP when every one was skipped (a tool
    is missing), else 0 or 1."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    result = unittest.main(exit=False).result
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP)
    sys.exit(0 if result.wasSuccessful() else 1)


def fail(why):
    raise AssertionError(why)


# The desktop tools the window tests run, and their Debian packages.
TOOL_PACKAGES = {"Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick"}


def skip_without(case, tools=("Xvfb", "xdotool"), why=""):
    """Skips the test case when a tool is not installed, naming its package."""
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        case.skipTest("%s not installed (Debian: %s)%s" % (
            ", ".join(missing), " ".join(TOOL_PACKAGES[t] for t in tools), why))


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit PNG, palette or RGB."""
    data = read_bytes(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 3) and not interlace, (depth, ctype)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if ctype == 2 else 1
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if ctype == 2 else b"".join(palette[v] for v in line))
    return w, h, rows


def start_xvfb(screen, black_root=False, new_session=False):
    """An Xvfb of its own with one screen of `screen` ("WxHxD"): (process,
    display). It names its display on a pipe, so no number is guessed. A
    failed start raises RuntimeError with what Xvfb said."""
    r, w = os.pipe()
    argv = ["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"]
    if black_root:
        argv.insert(-2, "-br")
    proc = subprocess.Popen(argv, pass_fds=(w,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=new_session)
    os.close(w)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([r], [], [], left)[0]:
            break
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start: " + proc.stderr.read().decode(errors="replace"))
    return proc, ":" + number.decode().strip()


def stop(proc):
    """Ends a process started here: terminate, kill after 5 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class XServer:
    def __init__(self, screen="1600x1200x24"):
        try:
            self.proc, self.display = start_xvfb(screen)
        except RuntimeError as e:
            fail(str(e))
        self.env = dict(os.environ, DISPLAY=self.display)

    def close(self):
        stop(self.proc)
        self.proc.stderr.close()

    def xdotool(self, *args):
        out = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                             text=True, timeout=15)
        if out.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout

    def grab(self):
        """The whole X screen as (width, height, RGB bytes)."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env, capture_output=True, timeout=15).stdout
        parts = ppm.split(maxsplit=4)
        if len(parts) < 5 or parts[0] != b"P6":
            fail("import gave no picture")
        return int(parts[1]), int(parts[2]), parts[4]

    def close_window(self, wid):
        """What a desktop does on the window's close button: WM_DELETE_WINDOW."""
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class XEvent(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = x.XOpenDisplay(self.display.encode())
        if not dpy:
            fail("cannot open " + self.display)
        ev = XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = wid
        ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev))
        x.XFlush(dpy)
        x.XCloseDisplay(dpy)

    def start_sorvan(self, sorvan, data):
        """The program in a window of this server, the speaker silent: (process,
        window id), once the window is mapped."""
        env = dict(self.env, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        prog = subprocess.Popen([sorvan, "--data-dir=" + data], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return prog, self.xdotool("search", "--sync", "--name", "^Sorvan$").split()[0]

    def close_sorvan(self, prog, wid):
        """Closes the program's window as a desktop does; it must end, status 0."""
        self.close_window(int(wid))
        try:
            status = prog.wait(10)
        except subprocess.TimeoutExpired:
            fail("sorvan did not end when its window was closed")
        if status != 0:
            fail("closing the window ended sorvan with status %d: %s" % (
                status, prog.stderr.read().decode(errors="replace")))


def end(prog):
    """Kills the program if it still runs and closes its pipes."""
    if prog.poll() is None:
        prog.kill()
        prog.wait()
    prog.stdout.close()
    prog.stderr.close()

