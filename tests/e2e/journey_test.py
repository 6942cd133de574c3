#!/usr/bin/env python3
"""A learner's whole journey through the program on each adapter, headless.

Splash, registration of a new learner, every menu command, exit; then a second
start as the same learner, whose records were kept. Everything is checked on
what the screen shows and on what lands in user.tst, lfb.tmp and the history
(history.jsonl: a line per run, with what the result window showed).

usage (as CTest runs it, with SORVAN, SORVAN_TABLE_TOOL, SORVAN_DATA and
SORVAN_WORK set): journey_test.py [JourneyTest.test_cga ...]
"""

import json
import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvan_driver import (MenuBar, Program, Table, columns_of, read_bytes,  # noqa: E402
                           read_records, setting)

# Layout the journey reads by profile (CGA, EGA, Hercules, VGA): the pixel row
# of a practice page's sample line and of the article test's first text line,
# and the test window's width and lines.
SAMPLE_ROW = [72, 166, 164, 167]
TEST_FIRST_ROW = [54, 58, 56, 59]
TEST_WIN_WIDE = [76, 76, 86, 76]
KEY_MS = 500

NAME_ASCII = "LI"
NAME_CHINESE = "明"
SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def key_count(script):
    """Keys a key script types."""
    return len(re.findall(r"\{\{|\{[^}]*\}|.", script))


def tone_count(path):
    """Tones in a tone log, bells not counted."""
    text = read_bytes(path).decode("ascii")
    return sum(1 for line in text.splitlines() if line.strip() and line.strip() != "BEL")


