#!/usr/bin/env python3
"""Our Rime schema on a real desktop: fcitx5 with fcitx5-rime on an X server
of its own, in a private HOME and D-Bus session, a GTK text field typed at
with xdotool by the codes of a sentence, and the field's text read back.
Skipped (status 77) where fcitx5, fcitx5-rime, the GTK bindings or the X
tools are not installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xvfb_support import SKIP, XServer, fail, run_tests, stop  # noqa: E402

RIME_DATA = os.environ.get("SORVAN_RIME_DATA", "")
SHOT = os.environ.get("SORVAN_RIME_SHOT", "")
SENTENCE = "我们用这个代码在桌面上打字"
# The GTK bindings are Debian's (python3-gi), for Debian's Python.
GTK_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# The text field: writes its text to a file at every change.
FIELD = r'''
import os, sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
out = sys.argv[1]
def changed(entry):
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(entry.get_text())
    os.replace(out + ".tmp", out)
win = Gtk.Window(title="sorvan-field")
entry = Gtk.Entry()
entry.connect("changed", changed)
win.add(entry)
win.set_default_size(480, 40)
win.move(40, 40)
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()
'''

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=rime

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=rime
Layout=

[GroupOrder]
0=Default
"""


def missing_tools():
    tools = ["fcitx5", "dbus-run-session", "dbus-send", "Xvfb", "xdotool", "import"]
    gone = [t for t in tools if shutil.which(t) is None]
    if subprocess.run([GTK_PYTHON, "-c", "import gi; gi.require_version('Gtk', '3.0'); "
                       "from gi.repository import Gtk"], capture_output=True).returncode != 0:
        gone.append("python3-gi with gir1.2-gtk-3.0")
    if not any(os.path.exists(os.path.join(d, "fcitx5", "rime.so")) for d in
               ["/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"]):
        gone.append("fcitx5-rime")
    return gone


def dictionary(path):
    """code -> candidates in order, from the generated sorvan.dict.yaml."""
    codes = {}
    with open(path, encoding="utf-8") as f:
        body = f.read().split("\n...\n", 1)[1]
    for line in body.splitlines():
        text, code = line.split("\t")
        codes.setdefault(code, []).append(text)
    return codes


def cheapest_keys(codes, text):
    """The fewest keys that type `text` in Rime: a code and Space or a digit on
    its first page, or a four-key code alone when it has one candidate."""
    script = ""
    for ch in text:
        best = None
        for code, cands in codes.items():
            for i, c in enumerate(cands[:10]):
                if c != ch:
                    continue
                keys = code if len(code) == 4 and len(cands) == 1 else \
                    code + (" " if i == 0 else str((i + 1) % 10))
                if best is None or len(keys) < len(best):
                    best = keys
        if best is None:
            fail(ch + " has no code on a first page")
        script += best
    return script


def has_owner(env, name):
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:" + name], env=env, capture_output=True, text=True, timeout=10)
    return "boolean true" in out.stdout


def wait_for(what, check, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.2)
    fail("timed out waiting for " + what)


class Fcitx5Test(unittest.TestCase):
    def setUp(self):
        gone = missing_tools()
        if gone:
            self.skipTest("not installed: " + ", ".join(gone))
        if not os.path.exists(os.path.join(RIME_DATA, "sorvan.schema.yaml")):
            fail("no built schema in " + RIME_DATA)
        self.home = tempfile.mkdtemp(prefix="sorvan-fcitx5-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.rime_dir = os.path.join(self.home, ".local", "share", "fcitx5", "rime")
        shutil.copytree(RIME_DATA, self.rime_dir)
        # A patch of the shared default.yaml, not a copy of it: the schema list alone.
        with open(os.path.join(self.rime_dir, "default.custom.yaml"), "w") as f:
            f.write("patch:\n  schema_list:\n    - schema: sorvan\n")
        conf = os.path.join(self.home, ".config", "fcitx5")
        os.makedirs(conf)
        with open(os.path.join(conf, "profile"), "w") as f:
            f.write(PROFILE)
        with open(os.path.join(conf, "config"), "w") as f:
            f.write("[Behavior]\nActiveByDefault=True\nShowFirstInputMethodInformation=False\n")
        runtime = os.path.join(self.home, "run")
        os.mkdir(runtime, 0o700)
        self.x = XServer("1024x768x24")
        self.addCleanup(self.x.close)
        self.env = dict(self.x.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=runtime,
                        GSETTINGS_BACKEND="keyfile", GTK_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx",
                        NO_AT_BRIDGE="1", LANG="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)

    def start(self, argv, log):
        with open(os.path.join(self.home, log), "w") as out:
            proc = subprocess.Popen(argv, env=self.env, stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(stop, proc)
        return proc

    def log(self, name):
        with open(os.path.join(self.home, name), errors="replace") as f:
            return f.read()[-2000:]

    def test_a_sentence_typed_by_its_codes(self):
        fcitx = self.start(["fcitx5", "--verbose=default=2"], "fcitx5.log")
        wait_for("fcitx5 on the session bus", lambda: has_owner(self.env, "org.fcitx.Fcitx5"), 20)
        # fcitx5-rime deploys in the background at start.
        built = os.path.join(self.rime_dir, "build")
        wait_for("the schema deployed", lambda: os.path.exists(
            os.path.join(built, "sorvan.table.bin")) and os.path.exists(
            os.path.join(built, "sorvan.schema.yaml")), 60)
        time.sleep(1)
        text_file = os.path.join(self.home, "field.txt")
        self.start([GTK_PYTHON, "-c", FIELD, text_file], "field.log")
        wid = self.x.xdotool("search", "--sync", "--name", "^sorvan-field$").split()[0]
        self.x.xdotool("windowfocus", "--sync", wid)
        time.sleep(1)
        codes = dictionary(os.path.join(RIME_DATA, "sorvan.dict.yaml"))
        # The candidate window on a code of many candidates, then cleared.
        many = max((c for c in codes if len(c) == 1), key=lambda c: len(codes[c]))
        self.x.xdotool("type", "--delay", "80", many)
        time.sleep(1.5)
        if SHOT:
            subprocess.run(["import", "-window", "root", SHOT], env=self.env, timeout=15)
        self.x.xdotool("key", "Escape")
        script = cheapest_keys(codes, SENTENCE)
        self.x.xdotool("type", "--delay", "80", script)

        def read():
            try:
                with open(text_file, encoding="utf-8") as f:
                    return f.read()
            except FileNotFoundError:
                return ""
        try:
            wait_for("the sentence in the field", lambda: read() == SENTENCE, 20)
        except AssertionError:
            fail("typed %r: the field holds %r (fcitx5 %s)\n%s" % (
                script, read(), "running" if fcitx.poll() is None else "ended",
                self.log("fcitx5.log")))


if __name__ == "__main__":
    # A D-Bus session of our own, so no fcitx5 of the desktop answers.
    if os.environ.get("SORVAN_FCITX5_SESSION") != "1" and shutil.which("dbus-run-session"):
        env = dict(os.environ, SORVAN_FCITX5_SESSION="1")
        sys.exit(subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv,
                                env=env).returncode)
    run_tests()
