#!/usr/bin/env python3
"""The driver's own promises: a program that hangs is killed at the read's
deadline, and a dump is read whole however the output arrives."""

import os
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import Program  # noqa: E402


class ProgramTest(unittest.TestCase):
    def fake(self, body):
        """A stand-in for the program: a shell script of `body`."""
        path = os.path.join(self.dir.name, "fake")
        with open(path, "w", encoding="ascii") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, stat.S_IRWXU)
        return path

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def test_given_a_hung_program_when_reading_a_dump_then_it_is_killed_at_the_deadline(self):
        p = Program(self.fake("sleep 600"), "vga", self.dir.name)
        start = time.monotonic()
        with self.assertRaises(AssertionError):
            p.screen(timeout=1)
        self.assertLess(time.monotonic() - start, 10)
        self.assertIsNotNone(p.proc.poll(), "the hung program is still running")

    def test_given_a_program_that_stops_mid_dump_when_reading_then_it_is_killed(self):
        p = Program(self.fake("printf -- '--- screen 640 480 9 ---\\n8 2 A'; sleep 600"), "vga",
                    self.dir.name)
        with self.assertRaises(AssertionError):
            p.screen(timeout=1)
        self.assertIsNotNone(p.proc.poll())

    def test_given_output_in_pieces_when_reading_then_the_dump_and_console_come_whole(self):
        p = Program(self.fake("printf 'Hello\\n--- screen 640 480 9 ---\\n8 2 '; sleep 0.2; "
                              "printf 'AB\\n30 10 C D\\n--- end ---\\n'; cat > /dev/null"),
                    "vga", self.dir.name)
        s = p.screen(timeout=10)
        self.assertEqual(s.runs, [(8, 2, "AB"), (30, 10, "C D")])
        self.assertEqual(s.profile, 9)
        self.assertEqual(p.console, ["Hello"])
        self.assertEqual(p.finish(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
