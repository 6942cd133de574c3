#!/usr/bin/env python3
"""The committed splits against the rules the tutorial teaches: every part
that is not a root has one split, the same wherever it stands; a 竖 keeps
the 撇 and 点 that hang on it, and the tutorial's examples of the largest
root hold in the table; the frames
written last come after what they hold; no word group holds a name of a
person; the tutorial's list of the commonest characters is the frequency
order it names.

    splits_test.py SOURCE_DIR
"""

import collections
import os
import sys
import unittest

SOURCE = sys.argv[1]
del sys.argv[1]
DATA = os.path.join(SOURCE, 'data')
sys.path.insert(0, os.path.join(SOURCE, 'tools', 'gen_table'))
import rule_report  # noqa: E402
import split_report  # noqa: E402

WRITTEN_LAST = ('辶', '廴', '凵')


def rows(name):
    return split_report.read_rows(os.path.join(DATA, name))


class OneSplitPerPart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parts = split_report.load_parts(os.path.join(DATA, 'parts.tsv'))
        cls.splits = split_report.load_splits(os.path.join(DATA, 'splits.tsv'))
        cls.roots = {r[1] for r in rows('roots.tsv')}
        cls.excepted = {r[0]: r[1] for r in rows('part_exceptions.tsv')}
        assert all(cls.excepted.values()), 'every exception needs its reason'
        strokes = {r[0]: r[1] for r in rows('strokes.tsv')}
        split_report.ROOT_N.update(split_report.root_strokes(cls.roots, strokes))

    def split_of(self, part):
        return [part] if part in self.roots else self.parts[part][0]

    def test_given_a_part_made_of_parts_then_its_roots_are_theirs_in_order(self):
        for part, (seq, kids) in self.parts.items():
            if kids:
                for k in kids:
                    self.assertTrue(k in self.roots or k in self.parts, '%s: %s' % (part, k))
                got = [r for k in kids for r in self.split_of(k)]
                self.assertEqual(seq, got, part)

    def test_given_every_character_then_its_split_is_its_parts_row(self):
        for c, seq in self.splits.items():
            if c in self.excepted:
                continue
            if c in self.parts:
                self.assertEqual(seq, self.parts[c][0], c)
            else:
                self.assertEqual(seq, [c], '%s is neither a root nor a listed part' % c)

    def test_given_衣_cut_open_then_its_bottom_is_its_four_strokes_alike(self):
        # 冂 八 or 人 only fit the strokes; they stand for no part of 衣.
        for c in ('哀', '衷', '衰', '裹', '褒', '襄', '囊', '袁', '锿', '壤', '猿'):
            self.assertEqual(self.splits[c][-4:], ['丿', '乙', '丿', '丶'], c)
        for c in ('遣', '谴', '缱'):
            self.assertNotIn('匚', self.splits[c], c)

    def test_given_the_characters_then_no_part_is_split_two_ways(self):
        count = split_report.part_strokes(self.parts, split_report.ROOT_N)
        ways = split_report.two_ways(self.parts, self.splits, count)
        self.assertEqual(ways, {})

    def test_given_a_part_two_ways_then_the_measure_finds_it(self):
        # 钱 and 线 both hold 戋, 线 cut into strokes (old 线 = 纟 二 乙 丿 丶).
        parts = {'钱': (['钅', '一', '戈'], ['钅', '戋']),
                 '线': (['纟', '二', '乙', '丿', '丶'], ['纟', '戋']), '戋': (['一', '戈'], [])}
        n = {'钅': 5, '纟': 3, '一': 1, '二': 2, '乙': 1, '丿': 1, '丶': 1, '戈': 4}
        saved = dict(split_report.ROOT_N)
        split_report.ROOT_N.update(n)
        try:
            count = split_report.part_strokes(parts, n)
            splits = {c: parts[c][0] for c in ('钱', '线')}
            self.assertEqual(split_report.two_ways(parts, splits, count),
                             {'戋': {'一 戈', '二 乙 丿 丶'}})
        finally:
            split_report.ROOT_N.clear()
            split_report.ROOT_N.update(saved)

    def test_given_a_frame_written_last_then_it_follows_what_it_holds(self):
        for part, (seq, kids) in self.parts.items():
            for frame in WRITTEN_LAST:
                if frame in kids and part not in self.excepted:
                    self.assertEqual(kids[-1], frame, part)


class WordGroups(unittest.TestCase):
    def test_given_the_listed_names_then_no_word_group_holds_one(self):
        with open(os.path.join(SOURCE, 'tools', 'gen_table', 'person_names.txt'),
                  encoding='utf-8') as f:
            names = [l.strip() for l in f if l.strip() and not l.startswith('#')]
        self.assertIn('周恩来', names)
        words = [r[1] for r in rows(os.path.join('table', '10_sorvan.tsv')) if len(r[1]) > 1]
        for w in words:
            for n in names:
                self.assertNotIn(n, w)


