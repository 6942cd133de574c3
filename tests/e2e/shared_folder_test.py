#!/usr/bin/env python3
"""A class's shared folder: two Unix users of one group (made for the test
and removed after it) run the real program headless in one setgid folder
with umask 002. What one learner writes the other can use; a link another
user planted is never written through; a FIFO in a file's place stops
nothing; a lock held for good (a program stopped while saving) lets the
learner leave, headless and in the window (Xvfb); a ranking being replaced
is never read empty.

usage (as CTest runs it, as root, with SORVAN set): shared_folder_test.py
Exit status 77 (skipped) when not run as root.
"""

import fcntl
import grp
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import read_records, setting  # noqa: E402
from xvfb_support import SKIP, XServer, end, fail, skip_without  # noqa: E402

TAG = "svt%d" % os.getpid()
GROUP, USER_A, USER_B = TAG + "g", TAG + "a", TAG + "b"
# Past the splash, a new learner (the registry empty) or [new learner] in
# the list, the name, a free test of eight letters left with Esc, no second
# test, the exit (six heads to the right of the test menu's).
FREE_TEST = "{Right}{Right}{Enter}{Down}{Enter}ABCDEFGH{Esc}n"
# The same where the history refuses the run: a key for the screen's word on it.
FREE_TEST_UNKEPT = "{Right}{Right}{Enter}{Down}{Enter}ABCDEFGH{Esc} n"
TO_EXIT = "{Esc}{Right}{Right}{Right}{Right}{Enter}"
TO_RANKING = "{Right}{Right}{Right}{Enter}{Down}{Enter}"
# The ranking again from its reader (the pull-down stays at 龙虎榜), and the
# exit from there.
RANKING_AGAIN = "{Esc}{Esc}{Enter}{Enter}"
RANKING_EXIT = "{Esc}{Esc}{Right}{Right}{Right}{Enter}"


def login(name, listed):
    return ("x{Enter}" if listed else "x") + name + "{Enter}"


