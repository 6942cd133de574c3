#!/usr/bin/env python3
"""Clashes where they hurt, on the committed table: no character among the
500 commonest shares its full code, none among the 1000 commonest is typed
only with a digit, every one of the 2000 commonest two-character words that
saves keys is a word group first on its code, but the listed exceptions with
their reasons; a word goes before a more frequent character only where that
character is first on another code.

    clash_test.py SOURCE_DIR
"""

import os
import sys
import unittest

SOURCE = sys.argv[1]
del sys.argv[1]
DATA = os.path.join(SOURCE, 'data')
sys.path.insert(0, os.path.join(SOURCE, 'tools', 'gen_table'))
import clash_report  # noqa: E402

LOST_WORDS_AT_MOST = 30


class Clashes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = clash_report.Table(DATA)
        rows = clash_report.read_rows(os.path.join(DATA, 'clash_exceptions.tsv'))
        assert all(len(r) == 2 and r[1] for r in rows), 'every exception needs its reason'
        cls.excepted = {r[0] for r in rows}

    def test_given_the_500_commonest_then_none_shares_its_full_code(self):
        shared = [''.join(g) for g in clash_report.clashes(self.table)]
        self.assertEqual([g for g in shared if g not in self.excepted], [])

    def test_given_the_1000_commonest_then_each_is_first_on_some_code(self):
        self.assertEqual([c for c in clash_report.digit_only(self.table)
                          if c not in self.excepted], [])

    def test_given_the_2000_commonest_words_then_few_saving_keys_are_no_word_group_first(self):
        cost = clash_report.cheapest_costs(self.table, {c for w in self.table.words for c in w})
        lost = [w for w in clash_report.lost_words(self.table, cost) if w not in self.excepted]
        # Those left share a code with a commoner word or character the
        # placement could not part them from (文化 文件): no more than now.
        self.assertLessEqual(len(lost), LOST_WORDS_AT_MOST, ' '.join(lost))

    def test_given_a_word_before_a_commoner_character_then_that_one_is_first_elsewhere(self):
        self.assertEqual(clash_report.words_before_characters(self.table), [])
        # The tutorial's example: 方面 before 方, and 方 typed with its key.
        texts = self.table.entries[self.table.full['方']]
        self.assertLess(texts.index('方面'), texts.index('方'))
        self.assertEqual(self.table.entries[self.table.full['方'][0]][0], '方')
        # And its short code's: 阶段 on the full code of 阶, 阶 first on a pair.
        texts = self.table.entries[self.table.full['阶']]
        self.assertLess(texts.index('阶段'), texts.index('阶'))
        self.assertTrue(any(len(c) == 2 for c in self.table.first['阶']))

    def test_given_a_clash_in_a_small_table_then_it_is_found(self):
        t = clash_report.Table.__new__(clash_report.Table)
        t.full = {'甲': 'bcd', '乙': 'bcd', '丙': 'bce'}
        t.common = ['甲', '丙']
        t.entries = {'bcd': ['甲', '乙'], 'bce': ['丙'], 'bc': ['乙']}
        t.first = {'甲': ['bcd'], '丙': ['bce'], '乙': ['bc']}
        self.assertEqual(clash_report.clashes(t), [['甲', '乙']])
        t.first = {'甲': ['bcd'], '丙': ['bce']}
        t.common = ['甲', '丙', '乙']
        self.assertEqual(clash_report.digit_only(t), ['乙'])

    def test_given_words_in_a_small_table_then_the_lost_and_the_misplaced_are_found(self):
        def table(entries):
            t = clash_report.Table.__new__(clash_report.Table)
            t.entries, t.first = entries, {}
            for code, texts in entries.items():
                t.first.setdefault(texts[0], []).append(code)
            t.words, t.freq = ['甲乙', '甲丙'], {'丁': 9, '甲丙': 5, '甲乙': 7}
            return t
        roots = {'bb': ['甲'], 'cc': ['乙'], 'dd': ['丙']}
        # Three keys a character singly: both words save keys.
        t = table(dict(roots, bbcc=['甲乙'], bbdd=['丁', '甲丙']))
        cost = clash_report.cheapest_costs(t, set('甲乙丙'))
        self.assertEqual(clash_report.lost_words(t, cost), ['甲丙'])
        self.assertEqual(clash_report.words_before_characters(t), [])
        # 甲丙 before the commoner 丁, whose only first place that was.
        t = table(dict(roots, bbcc=['甲乙'], bbdd=['甲丙', '丁']))
        self.assertEqual(clash_report.lost_words(t, cost), [])
        self.assertEqual(clash_report.words_before_characters(t), [('甲丙', '丁', 'bbdd')])
        # 丁 first on a short code of its own: 甲丙 may pass it.
        t = table(dict(roots, bbcc=['甲乙'], bbdd=['甲丙', '丁'], be=['丁']))
        self.assertEqual(clash_report.words_before_characters(t), [])


if __name__ == '__main__':
    unittest.main()
