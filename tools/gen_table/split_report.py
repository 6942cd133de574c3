#!/usr/bin/env python3
"""Measures a table's splits against the one split of every part.

    python3 tools/gen_table/split_report.py data/parts.tsv data/splits.tsv [OLD_SPLITS]

parts.tsv holds every part that is not a root, its roots and the parts it
is made of. Each character's split is cut, stroke count by stroke count,
into the splits its parts get there, down to the roots; a part is split two
ways when it gets different roots in two places. With OLD_SPLITS, the same
for that older table, and how many splits changed."""

import collections
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_rows(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t') for line in f
                if line.strip() and not line.startswith('#')]


def load_parts(path):
    """part -> (roots, its parts or [] where it is listed or split by strokes)."""
    out = {}
    for row in read_rows(path):
        kids = row[2].split() if len(row) > 2 and not row[2].startswith('(') else []
        out[row[0]] = (row[1].split(), kids)
    return out


def load_splits(path):
    return {row[0]: row[1].split() for row in read_rows(path)}


def root_strokes(root_chars, strokes):
    return {r: len(strokes[r]) for r in root_chars if r in strokes}


def part_strokes(parts, n_of_root):
    memo = {}

    def count(p):
        if p in n_of_root and p not in parts:
            return n_of_root[p]
        if p not in memo:
            memo[p] = sum(n_of_root[r] for r in parts[p][0])
        return memo[p]
    return count


def pieces(parts, count, part, seq, out):
    """Records the roots seq that part gets in one place, then its parts'."""
    if part not in parts:
        return
    out[part].add(' '.join(seq))
    kids = parts[part][1]
    at = 0
    cut = []
    for k in kids:
        n, got = count(k), 0
        start = at
        while at < len(seq) and got < n:
            got += ROOT_N[seq[at]]
            at += 1
        if got != n:
            return
        cut.append((k, seq[start:at]))
    if at != len(seq):
        return
    for k, sub in cut:
        pieces(parts, count, k, sub, out)


ROOT_N = {}


def two_ways(parts, splits, count):
    """The parts that get more than one split across the characters."""
    seen = collections.defaultdict(set)
    for c, seq in splits.items():
        if c in parts:
            pieces(parts, count, c, seq, seen)
    return {p: ways for p, ways in seen.items() if len(ways) > 1}


def one_stroke_pairs(splits, root_n):
    """Splits that hold two one-stroke roots side by side."""
    return [c for c, seq in splits.items() if len(seq) > 1 and any(
        root_n[a] == 1 and root_n[b] == 1 for a, b in zip(seq, seq[1:]))]


def report(parts_path, splits_path, old_path=None):
    parts = load_parts(parts_path)
    splits = load_splits(splits_path)
    data = os.path.dirname(os.path.abspath(splits_path))
    strokes = {row[0]: row[1] for row in read_rows(os.path.join(data, 'strokes.tsv'))}
    roots = {row[1] for row in read_rows(os.path.join(data, 'roots.tsv'))}
    ROOT_N.update(root_strokes(roots, strokes))
    count = part_strokes(parts, ROOT_N)
    tables = [('now', splits)]
    if old_path:
        tables.insert(0, ('before', load_splits(old_path)))
        changed = sum(1 for c in splits if tables[0][1].get(c) != splits[c])
        print('splits changed: %d of %d' % (changed, len(splits)))
    for name, table in tables:
        ways = two_ways(parts, table, count)
        pairs = one_stroke_pairs(table, ROOT_N)
        print('%s: parts split two ways: %d %s; splits with two one-stroke roots side by '
              'side: %d of %d (%.1f%%)' % (
                  name, len(ways), ' '.join(sorted(ways)[:60]), len(pairs), len(table),
                  100.0 * len(pairs) / len(table)))


def main():
    report(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)


if __name__ == '__main__':
    main()