class Tutorial(unittest.TestCase):
    def test_given_the_commonest_list_then_it_is_the_frequency_order(self):
        common = [r[0] for r in rows('common.tsv')]
        with open(os.path.join(DATA, 'help', '4_char.txt'), encoding='utf-8') as f:
            listed = [l for l in f if l.startswith('{{shorts:')][0].strip()[9:-2]
        self.assertEqual(list(listed), common[:300])
        freq = [int(r[1]) for r in rows('common.tsv')]
        self.assertEqual(freq, sorted(freq, reverse=True))

    def test_given_each_key_then_its_first_root_is_its_commonest_as_a_character(self):
        freq = collections.defaultdict(int, {r[0]: int(r[1]) for r in rows('common.tsv')})
        by_key = collections.defaultdict(list)
        for key, root, *_ in rows('roots.tsv'):
            by_key[key].append(root)
        for key, roots in by_key.items():
            self.assertEqual(freq[roots[0]], max(freq[r] for r in roots), key)


class Layout(unittest.TestCase):
    GROUPS = {'1': 'bcdefg', '2': 'hijkl', '3': 'mnopqr', '4': 'stuv', '5': 'wxyz'}

    def setUp(self):
        self.key_of = {r[1]: r[0] for r in rows('roots.tsv')}
        self.hint_of = {r[1]: r[2] if len(r) > 2 else '' for r in rows('roots.tsv')}
        self.strokes = {r[0]: r[1] for r in rows('strokes.tsv')}

    def test_given_look_alike_roots_then_they_sit_on_one_key_or_keys_side_by_side(self):
        for look in ('土士', '己已巳', '日目白自'):
            keys = sorted({self.key_of[c] for c in look})
            self.assertLessEqual(ord(keys[-1]) - ord(keys[0]), len(keys) - 1, look)

    def test_given_a_root_outside_its_group_then_its_aid_names_a_root_of_its_key(self):
        outside = 0
        for root, key in self.key_of.items():
            if key in self.GROUPS[self.strokes[root][0]]:
                continue
            outside += 1
            hint = self.hint_of[root]
            named = [c for c in self.key_of if c != root and ('“%s”' % c in hint or '和%s同' % c in hint)]
            self.assertTrue(named, '%s on %s has no aid naming a root' % (root, key))
            self.assertTrue(all(self.key_of[c] == key for c in named), '%s: %s' % (root, hint))
        self.assertGreater(outside, 0)


class LargestRootAsSeen(unittest.TestCase):
    """The tutorial's rules of the largest root, over the built splits."""

    def test_given_a_竖_with_its_撇_and_点_then_no_part_cuts_them_off(self):
        excepted = {r[0]: r[1] for r in rows('rule_exceptions.tsv')}
        self.assertTrue(all(excepted.values()), 'every exception needs its reason')
        cut = rule_report.hangers_in_parts(DATA)
        self.assertEqual(sorted(set(cut) - set(excepted)), [])
        self.assertEqual(sorted(set(excepted) - set(cut)), [], 'exceptions no longer needed')

    def test_given_a_竖_cut_from_its_撇_and_点_then_the_measure_finds_it(self):
        written = {'牛': ['3112'], '八': ['34'], '丿': ['3'], '丶': ['4'], '未': ['11234'],
                   '丰': ['1112'], '三': ['111'], '小': ['234']}
        cases = [('311234', ['牛', '八'], 0), ('311234', ['丿', '未'], None),
                 ('111234', ['丰', '丿', '丶'], 0), ('111234', ['三', '小'], None)]
        for strokes, seq, want in cases:
            self.assertEqual(rule_report.hangers_cut(strokes, seq, written), want, seq)

    def test_given_the_tutorials_examples_then_the_table_splits_them_as_it_says(self):
        # char, roots the tutorial says it holds, roots it says it does not
        claims = [('朱', '丿 未', '牛 八'), ('束', '一 口 小', '木 中 八'),
                  ('截', '土 隹', '戈'), ('载', '土 车', '戈'),
                  ('在', '一 亻 土', '厂'), ('存', '一 亻 子', '厂'), ('有', '一 丿 月', '厂'),
                  ('侨', '亻 丿 大 丿 丨', ''), ('万', '一', '七'),
                  ('步', '止 小', '少'), ('涉', '止 小', '少'), ('频', '止 小', '少'),
                  ('甫', '用', ''), ('敷', '用', ''), ('派', '氵 厂', '彡 人'),
                  ('耕', '三 小', '丰 八'), ('赤', '土 丿 小', '八'), ('棘', '小', '八')]
        splits = split_report.load_splits(os.path.join(DATA, 'splits.tsv'))
        for c, held, not_held in claims:
            got = splits[c]
            for r in held.split():
                self.assertIn(r, got, c)
            for r in not_held.split():
                self.assertNotIn(r, got, c)


if __name__ == '__main__':
    unittest.main()
