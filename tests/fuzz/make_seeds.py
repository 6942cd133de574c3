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

    open(os.path.join(a.out, "made"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
