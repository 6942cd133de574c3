"""Reading the hanzi package's character decompositions and the jieba word list."""

import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import chinese_text  # noqa: E402
from chinese_text import gb2312_chars  # noqa: E402,F401  decomp.gb2312_chars for its callers

# Stroke primitives of the decomposition data, by the five stroke classes.
STROKE_CLASS = {}
for _c in '一㇐㇀':
    STROKE_CLASS[_c] = '一'
for _c in '丨㇑亅㇚':
    STROKE_CLASS[_c] = '丨'
for _c in '丿㇒㇓':
    STROKE_CLASS[_c] = '丿'
for _c in '丶㇔㇏㇝':
    STROKE_CLASS[_c] = '丶'
for _c in '乙㇆㇈㇂㇕㇗㇛㇉㇃㇋㇠㇇㇄㇅㇊㇌㇍㇎㇟㇡㇢㇣㇙㇜㇞㇖㇘㇁乚乛𠃊𠃋𠃌𠃍𡿨':
    STROKE_CLASS[_c] = '乙'
STROKES = '一丨丿丶乙'

# How many times each repeat type repeats its one component.
REPEAT = {'ra': 2, 'rd': 2, 'rrefl': 2, 'rrefr': 2, 'r3tr': 3, 'r3a': 3,
          'r3d': 3, 'r3gw': 3, 'r3st': 3, 'r4sq': 4, 'r4a': 4, 'r4dia': 4,
          'r5x': 5, 'rst': 2, 'rstl': 2, 'rs': 2, 'rot': 1, 'rrotu': 1}

# Outer components written after what they enclose.
WRITTEN_LAST = set('辶廴⻌⻍⻎凵')


def load_decomp(hanzi_dir):
    path = os.path.join(hanzi_dir, 'lib', 'data', 'cjk-decomp.txt.js')
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = text[text.index('`') + 1:text.rindex('`')]
    table = {}
    for line in text.split('\n'):
        m = re.match(r'^(.+?):([^()]*)\(([^()]*)\)', line)
        if not m:
            continue
        parts = [p for p in m.group(3).split(',') if p]
        table[m.group(1)] = (m.group(2), parts)
    return table


def children(table, comp):
    """The components of comp in writing order, or None for a primitive."""
    entry = table.get(comp)
    if entry is None:
        return None
    kind, parts = entry
    base = kind.split('/')[0]
    if not parts:
        return None
    if base in REPEAT:
        if len(parts) != 1:
            return parts
        if parts[0] == comp:
            return None
        return parts * REPEAT[base]
    if len(parts) == 1:
        # A variant form or a self reference: no finer split.
        return None if parts[0] == comp else None
    if base in ('sbl', 'sb') and parts[0] in WRITTEN_LAST:
        return parts[1:] + parts[:1]
    if base in ('wt', 'wtl') and len(parts) == 2:
        # The small piece on top is written first: 米 半 主 白 生.
        return parts[::-1]
    return parts


def variant_of(table, comp):
    """For a variant form (mt, ml, msp, me ...), the component it varies."""
    entry = table.get(comp)
    if entry and len(entry[1]) == 1 and entry[0].split('/')[0] not in REPEAT:
        if entry[1][0] != comp:
            return entry[1][0]
    return None


def load_jieba(path):
    """(word, freq, pos) of every line."""
    out = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                out.append((parts[0], int(parts[1]), parts[2] if len(parts) > 2 else ''))
    return out


def in_gb2312(c):
    try:
        return len(c.encode('gb2312')) == 2
    except UnicodeEncodeError:
        return False


def read_texts(patterns):
    """The texts of every file the glob patterns match (.gz read unpacked),
    in name order; a pattern that matches nothing is an error."""
    texts = []
    for pattern in patterns:
        paths = sorted(glob.glob(pattern))
        if not paths:
            raise FileNotFoundError('no file matches %s' % pattern)
        texts += [chinese_text.read_text(path) for path in paths]
    return texts


def count_words(texts, vocab, max_len):
    """How often each word of vocab occurs in the texts, the longest word
    first at each place (forward maximum matching over runs of Chinese
    characters); a character no word covers counts as itself."""
    counts = {}
    for text in texts:
        for run in re.findall('[\u4e00-\u9fff]+', text):
            i = 0
            while i < len(run):
                for n in range(min(max_len, len(run) - i), 0, -1):
                    w = run[i:i + n]
                    if n == 1 or w in vocab:
                        counts[w] = counts.get(w, 0) + 1
                        i += n
                        break
    return counts


def mix_corpus(words, counts, weight):
    """The word list with the corpus counts added, scaled so the corpus
    weighs `weight` times the word list's own total; words only the corpus
    has join as single characters with no part of speech."""
    own = sum(f for _, f, _ in words)
    seen = sum(counts.values())
    if not seen:
        return words
    scale = weight * own / seen
    out, listed = [], set()
    for word, f, pos in words:
        out.append((word, f + round(counts.get(word, 0) * scale), pos))
        listed.add(word)
    for word in sorted(counts):
        if word not in listed:
            out.append((word, round(counts[word] * scale), ''))
    return out
