#!/usr/bin/env python3
"""Clashes where they hurt, on the committed table: no character among the
500 commonest shares its full code, none among the 1000 commonest is typed
only with a digit, but the listed exceptions with their reasons.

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


if __name__ == '__main__':
    unittest.main()
