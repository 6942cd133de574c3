#!/usr/bin/env python3
"""Measures a table's splits against the tutorial's rules of the largest
root: in writing order, each root is the largest one whose strokes come next,
among the roots that stand for a part of the character; a 竖 keeps the 撇 and
点 that hang on it (小, 木: 朱 = 丿 未, not 牛 八).

    python3 tools/gen_table/rule_report.py [DATA_DIR]

A root stands for a part where the parts of the character (data/parts.tsv,
at any depth) hold it, or where a part's listed split holds it. A split passes
over a larger root where, at some root, another root the character holds
spells more of the strokes from there and the remaining strokes can still be
spelled by the roots it holds; the same measured with every root, seen or
not, shows how many splits a stroke count alone would take elsewhere."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import split_report  # noqa: E402
import strokecheck  # noqa: E402

STROKES = '一丨丿丶乙'
STROKE_OF_DIGIT = {'1': '一', '2': '丨', '3': '丿', '4': '丶', '5': '乙'}


def load_written(roots, strokes):
    """root -> every stroke order it takes, its own first (roots_design.tsv)."""
    out = {r: [strokes[r]] for r in roots if r in strokes}
    for row in split_report.read_rows(os.path.join(HERE, 'roots_design.tsv')):
        if len(row) > 1 and row[0] in out:
            out[row[0]] += [w for w in row[1].split() if w not in out[row[0]]]
    for d, s in STROKE_OF_DIGIT.items():
        out[s] = [d]
    return out


def seen_roots(parts, roots, char):
    """Every root the character's parts show, at any depth."""
    seen, todo = set(), [char]
    while todo:
        p = todo.pop()
        if p in roots:
            seen.add(p)
        elif p in parts:
            seq, kids = parts[p]
            if kids:
                todo += kids
            else:
                seen.update(seq)
    return seen


def spells(s, pos, roots, written):
    """Whether the roots can spell s[pos:] in writing order, any number of them."""
    memo = {}

    def go(p):
        if p == len(s):
            return True
        if p not in memo:
            memo[p] = any(s.startswith(f, p) and go(p + len(f))
                          for r in roots for f in written[r])
        return memo[p]
    return go(pos)


def forms_taken(s, seq, written):
    """The stroke order each root of seq takes in s, in writing order, or None."""
    def go(i, p):
        if i == len(seq):
            return [] if p == len(s) else None
        for f in written[seq[i]]:
            if s.startswith(f, p):
                rest = go(i + 1, p + len(f))
                if rest is not None:
                    return [f] + rest
        return None
    return go(0, 0)


def passed_over(s, seq, candidates, written, first_only=False):
    """(index, chosen root, larger root) where the split passes over a
    larger candidate root, or None."""
    taken = forms_taken(s, seq, written)
    if taken is None:
        return None  # the frame rule: the order is the convention's
    pool = set(candidates) | set(STROKES)
    pos = 0
    for i, (r, f) in enumerate(zip(seq, taken)):
        for other in sorted(pool):
            for g in written[other]:
                if (len(g) > len(f) and s.startswith(g, pos)
                        and spells(s, pos + len(g), pool, written)):
                    return i, r, other
        if first_only:
            break
        pos += len(f)
    return None


def measure(data_dir, first_only=False, any_root=False, chars=None):
    """char -> (index, chosen, larger) for every split that passes over a
    larger root."""
    rows = split_report.read_rows
    roots = {r[1] for r in rows(os.path.join(data_dir, 'roots.tsv'))}
    strokes = {r[0]: r[1] for r in rows(os.path.join(data_dir, 'strokes.tsv'))}
    parts = split_report.load_parts(os.path.join(data_dir, 'parts.tsv'))
    splits = split_report.load_splits(os.path.join(data_dir, 'splits.tsv'))
    written = load_written(roots, strokes)
    out = {}
    for c, seq in splits.items():
        if len(seq) < 2 or (chars is not None and c not in chars):
            continue
        pool = roots if any_root else seen_roots(parts, roots, c)
        got = passed_over(strokes[c], seq, pool, written, first_only)
        if got:
            out[c] = got
    return out


def hangers_cut(s, seq, written):
    """The index of the first root of seq that ends in a 竖 and is followed by
    a 撇 and a 点 written straight after it as roots of their own (八, or 丿
    then 丶): strokes the 竖 should keep as 小 or 木. None where there is none."""
    taken = forms_taken(s, seq, written)
    if taken is None:
        return None
    for i in range(len(seq) - 1):
        if not taken[i].endswith('2'):
            continue
        if seq[i + 1] == '八' and taken[i + 1] == '34':
            return i
        if seq[i + 1:i + 3] == ['丿', '丶']:
            return i
    return None


def hangers_in_parts(data_dir):
    """part -> its split, for every part of parts.tsv whose own split cuts the
    hangers from their 竖: inside a part listed or split by strokes, or where
    two of its parts meet (a part that only holds such a part is not counted)."""
    rows = split_report.read_rows
    roots = {r[1] for r in rows(os.path.join(data_dir, 'roots.tsv'))}
    strokes = {r[0]: r[1] for r in rows(os.path.join(data_dir, 'strokes.tsv'))}
    parts = split_report.load_parts(os.path.join(data_dir, 'parts.tsv'))
    written = load_written(roots, strokes)
    out = {}
    for p, (seq, kids) in parts.items():
        if p not in strokes:
            continue
        at = hangers_cut(strokes[p], seq, written)
        if at is None:
            continue
        if kids:
            ends, n = set(), 0
            for k in kids[:-1]:
                n += len(parts[k][0]) if k in parts else 1
                ends.add(n - 1)
            if at not in ends:
                continue
        out[p] = seq
    return out


def report(data_dir):
    for label, first, every in (('first root', True, False), ('any root', False, False),
                                ('first root, counting roots not seen', True, True)):
        got = measure(data_dir, first, every)
        sample = ' '.join('%s:%s<%s' % (c, v[1], v[2]) for c, v in sorted(got.items())[:30])
        print('largest root passed over (%s): %d %s' % (label, len(got), sample))
    cut = hangers_in_parts(data_dir)
    print('parts whose 竖 loses the 撇 and 点 hanging on it: %d %s' % (
        len(cut), ' '.join('%s=%s' % (p, ''.join(v)) for p, v in sorted(cut.items()))))


if __name__ == '__main__':
    report(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', 'data'))