class SharedFolder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run(["groupadd", GROUP], check=True)
        for u in (USER_A, USER_B):
            subprocess.run(["useradd", "-M", "-N", "-g", GROUP, "-s", "/usr/sbin/nologin", u],
                           check=True)
        cls.gid = grp.getgrnam(GROUP).gr_gid
        cls.sorvan = os.path.abspath(setting("SORVAN"))
        cls.top = tempfile.mkdtemp(prefix="sorvan-shared-")
        os.chmod(cls.top, 0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)
        for u in (USER_A, USER_B):
            subprocess.run(["userdel", u], check=False)
        subprocess.run(["groupdel", GROUP], check=False)

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=self.top)
        os.chown(self.dir, 0, self.gid)
        os.chmod(self.dir, 0o2775)
        # A file of user A's, outside the folder, that links point at.
        self.victim = os.path.join(tempfile.mkdtemp(dir=self.top), "victim")
        os.chmod(os.path.dirname(self.victim), 0o755)
        with open(self.victim, "w") as f:
            f.write("A's own\n")
        os.chown(self.victim, pwd.getpwnam(USER_A).pw_uid, self.gid)
        os.chmod(self.victim, 0o644)

    def path(self, name):
        return os.path.join(self.dir, name)

    def command(self, user, args):
        uid = pwd.getpwnam(user).pw_uid
        return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % self.gid, "--clear-groups", "--",
                "sh", "-c", 'umask 002; exec "$@"', "sh", self.sorvan] + args

    def run_as(self, user, keys, timeout=20, args=None):
        """(status, stdout, stderr); status "hung" when it did not end."""
        argv = self.command(user, args or ["--headless", "--keys=-", "--data-dir=" + self.dir])
        p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env={"HOME": self.dir, "PATH": "/usr/bin:/bin"})
        try:
            out, err = p.communicate(keys.encode(), timeout=timeout)
            return p.returncode, out.decode(errors="replace"), err.decode(errors="replace")
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            return "hung", out.decode(errors="replace"), err.decode(errors="replace")

    def plant(self, name, target):
        os.symlink(target, self.path(name))
        os.lchown(self.path(name), pwd.getpwnam(USER_B).pw_uid, self.gid)

    def test_two_learners_share_registry_and_history(self):
        for user, name, listed in ((USER_A, "A01", False), (USER_B, "B02", True)):
            status, _, err = self.run_as(user, login(name, listed) + FREE_TEST + TO_EXIT)
            self.assertEqual((status, err), (0, ""), name)
        records = read_records(self.path("user.tst"))
        self.assertEqual([r[0] for r in records], ["A01", "B02"])
        self.assertTrue(all(r[5] > 0 for r in records), records)
        with open(self.path("history.jsonl"), "rb") as f:
            history = f.read()
        self.assertIn(b'"A01"', history)
        self.assertIn(b'"B02"', history)
        for name in ("user.tst", "history.jsonl", "help.hlp", "testtext.txt"):
            st = os.stat(self.path(name))
            self.assertEqual((stat.S_IMODE(st.st_mode), st.st_gid), (0o664, self.gid), name)

    def test_planted_links_are_not_written_through(self):
        cases = [
            ("lfb.tmp", login("A01", False) + TO_RANKING + RANKING_EXIT, None),
            ("history.jsonl", login("A01", False) + FREE_TEST_UNKEPT + TO_EXIT, "symbolic link"),
            (".help.hlp.part", "", None),
            ("report.html.tmp", None, None),
        ]
        for name, keys, said in cases:
            with self.subTest(name=name):
                self.setUp()
                self.plant(name, self.victim)
                out, err = "", ""
                if keys is None:
                    self.run_as(USER_A, "", args=["report", "--data-dir=" + self.dir])
                else:
                    status, out, err = self.run_as(USER_A, keys)
                with open(self.victim, "rb") as f:
                    self.assertEqual(f.read()[:40], b"A's own\n", "written through the link")
                if said:
                    self.assertIn(said, err)
                if name == "history.jsonl":  # and on the learner's screen, the run going on
                    self.assertIn("Warning: history.jsonl is a link, runs are not kept in it!", out)
                    self.assertEqual(status, 0, out + err)

    def test_a_linked_registry_is_named_on_the_screen(self):
        self.plant("user.tst", self.victim)
        status, out, _ = self.run_as(USER_A, login("A01", False))
        self.assertIn("user.tst is a link", out)
        with open(self.victim, "rb") as f:
            self.assertEqual(f.read()[:40], b"A's own\n", "written through the link")

    def test_fifos_in_a_files_place_stop_nothing(self):
        for name, keys, said in (
                ("user.tst", login("A01", False), "user.tst is not a file"),
                ("lfb.tmp", login("A01", False) + TO_RANKING + RANKING_EXIT, None),
                ("history.jsonl", login("A01", False) + FREE_TEST_UNKEPT + TO_EXIT,
                 "not a regular file")):
            with self.subTest(name=name):
                self.setUp()
                os.mkfifo(self.path(name))
                os.chmod(self.path(name), 0o666)
                status, out, err = self.run_as(USER_A, keys, timeout=10)
                self.assertNotEqual(status, "hung")
                if said:
                    self.assertIn(said, out + err)
                if name == "history.jsonl":
                    self.assertIn("Warning: history.jsonl is not a file, runs are not kept in it!", out)
                    self.assertEqual(status, 0, out + err)

    def hold_lock(self):
        """The registry locked for good, as by a program stopped while it
        saves: (file, release)."""
        with open(self.path("user.tst"), "wb"):
            pass
        os.chown(self.path("user.tst"), pwd.getpwnam(USER_B).pw_uid, self.gid)
        os.chmod(self.path("user.tst"), 0o664)
        f = open(self.path("user.tst"), "r+b")
        fcntl.lockf(f, fcntl.LOCK_EX)
        return f

    def test_a_lock_held_for_good_lets_the_learner_leave(self):
        f = self.hold_lock()
        try:
            start = time.monotonic()
            status, out, _ = self.run_as(USER_A, "x{Esc}", timeout=15)
            self.assertEqual(status, 0, out)
            self.assertIn("Another program is saving user.tst!", out)
            self.assertLess(time.monotonic() - start, 10)
        finally:
            f.close()

    def test_a_lock_held_for_good_leaves_the_windows_close_button_live(self):
        skip_without(self)
        f = self.hold_lock()
        xs = XServer()
        prog = None
        try:
            env = dict(xs.env, SDL_AUDIODRIVER="dummy")
            prog = subprocess.Popen([self.sorvan, "--data-dir=" + self.dir], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            wid = xs.xdotool("search", "--sync", "--name", "^Sorvan$").split()[0]
            xs.xdotool("windowfocus", "--sync", wid)
            time.sleep(0.5)
            xs.xdotool("key", "space")
            time.sleep(4)  # past the lock's wait: the learner is asked
            xs.close_window(int(wid))
            try:
                status = prog.wait(10)
            except subprocess.TimeoutExpired:
                fail("the window did not close while another program held the registry")
            self.assertEqual(status, 0, prog.stderr.read().decode(errors="replace")[-2000:])
        finally:
            if prog:
                end(prog)
            xs.close()
            f.close()

    def test_a_ranking_being_replaced_is_never_read_empty(self):
        self.run_as(USER_A, login("A01", False) + TO_EXIT)
        bad, reads, stop = [], [0], threading.Event()

        def watch():
            while not stop.is_set():
                try:
                    with open(self.path("lfb.tmp"), "rb") as r:
                        data = r.read()
                except FileNotFoundError:
                    continue
                reads[0] += 1
                if not data.endswith(b"^"):
                    bad.append(len(data))

        t = threading.Thread(target=watch)
        t.start()
        keys = "x{Down}{Enter}" + TO_RANKING + RANKING_AGAIN * 60 + RANKING_EXIT
        status, _, _ = self.run_as(USER_B, keys, timeout=60)
        self.assertEqual(status, 0)
        stop.set()
        t.join()
        self.assertGreater(reads[0], 0)
        self.assertEqual(bad, [], "%d of %d reads of lfb.tmp were not a whole table" % (len(bad), reads[0]))


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: the shared-folder tests make two users and a group, and need root")
        sys.exit(SKIP)
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
