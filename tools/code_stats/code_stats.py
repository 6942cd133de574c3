#!/usr/bin/env python3
"""How many keys a Sorvan table costs on a text.

    python3 tools/code_stats/code_stats.py build/share/sorvan/ssorvan.dat TEXT...

Reads a built table (ssorvan.dat) and UTF-8 texts (.gz too), and types every
Chinese character of the texts the way the composer allows, counting every
key: the code letters, '.' for each page turned, and Space or a digit to
choose, except that the first candidate of a four-key code costs nothing to
choose (the next key commits it, or it commits itself when it is the only
one). Prints:

- keys per character, each character typed singly by its cheapest code, and
  how many characters then need a digit (they are not first on their page):
  roots chosen among the roots of their key, and any other;
- keys per character with word groups taken greedily (the longest word group
  of the table that starts at a character, else the character singly), and
  how many of those word groups need a digit;
- how many of the 6763 level-1 and level-2 characters share their full code
  (their longest code) with another character.
"""

import argparse
import collections
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from chinese_text import gb2312_chars, read_text  # noqa: E402

PAGE_WIDTH = 50  # the prompt line's candidate area, len + 3 columns each


def read_table(path):
    """{code: [text, ...]} in file order, texts as str."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 108:
        sys.exit('%s: not a code table' % path)
    offsets = struct.unpack('<27I', data[:108])
    by_code = collections.defaultdict(list)
    for k in range(26):
        sect = data[offsets[k]:offsets[k + 1]]
        p = 0
        while p + 1 < len(sect):
            b0, b1 = sect[p], sect[p + 1]
            keys = [(b0 >> 2) & 31, ((b0 & 3) << 3) | (b1 >> 5), b1 & 31]
            code = chr(ord('a') + k) + ''.join(chr(96 + v) for v in keys if v)
            p += 2
            start = p
            while p + 1 < len(sect) and sect[p] >= 0x80:
                p += 2
            by_code[code].append(sect[start:p].decode('gb2312'))
    return by_code


def pages(texts):
    """(page, place on the page) of each candidate, as the composer pages."""
    out, page, width, place = [], 0, 0, 0
    for t in texts:
        w = len(t.encode('gb2312')) + 3
        if place and width + w > PAGE_WIDTH:
            page, width, place = page + 1, 0, 0
        out.append((page, place))
        width += w
        place += 1
    return out


def costs(by_code):
    """{text: (keys, needs a digit, by a one-key code)} by the text's
    cheapest code (with no digit where two ways cost the same)."""
    best = {}
    for code, texts in by_code.items():
        for i, (t, (page, place)) in enumerate(zip(texts, pages(texts))):
            choose = 0 if len(code) == 4 and i == 0 else 1
            cost = (len(code) + page + choose, place > 0, len(code) == 1)
            if t not in best or cost < best[t]:
                best[t] = cost
    return best


def hanzi_runs(text):
    """Runs of consecutive characters that are GB2312 level-1/2 hanzi, and
    the number of other Chinese characters skipped."""
    runs, run, skipped = [], [], 0
    for c in text:
        if '\u4e00' <= c <= '\u9fff':
            try:
                b = c.encode('gb2312')
            except UnicodeEncodeError:
                b = b''
            if len(b) == 2 and b[0] >= 0xB0:
                run.append(c)
                continue
            skipped += 1
        if run:
            runs.append(''.join(run))
            run = []
    if run:
        runs.append(''.join(run))
    return runs, skipped


def measure(by_code, runs):
    cost = costs(by_code)
    longest = max((len(t) for t in cost), default=1)
    m = collections.Counter()
    for run in runs:
        for c in run:
            m['chars'] += 1
            if c not in cost:
                m['uncoded'] += 1
                continue
            keys, digit, root = cost[c]
            m['single_keys'] += keys
            m['single_digit'] += digit
            m['single_digit_root'] += digit and root
        i = 0
        while i < len(run):
            for n in range(min(longest, len(run) - i), 1, -1):
                w = run[i:i + n]
                if w in cost:
                    keys, digit, _ = cost[w]
                    m['word_keys'] += keys
                    m['words'] += 1
                    m['word_digit'] += digit
                    m['word_chars'] += n
                    i += n
                    break
            else:
                keys, digit, _ = cost.get(run[i], (0, False, False))
                m['word_keys'] += keys
                i += 1
    return m


def shared_full_codes(by_code):
    """Level-1/2 characters whose longest code lists another character."""
    codes_of = collections.defaultdict(list)
    for code, texts in by_code.items():
        for t in texts:
            codes_of[t].append(code)
    chars = gb2312_chars()
    shared = []
    for c in chars:
        if not codes_of[c]:
            continue
        full = max(codes_of[c], key=len)
        if any(t != c and len(t) == 1 for t in by_code[full]):
            shared.append(c)
    return shared, len(chars)


def pct(a, b):
    return 100.0 * a / b if b else 0.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('table', help='a built table, e.g. build/share/sorvan/ssorvan.dat')
    ap.add_argument('texts', nargs='+', help='UTF-8 texts (.gz read unpacked)')
    args = ap.parse_args()
    by_code = read_table(args.table)
    runs, skipped = [], 0
    for path in args.texts:
        r, s = hanzi_runs(read_text(path))
        runs += r
        skipped += s
    m = measure(by_code, runs)
    n = m['chars']
    print('characters: %d (%d Chinese characters outside GB2312 levels 1-2 skipped, '
          '%d without a code)' % (n, skipped, m['uncoded']))
    print('typed singly: %.3f keys per character; a digit for %.2f%% of characters '
          '(%.2f%% a root chosen among its key\'s roots, %.2f%% any other)'
          % (m['single_keys'] / max(1, n), pct(m['single_digit'], n),
             pct(m['single_digit_root'], n),
             pct(m['single_digit'] - m['single_digit_root'], n)))
    print('with word groups: %.3f keys per character; %d word groups (%.1f%% of the '
          'characters), a digit for %.2f%% of them'
          % (m['word_keys'] / max(1, n), m['words'], pct(m['word_chars'], n),
             pct(m['word_digit'], m['words'])))
    shared, total = shared_full_codes(by_code)
    print('full codes: %d of %d characters (%.2f%%) share theirs with another character'
          % (len(shared), total, pct(len(shared), total)))


if __name__ == '__main__':
    main()
