#!/usr/bin/env python3
"""Writes the key script of a learner's long session, for timing the program.

A new learner registers, then goes back and forth between single-character
practice and the free test, typing through the composer as a learner does:
codes of one to four keys, the candidate chosen by its digit or by Space, now
and then a mistyped key taken back with Backspace, a wrong candidate, an F1
hint, a wildcard for a key not remembered, a page turned to reach a candidate.
The free test copies the installed test articles.

Practice pages are random, so the script is made by driving the real program
once and reading each new page off its screen; the headless clock is virtual,
so a replay of the same keys from a file takes the same path. The script has
one key a line (key scripts ignore newlines): its first N lines are a script of
N keys with the same start. OUT.end holds the screen after the last key, for a
replay to check it went the same way.

usage: make_keys.py --sorvan EXE --table-tool TOOL --data DIR --keys N --out FILE
"""

import argparse
import os
import random
import re
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from sorvan_driver import MenuBar, Program, Table  # noqa: E402

ADAPTER = "vga"
KEY_MS = 200  # a brisk typist; 200 000 keys stay within one day of the clock
SAMPLE_ROW = 167  # pixel row of a practice page's sample line on VGA
SAMPLE_LEFT = 6  # its first text column
PAGE_CHARS = 35
PAGE_WIDTH = 50  # candidates on a prompt-line page: running width of len + 3
SEED = 15


def Tokens(script):
    """The keys of a script, one token each."""
    return re.findall(r"\{\{|\{[^}]*\}|.", script)


