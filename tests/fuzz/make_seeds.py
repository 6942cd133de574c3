#!/usr/bin/env python3
"""Makes the seed corpus of every fuzz target from the built data files and
the test fixtures: one directory per target, one file per seed, each laid out
as its target reads an input (the choice bytes first, then the file or text).

usage: make_seeds.py --source DIR --data DIR --table-tool EXE --out DIR
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

# Down, PgDn and Up in the reader seeds' key bytes (key byte % 5).
UP, DOWN, PGUP, PGDN = 0, 1, 2, 3


def sections(data):
    """The texts of a section file, by number: {n: bytes between '#n' and '^'}."""
    out = {}
    for part in data.split(b"#")[1:]:
        digits = len(part) - len(part.lstrip(b"0123456789"))
        if digits and b"^" in part:
            out.setdefault(int(part[:digits]), part[digits:part.index(b"^")])
    return out


def record(name, *results):
    name = name.ljust(20, b" ")[:20] + b"\0"
    values = list(results) + [0] * (5 - len(results))
    return name + struct.pack("<5h", *values)


class Seeds:
    def __init__(self, out):
        self.out = out

    def add(self, target, name, data):
        d = os.path.join(self.out, target)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


def table_slice(source):
    """The roots (one-key lines) of the built table's sources, every 97th
    other line and the first symbols: a table small enough to fuzz."""
    lines = []
    for path in table_sources(source):
        for k, line in enumerate(open(path, encoding="utf-8")):
            code = line.split("\t")[0]
            if line.startswith("#") or "\t" not in line:
                continue
            if (len(code) == 1 and code != "a") or k % 97 == 0 or (code[0] == "a" and k < 40):
                lines.append(line)
    return "".join(lines).encode("utf-8")


def table_sources(source):
    d = os.path.join(source, "data", "table")
    return [os.path.join(d, f) for f in sorted(os.listdir(d)) if f.endswith(".tsv")]


def compile_table(tool, source_bytes, work):
    src = os.path.join(work, "src.tsv")
    out = os.path.join(work, "out.dat")
    with open(src, "wb") as f:
        f.write(source_bytes)
    if subprocess.run([tool, "compile", src, out], capture_output=True).returncode != 0:
        return None
    return open(out, "rb").read()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--table-tool", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    shutil.rmtree(a.out, ignore_errors=True)
    seeds = Seeds(a.out)
    fixtures = os.path.join(a.source, "tests", "fixtures")
    tables = {
        "engine": open(os.path.join(fixtures, "engine", "table.tsv"), "rb").read(),
        "lessons": open(os.path.join(fixtures, "lessons", "table.txt"), "rb").read(),
        "text": open(os.path.join(fixtures, "text", "table.tsv"), "rb").read(),
        "slice": table_slice(a.source),
        "symbols": open(table_sources(a.source)[0], "rb").read(),
    }

    # The table compiler: fixture sources and a slice of the built table's.
    for name, src in tables.items():
        seeds.add("table_compiler", name, src)

    # The code table: those sources compiled, behind the short buffer's size.
    with tempfile.TemporaryDirectory() as work:
        for name, src in tables.items():
            dat = compile_table(a.table_tool, src, work)
            if dat is not None:
                for size in (0, 3, 40):
                    seeds.add("code_table", "%s-%d" % (name, size), bytes([size]) + dat)

    # Text drawing: lines of the tutorial and the articles drawn by each
    # writer on each adapter.
    built = lambda name: open(os.path.join(a.data, name), "rb").read()
    help_hlp, testtext = built("help.hlp"), built("testtext.txt")
    lines = [l for l in help_hlp.split(b"\r\n") if 4 < len(l) < 90][:40:5]
    lines += [l for l in testtext.split(b"\r\n") if 4 < len(l) < 90][:20:5]
    for k, line in enumerate(lines):
        adapter = k % 4
        text = line[:99]
        y = struct.pack("<H", 18 * (k % 8) + 4)
        steps = bytes([0, 1]) + y + bytes([k % 16, 15 - k % 16, len(text)]) + text
        steps += bytes([1, 2, 3 + k % 5, 0, 7, len(text)]) + text
        steps += bytes([2, 1, 5, 15, 0, len(text)]) + text
        steps += bytes([3, 10, 4, 14, 1, line[0], line[1], k % 4])
        steps += bytes([4, line[0] - 0xA0 if line[0] >= 0xA0 else 16, 33])
        mode = adapter | (4 if k % 3 == 0 else 0)
        seeds.add("text", "line-%d" % k, bytes([mode]) + steps)
    block = built("R-IDOZI.dat")[243767 + 16 * 0x41:243767 + 16 * 0x41 + 64]
    seeds.add("text", "patch", bytes([8 | 1, 16 * 0x41 & 0xFF, 16 * 0x41 >> 8, len(block)]) + block +
              bytes([0, 1, 40, 0, 15, 0, 3]) + b"ABA")
    seeds.add("text", "short", bytes([16 | 2, 1, 0]))

    # Section files: the tutorial in the reader, section by section and
    # whole; the articles in the test, typed right and typed anyhow.
    keys = bytes([DOWN, DOWN, PGDN, UP, PGUP, DOWN, 4, PGDN, PGDN])
    tutorial = sections(help_hlp)
    for n, text in sorted(tutorial.items()):
        one = b"#%d" % n + text + b"^\r\n"
        seeds.add("sections", "help-%d" % n, bytes([(n % 4) << 1, n, len(keys)]) + keys + one)
    seeds.add("sections", "help", bytes([6, 7, len(keys)]) + keys + help_hlp)
    articles = sections(testtext)
    for n, text in sorted(articles.items())[:6]:
        one = b"$1\r\n#0" + text + b"^\r\n"
        seeds.add("sections", "article-%d-right" % n, bytes([1 | 8 | (n % 4) << 1, 0]) + one)
        # Key entries: 3 and a byte types it; 0 Esc, 1 Backspace, 2 F1.
        typing = [(3, text[0]), (3, text[1]), (1,), (2,), (3, text[2]), (3, text[3]), (0,)]
        seeds.add("sections", "article-%d-keys" % n,
                  bytes([1 | (n % 4) << 1, len(typing)]) + bytes(b for e in typing for b in e) + one)
    seeds.add("sections", "articles", bytes([1 | 8 | 6, 0]) + testtext)

    # The registry: records of the test fixtures' kinds (plain and Chinese
    # names, odd bytes, a torn tail), with a learner picked or a new one.
    hz = [text[i:i + 2] for text in list(articles.values())[:1] for i in range(0, 12, 2)]
    registries = [
        b"",
        record(b"LI", 1, 2, 3, 4, 5),
        record(b"U1", 3) + record(b"%s%d", 4) + record(hz[0] + hz[1], 0, 0, 0, 9),
        record(b"U1", 1) + record(b"U2", 6, 7, 8, 9, 10) + b"torn-tail!",
        b"".join(record(b"U%03d" % k, k, 0, 0, k % 7) for k in range(12)),
        record(b"A", 1) + record(b"B", 2) + record(b"A", 3),
    ]
    for k, reg in enumerate(registries):
        for new in (0, 4):
            name = b"AB" if k % 2 else b"Lb1" + hz[2]
            results = struct.pack("<5h", 10 + k, 20, 30, 40 + k, -1)
            seeds.add("registry", "%d-%d" % (k, new),
                      bytes([k % 4 | new, k, len(name)]) + name + results + reg)

    # The key script: the runs of the end-to-end tests and every token.
    scripts = [
        b"x{Enter}LIb1{Enter}{Left}{Enter}",
        b"x{Down}{Down}{Enter}{Right}{Right}{Right}{Enter}{Down}{Down}{Enter}"
        b"{Right}{Right}{Right}{Enter}",
        b"{shot splash}{dump}",
        b"{wait 1500}abc\n{{x}{Esc}{Backspace}{Tab}{Space}{Up}{Down}{Left}{Right}\r\n"
        b"{PgUp}{PgDn}{F1}{Ctrl+2}{wait 0}{shot a-b_c.1}",
        b"{Esc}{unknown}",
    ]
    for k, s in enumerate(scripts):
        for piece in (0, 6):
            seeds.add("key_script", "%d-%d" % (k, piece), bytes([piece]) + s)

    # mktext: the tutorial's and the articles' sources, at their widths.
    for kind, flags, width in (("help", 0, 76), ("articles", 1, 74)):
        d = os.path.join(a.source, "data", kind)
        for f in sorted(os.listdir(d)):
            src = open(os.path.join(d, f), "rb").read()
            section = int(f.split("_")[0]) % 10
            seeds.add("mktext", "%s-%s" % (kind, f), bytes([flags, width - 2, section]) + src)

    # The history: the report's fixture, learner by learner, and lines of
    # other shapes (fields twice, of other types, huge figures, cut short).
    hist = open(os.path.join(fixtures, "report", "history.jsonl"), "rb").read()
    odd = (b'{"v":1,"time":"2026-12-2\xe5\xad\x97","learner_gb":"4c49","kind":"free","seconds":1e300,'
           b'"speed":18446744073709551615,"count":-9223372036854775808,"errors":{"\xe5\xad\x97":1e400}}\n'
           b'{"v":1,"kind":"article","accuracy":"nan","speed":"x","speed":3,"hints":{"a":1,"a":"b"}}\n'
           b'{"v":1,"kind":"cleared","learner_gb":"4c49"}\n{"v":1,"kind":"wor')
    for k in range(3):
        seeds.add("history", "fixture-%d" % k, bytes([k]) + hist)
    seeds.add("history", "odd", bytes([0]) + odd)
    seeds.add("history", "both", bytes([1]) + hist[:2000] + odd)

    open(os.path.join(a.out, "made"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