class JourneyTest(unittest.TestCase):
    """One journey per adapter, each in a work directory of its own."""

    def test_cga(self):
        self.journey("cga")

    def test_ega(self):
        self.journey("ega")

    def test_hercules(self):
        self.journey("hercules")

    def test_vga(self):
        self.journey("vga")

    def journey(self, adapter):
        self.adapter = adapter
        self.sorvan = setting("SORVAN")
        self.data = setting("SORVAN_DATA")
        self.work = os.path.join(setting("SORVAN_WORK"), adapter)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.data_dir = os.path.join(self.work, "learner")
        sources = os.path.join(SOURCE_ROOT, "data", "table")
        self.table = Table(setting("SORVAN_TABLE_TOOL"), os.path.join(self.data, "ssorvan.dat"),
                           [os.path.join(sources, f) for f in sorted(os.listdir(sources))
                            if f.endswith(".tsv")])
        self.tone_log = os.path.join(self.work, "tones.log")
        self.shots = os.path.join(self.work, "shots")
        self.profile = None
        self.menu = MenuBar()
        self.speeds = {}
        self.roots = self.root_keys()
        self.p = None
        try:
            self.splash_and_register()
            self.tutorial()
            self.drills()
            self.comprehensive_test()
            self.free_test()
            self.show_record(self.expected_record())
            self.options()
            self.ranking()
            self.reregister_as_self()
            self.resets_and_exit()
            self.second_start()
        finally:
            if self.p:
                self.p.kill()
        print("journey on %s: passed; records %s" % (adapter, self.speeds))

    def root_keys(self):
        roots = {}
        for key in "bcdefghijklmnopqrstuvwxyz":
            for root in self.table.candidates(key):
                roots.setdefault(root, key)
        return roots

    # ------------------------------------------------------------ helpers
    def start(self):
        if self.p:
            self.p.kill()
        self.p = Program(self.sorvan, self.adapter, self.data_dir, tone_log=self.tone_log,
                         shots=self.shots, key_ms=KEY_MS)
        s = self.p.screen()
        self.profile = s.profile
        return s

    def expect(self, screen, text, what):
        self.assertTrue(screen.has(text), "%s: %r not on the screen\n%s" % (what, text, screen))

    def command(self, cid):
        self.p.type(self.menu.keys_for(cid))
        return self.p.screen()

    def sample_text(self, screen):
        line = screen.rows().get(SAMPLE_ROW[self.profile], "")
        return line[5:] if columns_of(line[:5]) == 5 else line.lstrip()

    def chinese_keys(self, text):
        return "".join(self.table.keys_for(c) for c in text)

    def registry(self):
        return read_records(os.path.join(self.data_dir, "user.tst"))

    def history(self):
        path = os.path.join(self.data_dir, "history.jsonl")
        return [json.loads(line) for line in read_bytes(path).decode("utf-8").splitlines()]

    def expect_run(self, kind, count, speed, errors=None):
        """The history's last line: the run just ended, as its window showed it."""
        line = self.history()[-1]
        want = {"v": 1, "learner": NAME_ASCII + NAME_CHINESE, "learner_gb": "4c49c3f7",
                "kind": kind, "count": count, "speed": speed, "errors": errors or {},
                "hints": {}}
        self.assertEqual({k: line.get(k) for k in want}, want, line)
        self.assertRegex(line["time"], r"^2026-12-25T\d\d:\d\d:\d\d$")
        # The run's best is in user.tst as soon as the run ends, as in the history.
        record = dict(zip(("roots", "characters", "words", "article", "free"),
                          ("zylx", "dzlx", "czlx", "zhcs", "zycs")))[kind]
        field = ("zylx", "dzlx", "czlx", "zhcs", "zycs").index(record)
        self.assertEqual(self.registry()[0][1 + field], self.speeds[record], kind)
        return line

    def figure(self, pattern, screen):
        m = re.search(pattern, screen.text())
        self.assertTrue(m, "%r not on the screen\n%s" % (pattern, screen))
        return m.group(1)

    # ------------------------------------------------------------ steps
    def splash_and_register(self):
        s = self.start()
        self.expect(s, "Sorvan 学 园", "splash")
        self.expect(s, "按任意键继续......", "splash")
        self.p.type("{shot splash} ")
        s = self.p.screen()
        self.expect(s, "新用户的姓名", "empty registry asks for a new name")
        self.expect(s, "请输入您的姓名:", "name window")
        self.p.type(NAME_ASCII + self.chinese_keys(NAME_CHINESE) + "{Enter}")
        s = self.p.screen()
        for head in ("教程", "练习", "测试", "用户管理", "选项", "帮助", "退出", "【Orlo】"):
            self.expect(s, head, "main screen")
        self.p.type("{shot main}")
        self.assertEqual(self.registry(), [(NAME_ASCII + NAME_CHINESE, 0, 0, 0, 0, 0)])

    def tutorial(self):
        sections = [(1, "简介"), (2, "基本概念"), (3, "字元布局"), (4, "拆字规则"), (5, "单字取码"),
                    (6, "词组取码"), (7, "拆字示例"), (20, "使用说明"), (21, "版本信息")]
        for cid, title in sections:
            s = self.command(cid)
            self.expect(s, title + "：↑,↓ ～ 滚动一行", "reader title of command %d" % cid)
            first = s.rows()
            # The dump is a pause after the arrow: the Esc after it is read on
            # its own, not dropped as a key typed together with the arrow.
            self.p.type("{PgDn}{Down}")
            s2 = self.p.screen()
            if cid in (3, 7):  # long sections scroll
                self.assertNotEqual(s2.rows(), first, "PgDn did not scroll section %d" % cid)
            self.p.type("{Esc}")

    def drill(self, cid, title, record, unit, keys_for_page, check_page, kind, count_of, miss):
        """One drill: a miss at the first place, then a whole page typed, a new
        page seen, Esc, the speed read and the run found in the history."""
        s = self.command(cid)
        self.expect(s, title, "drill window of command %d" % cid)
        page = self.sample_text(s)
        check_page(page, s)
        missed, keys = miss(page)
        self.p.type(keys + keys_for_page(page))
        s = self.p.screen()
        self.assertNotEqual(self.sample_text(s), page,
                            "no new page after a whole page of command %d" % cid)
        self.p.type("{shot drill_%s}{Esc}" % record)
        s = self.p.screen()
        self.speeds[record] = int(self.figure(r"您的速度是每分钟 (\d+) 个" + unit, s))
        self.assertGreater(self.speeds[record], 0)
        self.expect_run(kind, count_of(page), self.speeds[record], {missed: 1})
        self.p.type(" ")

    def drills(self):
        def full_line(page, s):
            self.assertIn(len(page), (35, 40), "%r\n%s" % (page, s))

        def word_groups(page, s):
            words = page.split()
            self.assertTrue(words and all(len(w) >= 2 for w in words), "%r\n%s" % (words, s))

        def other(ch):
            return "的" if ch != "的" else "是"

        def wrong_root_key(page):
            # A root key that does not carry the first root: judged wrong.
            key = next(k for k in "bcdefghijklmnopqrstuvwxyz"
                       if page[0] not in self.table.candidates(k))
            return page[0], key

        self.drill(8, "字元练习：", "zylx", "字元", lambda page: "".join(self.roots[r] for r in page),
                   full_line, "roots", len, wrong_root_key)
        self.drill(9, "单字练习：", "dzlx", "汉字", self.chinese_keys, full_line, "characters", len,
                   lambda page: (page[0], self.table.keys_for(other(page[0]))))
        self.drill(10, "词组练习：", "czlx", "汉字",
                   lambda page: "".join(self.table.keys_for(w) for w in page.split()), word_groups,
                   "words", lambda page: 2 * len(page.replace(" ", "")),
                   lambda page: (page[0], self.table.keys_for(other(page[0]))))

    def articles(self):
        raw = read_bytes(os.path.join(self.data, "testtext.txt"))
        out = {}
        for m in re.finditer(rb"#(\d+)([^\^]*)\^", raw):
            out.setdefault(int(m.group(1)), m.group(2))
        return out

    def article_lines(self, text):
        """The text lines as the test breaks them: CR LF, and full lines."""
        wide = TEST_WIN_WIDE[self.profile]
        lines, cur, po, i = [], b"", 0, 0
        while i < len(text):
            b = text[i]
            if b == 0x0D:
                lines.append(cur)
                cur, po, i = b"", 0, i + 2
                continue
            n = 2 if b >= 0xA0 else 1
            cur += text[i:i + n]
            po += n
            i += n
            if po >= wide - 1:
                lines.append(cur)
                cur, po = b"", 0
        lines.append(cur)
        return lines

    def comprehensive_test(self):
        s = self.command(11)
        self.expect(s, "综合测试：", "comprehensive test window")
        first_row = TEST_FIRST_ROW[self.profile]
        shown = s.rows()
        # Find the article on the screen by its first text lines.
        chosen = None
        for number, text in self.articles().items():
            lines = self.article_lines(text)
            for k in range(2):
                want = lines[k].decode("gb2312").rstrip()
                got = shown.get(first_row + 36 * k, "").strip()
                if want.strip() != got:
                    break
            else:
                chosen, chosen_number = lines, number
                break
        self.assertIsNotNone(chosen, "the article on the screen is none of testtext.txt\n%s" % s)
        self.p.type("{shot test}")
        # Copy three lines: one mistake corrected, two left wrong.
        keys, count, errors, nkeys = "", 0, 0, 0
        missed = {}
        wrong_left = 2
        corrected = False
        for line in chosen[:3]:
            text = line.decode("gb2312")
            for ch in text:
                if ch == " ":
                    continue
                if ord(ch) < 0x80:
                    keys += "{{" if ch == "{" else ch
                    nkeys += 1
                    count += 1
                    continue
                count += 2
                if not corrected:
                    k = self.table.keys_for("的" if ch != "的" else "是") + "{Backspace}"
                    keys += k
                    nkeys += key_count(k)
                    corrected = True
                if wrong_left and count > 6:
                    k = self.table.keys_for("的" if ch != "的" else "是")
                    errors += 2
                    wrong_left -= 1
                    missed[ch] = missed.get(ch, 0) + 1
                else:
                    k = self.table.keys_for(ch)
                keys += k
                nkeys += key_count(k)
            if len(chosen) == 1:
                break
        keys += "{Esc}"
        nkeys += 1
        self.p.type(keys)
        s = self.p.screen()
        speed = int(self.figure(r"您的速度是每分钟 (\d+) 个汉字", s))
        accuracy = self.figure(r"您的正确率为 *([\d.]+)％", s)
        effective = int(self.figure(r"您的有效速度为 (\d+) 个汉字", s))
        # The clock moves KEY_MS at every key: the test took nkeys / 2 seconds,
        # give or take the half second the first reading may have had.
        spans = {nkeys * KEY_MS // 1000, (nkeys * KEY_MS + 999) // 1000}
        self.assertIn(speed, {count * 30 // t for t in spans}, (count, spans))
        self.assertIn(effective, {(count - errors) * 30 // t for t in spans}, (count, spans))
        self.assertEqual(accuracy, "%.2f" % ((count - errors) * 100.0 / count), (count, errors))
        self.speeds["zhcs"] = effective
        # The miss corrected with Backspace is taken back; the two left stand.
        line = self.expect_run("article", count, speed, missed)
        self.assertEqual((line["accuracy"], line["effective_speed"], line["article"]),
                         (accuracy, effective, chosen_number), line)
        self.p.type("n")

    def free_test(self):
        s = self.command(12)
        self.expect(s, "自由测试：", "free test window")
        self.p.type("AB" + self.chinese_keys("中国") + "{Enter}" + self.chinese_keys("人") + "{Esc}")
        s = self.p.screen()
        self.speeds["zycs"] = int(self.figure(r"您的速度是每分钟 (\d+) 个汉字", s))
        self.assertGreater(self.speeds["zycs"], 0)
        self.expect_run("free", 2 + 4 + 2, self.speeds["zycs"])
        self.p.type("n")

    def show_record(self, expected):
        s = self.command(13)
        self.expect(s, "您的个人纪录", "record window")
        rows = s.rows()
        values = []
        for label in ("字元练习:", "单字练习:", "词组练习:", "综合测试:", "自由测试:"):
            row = [t for t in rows.values() if label in t]
            self.assertTrue(row, "%s\n%s" % (label, s))
            values.append(int(row[0].split(label)[1].split()[0]))
        self.assertEqual(values, expected, str(s))
        self.p.type(" ")

    def expected_record(self):
        return [self.speeds[k] for k in ("zylx", "dzlx", "czlx", "zhcs", "zycs")]

    def options(self):
        s = self.command(18)
        self.expect(s, "国标一级汉字", "level dialog")
        self.p.type("{Down}{Enter}")
        before = tone_count(self.tone_log)
        s = self.command(19)
        self.expect(s, "声音设置", "sound dialog")
        self.p.type("{Down}{Enter}")
        self.p.screen()
        self.assertEqual(tone_count(self.tone_log) - before, 49, "the sample sweep is 49 tones")
        self.command(19)
        self.p.type("{Up}{Enter}")  # sound off again

    def ranking(self):
        s = self.command(14)
        self.expect(s, "龙虎榜：", "ranking reader")
        self.p.type("{shot ranking}")
        lfb = read_bytes(os.path.join(self.data_dir, "lfb.tmp")).decode("gb2312")
        self.assertTrue(lfb.startswith("#0") and lfb.endswith("^"), lfb)
        name = NAME_ASCII + NAME_CHINESE
        row = [line for line in lfb.split("\r\n") if name in line]
        self.assertTrue(row and row[0].startswith("   1┃"), lfb)
        self.expect(s, name, "ranking shows the learner")
        self.p.type("{Esc}")
        self.assertEqual(self.registry()[0][1:], tuple(self.expected_record()), self.speeds)

    def reregister_as_self(self):
        s = self.command(17)
        self.expect(s, "[新用户]", "user list")
        self.p.type("{Down}{Enter}")
        s = self.p.screen()
        self.expect(s, "教程", "main screen after re-registration")

    def answer(self, cid, question, keys):
        s = self.command(cid)
        self.expect(s, question, "the question of command %d" % cid)
        self.p.type(keys)
        return self.p.screen()

    def resets_and_exit(self):
        # Both resets ask first: Enter (the key a remembered pull-down item
        # invites) keeps everything, Y goes ahead.
        runs = self.history()
        self.answer(15, "确实要清零吗(Y/N)?", "{Enter}")
        self.assertEqual(self.history(), runs)
        self.show_record(self.expected_record())
        # Own record to zero, in memory, and a marker in the history.
        self.answer(15, "确实要清零吗(Y/N)?", "y")
        marker = self.history()[-1]
        self.assertEqual({k: marker[k] for k in ("v", "learner", "learner_gb", "kind")},
                         {"v": 1, "learner": NAME_ASCII + NAME_CHINESE, "learner_gb": "4c49c3f7",
                          "kind": "cleared"}, marker)
        self.speeds = dict.fromkeys(self.speeds, 0)
        self.show_record(self.expected_record())
        self.reregister_as_self()  # the outgoing record is saved first
        self.show_record(self.expected_record())
        self.assertEqual(self.registry()[0][1:], tuple(self.expected_record()))
        runs = self.history()
        size = os.path.getsize(os.path.join(self.data_dir, "user.tst"))
        self.answer(16, "确实要删除吗(Y/N)?", "n")
        self.assertEqual(os.path.getsize(os.path.join(self.data_dir, "user.tst")), size)
        # Empties the registry file, and leaves the history.
        self.answer(16, "确实要删除吗(Y/N)?", "Y")
        self.assertEqual(os.path.getsize(os.path.join(self.data_dir, "user.tst")), 0)
        self.assertEqual(self.history(), runs)
        self.assertEqual([r["kind"] for r in runs],
                         ["roots", "characters", "words", "article", "free", "cleared"])
        self.p.type(self.menu.keys_for(22))
        self.assertEqual(self.p.finish(), 0, self.p.console)
        self.assertEqual(self.registry(),
                         [tuple([NAME_ASCII + NAME_CHINESE] + self.expected_record())])

    def second_start(self):
        self.menu = MenuBar()
        self.start()
        self.p.type(" ")
        s = self.p.screen()
        self.expect(s, "[新用户]", "user list at the second start")
        self.expect(s, NAME_ASCII + NAME_CHINESE, "user list at the second start")
        self.p.type("{Down}{Enter}")
        self.show_record(self.expected_record())
        self.p.type(self.menu.keys_for(22))
        self.assertEqual(self.p.finish(), 0, self.p.console)


if __name__ == "__main__":
    unittest.main()
