#!/usr/bin/env python3
"""The table generator's corpus counts: words found longest first, counts
scaled against the word list, files read by their patterns.

    corpus_test.py SOURCE_DIR WORK_DIR
"""

import gzip
import os
import shutil
import sys
import unittest

SOURCE, WORK = sys.argv[1:3]
del sys.argv[1:3]
sys.path.insert(0, os.path.join(SOURCE, 'tools', 'gen_table'))
import decomp  # noqa: E402


class Corpus(unittest.TestCase):
    def test_given_nested_words_when_counted_then_the_longest_is_taken_at_each_place(self):
        vocab = {'中华', '人民', '共和国', '中华人民共和国', '成立', '立了'}
        counts = decomp.count_words(['中华人民共和国成立了。人民 ok 中华'], vocab, 7)
        # 了 is in no word that starts there; 人民 after the full stop; the
        # run is cut at the blank and the Latin letters.
        self.assertEqual(counts, {'中华人民共和国': 1, '成立': 1, '了': 1, '人民': 1, '中华': 1})
        # A word longer than the longest allowed is not looked for.
        self.assertEqual(decomp.count_words(['中华人民共和国'], vocab, 3),
                         {'中华': 1, '人民': 1, '共和国': 1})

    def test_given_counts_when_mixed_then_they_weigh_the_share_asked_of_the_list(self):
        words = [('甲', 90, 'n'), ('乙', 10, 'v')]
        mixed = decomp.mix_corpus(words, {'甲': 1, '丙': 3}, 0.5)
        # The corpus weighs half the list's 100: 50 spread over its 4 counts.
        self.assertEqual(mixed, [('甲', 90 + 12, 'n'), ('乙', 10, 'v'), ('丙', 38, '')])
        self.assertEqual(decomp.mix_corpus(words, {}, 0.5), words)

    def test_given_patterns_when_read_then_gz_is_unpacked_and_a_pattern_matching_nothing_fails(self):
        work = os.path.join(WORK, 'texts')
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        with gzip.open(os.path.join(work, 'a.gz'), 'wt', encoding='utf-8') as f:
            f.write('人民')
        with open(os.path.join(work, 'b.txt'), 'w', encoding='utf-8') as f:
            f.write('中华')
        self.assertEqual(decomp.read_texts([os.path.join(work, 'a.gz'), os.path.join(work, '*.txt')]),
                         ['人民', '中华'])
        with self.assertRaises(FileNotFoundError):
            decomp.read_texts([os.path.join(work, 'none*.gz')])


if __name__ == '__main__':
    unittest.main()