def Level1Characters():
    out = []
    for k in range(3755):
        out.append(bytes([0xB0 + k // 94, 0xA1 + k % 94]).decode("gb2312"))
    return out


class Budget(Exception):
    """The script has all its keys."""


class Session:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(SEED)
        sources = os.path.join(ROOT, "data", "table")
        self.table_file = os.path.join(args.data, "ssorvan.dat")
        self.table = Table(args.table_tool, self.table_file,
                           [os.path.join(sources, f) for f in sorted(os.listdir(sources))
                            if f.endswith(".tsv")])
        self.wild = {}
        self.keys = []
        self.menu = MenuBar()
        self.articles = self._articles()
        self.article, self.article_pos = 0, 0
        self.stats = {"pages": 0, "practice_runs": 0, "free_tests": 0, "hints": 0,
                      "wildcards": 0, "mistypes": 0, "wrong_choices": 0}

    def _articles(self):
        raw = open(os.path.join(self.args.data, "testtext.txt"), "rb").read()
        return [m.group(1).decode("gb2312") for m in re.finditer(rb"#\d+([^\^]*)\^", raw)]

    def prepare(self, texts):
        """Asks the table tool for every code and list the session may need, in parallel."""
        chars = sorted({c for c in texts if ord(c) > 0x7F})
        with ThreadPoolExecutor(8) as pool:
            codes = list(pool.map(self.table.code, chars))
            list(pool.map(self.table.candidates, sorted({c for c in codes if c})))

    # ------------------------------------------------------------ sending
    def send(self, tokens):
        room = self.args.keys - len(self.keys)
        if len(tokens) >= room:
            tokens = tokens[:room]
            self.keys.extend(tokens)
            self.p.type("".join(tokens))
            raise Budget()
        self.keys.extend(tokens)
        self.p.type("".join(tokens))

    def screen(self):
        return self.p.screen()

    # ------------------------------------------------------------ typing
    def wildcard_list(self, pattern):
        """Candidates of a wildcard code: (character, record length in bytes)."""
        if pattern not in self.wild:
            _, out = self.table._run("lookup", self.table_file, pattern)
            self.wild[pattern] = [(l.split("\t")[0], 2 + len(l.split("\t")[1]))
                                  for l in out.splitlines()]
        return self.wild[pattern]

    @staticmethod
    def place(lengths, index):
        """Page and place on the page of candidate `index`, and the page's size."""
        start, page = 0, 0
        while True:
            width, n = 0, 0
            while start + n < len(lengths):
                width += lengths[start + n] + 3
                if width > PAGE_WIDTH:
                    break
                n += 1
            if index < start + n:
                return page, index - start, n
            start += n
            page += 1

    def choose(self, code, texts, lengths, index):
        """Keys after a typed code that commit candidate `index`."""
        if len(code) == 4 and len(texts) == 1:
            return []  # the fourth key commits a lone candidate at once
        page, pos, _ = self.place(lengths, index)
        keys = ["."] * page
        if page == 0 and pos == 0 and self.rng.random() < 0.5:
            return keys + ["{Space}"]
        return keys + [str((pos + 1) % 10)]

    def char_keys(self, ch, free):
        """Keys that deliver `ch`, with the slips of a learner."""
        code = self.table.code(ch)
        if code is None:
            return None
        texts = self.table.candidates(code)
        if ch not in texts:
            return None
        keys = []
        if not free and self.rng.random() < 0.03:
            keys.append("{F1}")  # a hint first; the next key answers it
            self.stats["hints"] += 1
        r = self.rng.random()
        if len(code) >= 2 and r < 0.01:
            # A key not remembered: a wildcard in its place.
            at = 0 if self.rng.random() < 0.3 else len(code) - 1
            pattern = code[:at] + "/" + code[at + 1:]
            cands = self.wildcard_list(pattern)
            chars = [c for c, _ in cands]
            if ch in chars and self.place([n for _, n in cands], chars.index(ch))[0] < 3:
                self.stats["wildcards"] += 1
                return keys + list(pattern) + self.choose(
                    pattern, chars, [n for _, n in cands], chars.index(ch))
        lengths = [2 * len(t) for t in texts]
        if r < 0.06:
            # A wrong letter inside the code, taken back (never as a fourth key,
            # which could commit at once).
            at = self.rng.randint(1, min(2, len(code)))
            right = code[at] if at < len(code) else ""
            wrong = self.rng.choice([k for k in "bcdefghijklmnopqrstuvwxyz" if k != right])
            keys += list(code[:at]) + [wrong, "{Backspace}"] + list(code[at:])
            self.stats["mistypes"] += 1
        else:
            keys += list(code)
        index = texts.index(ch)
        page, pos, n = self.place(lengths, index)
        if (n > 1 and not (len(code) == 4 and len(texts) == 1) and r > 0.97):
            # The neighbouring candidate chosen by mistake: practice ignores
            # it, the free test takes it back with Backspace.
            other = pos + 1 if pos + 1 < n else pos - 1
            keys += ["."] * page + [str((other + 1) % 10)]
            if free:
                keys += ["{Backspace}"] * len(texts[index - pos + other])
            keys += list(code)
            self.stats["wrong_choices"] += 1
        return keys + self.choose(code, texts, lengths, index)

    # ------------------------------------------------------------ the session
    def register(self):
        self.screen()
        self.send(["{Space}"])  # past the splash
        s = self.screen()
        assert s.has("请输入您的姓名:"), s
        self.send(Tokens("LI") + self.char_keys("明", True) + ["{Enter}"])
        s = self.screen()
        assert s.has("【Orlo】"), s

    @staticmethod
    def sample(s):
        """The page's characters: a window's leftovers may stand beside it."""
        line = (s.text_at(SAMPLE_ROW, SAMPLE_LEFT) or "")[:PAGE_CHARS]
        assert len(line) == PAGE_CHARS and all(ord(c) > 0x7F for c in line), s
        return line

    def practice(self, pages):
        self.send(Tokens(self.menu.keys_for(9)))
        s = self.screen()
        assert s.has("单字练习："), s
        self.stats["practice_runs"] += 1
        for n in range(pages + 1):
            line = self.sample(s)
            chars = list(line)
            if n == pages:  # the last page is left part way
                chars = chars[:self.rng.randint(0, len(chars) - 1)]
            for ch in chars:
                keys = self.char_keys(ch, False)
                assert keys, "no code for %r" % ch
                self.send(keys)
            if n == pages:
                break
            s = self.screen()
            new = self.sample(s)
            assert new != line, "the page was typed but no new page came\n%s" % s
            self.stats["pages"] += 1
        self.send(["{Esc}", "{Space}"])  # the result window, then the menu again

    def free_test(self, keys):
        self.send(Tokens(self.menu.keys_for(12)))
        while True:
            self.stats["free_tests"] += 1
            start = len(self.keys)
            while len(self.keys) - start < keys:
                text = self.articles[self.article]
                if self.article_pos >= len(text):
                    self.article = (self.article + 1) % len(self.articles)
                    self.article_pos = 0
                    continue
                ch = text[self.article_pos]
                self.article_pos += 1
                if ch == "\r":
                    self.send(["{Enter}"])
                elif ch == "\n":
                    pass
                elif ord(ch) > 0x7F:
                    k = self.char_keys(ch, True)
                    if k:
                        self.send(k)
                elif ch == " ":
                    self.send(["{Space}"])
                elif ch == "{":
                    self.send(["{{"])
                elif not ("a" <= ch <= "z" or ch == "/"):  # those would start a code
                    self.send([ch])
            again = self.rng.random() < 0.3
            self.send(["{Esc}", "y" if again else "n"])
            if not again:
                return

    def run(self):
        with tempfile.TemporaryDirectory() as work:
            self.p = Program(self.args.sorvan, ADAPTER, os.path.join(work, "learner"),
                             key_ms=KEY_MS)
            try:
                self.register()
                while True:
                    self.practice(self.rng.randint(5, 12))
                    self.free_test(self.rng.randint(500, 1000))
            except Budget:
                pass
            except BaseException:
                self.p.proc.kill()
                raise
            end = self.screen()
            status = self.p.finish()
            if status != 3:
                raise AssertionError("the session ended with status %s before its keys ran out"
                                     % status)
        return end


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sorvan", required=True)
    ap.add_argument("--table-tool", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--keys", type=int, required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    s = Session(args)
    t = time.time()
    s.prepare(Level1Characters() + list("".join(s.articles)))
    print("codes looked up in %.1f s" % (time.time() - t))
    end = s.run()
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(s.keys) + "\n")
    with open(args.out + ".end", "w", encoding="utf-8") as f:
        f.write(str(end) + "\n")
    print("%d keys: %s" % (len(s.keys), ", ".join("%s %d" % kv for kv in s.stats.items())))


if __name__ == "__main__":
    main()
