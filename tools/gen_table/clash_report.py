#!/usr/bin/env python3
"""Where the code's clashes hurt most, measured on the table sources.

    python3 tools/gen_table/clash_report.py [DATA_DIR]

Among the 500 commonest characters (data/common.tsv), the full codes
they share with any other character; among the 1000 commonest, those no code of the table lists first
(each needs a digit); among the 2000 commonest two-character words
(data/common_words.tsv), those that would save keys as a word group but are
no word group first on its code."""

import collections
import os
import sys

CLASH_RANKS = 500
DIGIT_RANKS = 1000


def read_rows(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t') for line in f
                if line.strip() and not line.startswith('#')]


class Table:
    def __init__(self, data):
        self.entries = collections.defaultdict(list)   # code -> texts in order
        for row in read_rows(os.path.join(data, 'table', '10_sorvan.tsv')):
            self.entries[row[0]].append(row[1])
        self.full = {}
        for row in read_rows(os.path.join(data, 'splits.tsv')):
            self.full[row[0]] = row[2]
        common = read_rows(os.path.join(data, 'common.tsv'))
        words = read_rows(os.path.join(data, 'common_words.tsv'))
        self.common = [row[0] for row in common]
        self.words = [row[0] for row in words]
        self.freq = {row[0]: int(row[1]) for row in common + words}
        self.first = {}
        for code, texts in self.entries.items():
            self.first.setdefault(texts[0], []).append(code)

    def cost(self, text):
        """Keys to type text alone at its cheapest: a code whose entry is
        first costs its keys plus Space (four keys commit themselves), any
        other its keys plus the digit."""
        best = None
        for code, texts in self.entries.items():
            if text in texts:
                i = texts.index(text)
                c = len(code) + (0 if len(code) == 4 and i == 0 else 1)
                best = c if best is None else min(best, c)
        return best


def clashes(t):
    """The full codes that one of the commonest characters shares with any
    other character, each with the characters that share it."""
    by_code = collections.defaultdict(list)
    for c, code in t.full.items():
        by_code[code].append(c)
    shared = []
    for c in t.common[:CLASH_RANKS]:
        g = by_code[t.full[c]]
        if len(g) > 1 and g not in shared:
            shared.append(g)
    return shared


def digit_only(t):
    return [c for c in t.common[:DIGIT_RANKS] if c not in t.first]


def lost_words(t, cost_of):
    lost = []
    for w in t.words:
        singly = sum(cost_of[c] for c in w)
        first_here = w in t.first
        if singly > 4 and not first_here:
            lost.append(w)
    return lost


def cheapest_costs(t, wanted):
    """Keys each text of wanted costs typed alone at its cheapest."""
    cost_of = {}
    for code, texts in t.entries.items():
        for i, x in enumerate(texts):
            if x in wanted:
                c = len(code) + (0 if len(code) == 4 and i == 0 else 1)
                cost_of[x] = min(c, cost_of.get(x, 99))
    return cost_of


def words_before_characters(t):
    """(word, character, code) where a common word is listed before a more
    frequent common character on a code that is the character's only first
    place."""
    found = []
    for code, texts in t.entries.items():
        for i, x in enumerate(texts):
            if len(x) != 1 or x not in t.freq or any(c != code for c in t.first.get(x, [])):
                continue
            found += [(y, x, code) for y in texts[:i]
                      if len(y) > 1 and t.freq.get(y, t.freq[x]) < t.freq[x]]
    return found


def main():
    report(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data'))


def report(data):
    t = Table(data)
    cost_of = cheapest_costs(t, {c for w in t.words for c in w})
    groups = clashes(t)
    print('full codes one of the %d commonest characters shares: %d %s' % (
        CLASH_RANKS, len(groups), ' '.join('/'.join(g) for g in groups)))
    digits = digit_only(t)
    print('of the %d commonest, reachable only with a digit: %d %s' % (
        DIGIT_RANKS, len(digits), ''.join(digits)))
    lost = lost_words(t, cost_of)
    print('of the %d commonest two-character words, saving keys but no word group first on '
          'its code: %d %s' % (len(t.words), len(lost), ' '.join(lost[:80])))


if __name__ == '__main__':
    main()
