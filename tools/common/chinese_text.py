"""What the Python tools share about Chinese text: the GB2312 characters the
code covers, and reading a text file as it comes (.gz read unpacked)."""

import gzip


def gb2312_chars():
    """The level-1 and level-2 characters of GB2312, in code order."""
    out = []
    for b1 in range(0xB0, 0xF8):
        for b2 in range(0xA1, 0xFF):
            try:
                out.append(bytes([b1, b2]).decode('gb2312'))
            except UnicodeDecodeError:
                pass
    return out


def read_text(path):
    """A UTF-8 text file's text; a byte that is no UTF-8 becomes U+FFFD."""
    opener = gzip.open if path.endswith('.gz') else open
    with opener(path, 'rt', encoding='utf-8', errors='replace') as f:
        return f.read()
