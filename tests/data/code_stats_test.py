#!/usr/bin/env python3
"""tools/code_stats on a small table whose costs are counted by hand.

    code_stats_test.py SORVAN_TABLE_TOOL SOURCE_DIR WORK_DIR
"""

import os
import subprocess
import sys
import unittest

TOOL, SOURCE, WORK = sys.argv[1:4]
del sys.argv[1:4]

# b: two roots; bb: one character; bcd: two (Space, then '2'); bcde: two (the
# first commits itself, the second needs '5'); bcdf: one; bbbb: a word
# group; cd: eleven characters, so the eleventh is first on the second page.
# Every other key carries 丫, as every key must carry a root.
TABLE = ''.join('%s\t丫\n' % k for k in 'cdefghijklmnopqrstuvwxyz') + """b\t一
b\t十
bb\t二
bcd\t木
bcd\t林
bcde\t果
bcde\t菜
bcdf\t森
bbbb\t十一
""" + ''.join('cd\t%s\n' % c for c in '甲乙丙丁戊己庚辛壬癸子')


class CodeStats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(WORK, exist_ok=True)
        src = os.path.join(WORK, 'stats_table.tsv')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(TABLE)
        cls.table = os.path.join(WORK, 'stats_table.dat')
        subprocess.run([TOOL, 'compile', src, cls.table], check=True)

    def stats(self, text):
        path = os.path.join(WORK, 'stats_text.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        out = subprocess.run([sys.executable, os.path.join(SOURCE, 'tools/code_stats/code_stats.py'),
                              self.table, path], check=True, capture_output=True, text=True).stdout
        return out.splitlines()

    def test_given_each_kind_of_candidate_when_typed_then_every_key_counts(self):
        # 一 b_ 2, 十 b2 2, 二 bb_ 3, 木 bcd_ 4, 林 bcd2 4, 果 bcde 4, 菜 bcde2 5,
        # 森 bcdf 4, 十 一 2 + 2, 乙 cd2 3, 子 cd._ 4: 39 keys for 12 characters;
        # a digit for 十 林 菜 十 乙. As words, 十一 takes bbbb: 4 keys, no digit.
        lines = self.stats('一十二，木林果菜森 十一乙子。ok')
        self.assertEqual(lines[0], 'characters: 12 (0 Chinese characters outside GB2312 '
                                   'levels 1-2 skipped, 0 without a code)')
        # 十 (twice) is a root chosen with a digit after its key.
        self.assertEqual(lines[1], 'typed singly: 3.250 keys per character; '
                                   'a digit for 41.67% of characters (16.67% a root chosen '
                                   'among its key\'s roots, 25.00% any other)')
        self.assertEqual(lines[2], 'with word groups: 3.250 keys per character; 1 word groups '
                                   '(16.7% of the characters), a digit for 0.00% of them')
        # 一 十 share b, 木 林 bcd, 果 菜 bcde, and the eleven of cd.
        self.assertEqual(lines[3], 'full codes: 17 of 6763 characters (0.25%) share theirs '
                                   'with another character')

    def test_given_characters_without_code_or_outside_gb2312_then_they_are_counted_apart(self):
        lines = self.stats('一人丄')
        self.assertEqual(lines[0], 'characters: 2 (1 Chinese characters outside GB2312 '
                                   'levels 1-2 skipped, 1 without a code)')
        self.assertEqual(lines[1], 'typed singly: 1.000 keys per character; '
                                   'a digit for 0.00% of characters (0.00% a root chosen '
                                   'among its key\'s roots, 0.00% any other)')


if __name__ == '__main__':
    unittest.main()
