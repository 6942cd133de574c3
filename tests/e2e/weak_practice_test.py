#!/usr/bin/env python3
"""`sorvan --weak`, headless: single-character practice brings back the weak
characters of a prepared history, and without a history (or the option) its
page is the one of a plain run.

usage (as CTest runs it, with SORVAN and SORVAN_WORK set): weak_practice_test.py
"""

import json
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import MenuBar, Program, setting  # noqa: E402

NAME = "LI明"
SAMPLE_ROW_VGA = 167
WEAK = "边你好学国语"     # missed in single-character practice and the article test
OTHERS = "龙虎"           # another learner's


def record(name):
    """One record of user.tst: the name padded to 20 bytes, NUL, five zeros."""
    raw = name.encode("gb2312")
    return raw + b" " * (20 - len(raw)) + b"\0" + b"\0" * 10


def run_line(learner, kind, errors, hints=None):
    raw = learner.encode("gb2312")
    return json.dumps({"v": 1, "time": "2026-12-24T09:00:00", "learner": learner,
                       "learner_gb": raw.hex(), "kind": kind, "seconds": 60, "count": 10,
                       "speed": 10, "errors": errors, "hints": hints or {}},
                      ensure_ascii=False)


class WeakPracticeTest(unittest.TestCase):
    def setUp(self):
        self.sorvan = setting("SORVAN")
        self.work = os.path.join(setting("SORVAN_WORK"), "weak")
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def first_page(self, name, extra, history=None):
        """The sample line of the first single-character page, as LI明 sees it."""
        data = os.path.join(self.work, name)
        os.makedirs(data)
        with open(os.path.join(data, "user.tst"), "wb") as f:
            f.write(record("王芳") + record(NAME))
        if history is not None:
            with open(os.path.join(data, "history.jsonl"), "w", encoding="utf-8") as f:
                f.write("".join(line + "\n" for line in history))
        p = Program(self.sorvan, "vga", data, extra=extra)
        try:
            p.type(" {Down}{Down}{Enter}")  # past the splash, LI明 from the list
            p.type(MenuBar().keys_for(9))
            s = p.screen()
            self.assertTrue(s.has("单字练习："), str(s))
            return s.rows().get(SAMPLE_ROW_VGA, "").strip()
        finally:
            p.kill()

    def test_weak_characters_of_the_history_come_on_the_first_page(self):
        history = [
            run_line(NAME, "characters", {c: 1 for c in WEAK[:4]}, {WEAK[4]: 2}),
            run_line("王芳", "characters", {c: 5 for c in OTHERS}),
            run_line(NAME, "roots", {"口": 9}),
            run_line(NAME, "article", {WEAK[5]: 1, "A": 3}),
        ]
        page = self.first_page("weak", ["--weak"], history)
        self.assertEqual(len(page), 35, page)
        for ch in WEAK:
            self.assertIn(ch, page, "weak %s not on the first page %s" % (ch, page))

    def test_without_history_or_option_the_page_is_a_plain_runs(self):
        plain = self.first_page("plain", [])
        self.assertEqual(len(plain), 35, plain)
        self.assertEqual(self.first_page("no-history", ["--weak"]), plain)
        self.assertEqual(self.first_page("no-option", [], [run_line(NAME, "characters", {"边": 3})]),
                         plain)


if __name__ == "__main__":
    unittest.main()
