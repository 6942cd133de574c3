"""Checks a split against the character's strokes in writing order.

Strokes are strings of the digits 1..5 (横 竖 撇 点 折, data/strokes.tsv). A
root may be written in more than one way (车 as 1512 alone, 1521 at the left
of 轮); every way it is written is one of its forms. The code's conventions:
an enclosing frame (囗 匚) is one root that comes first, although its closing
stroke is written after what it holds."""

# Frames whose last stroke closes them after what they hold.
CLOSING_FRAMES = {'囗', '匚'}


def adds_up(char_strokes, roots, forms):
    """Whether the roots have as many strokes as the character."""
    return sum(len(forms[r][0]) for r in roots) == len(char_strokes)


def follows(char_strokes, roots, forms):
    """How the roots spell the strokes: 'order' in writing order, 'frame'
    by the frame convention, None when they do not."""
    return _match(char_strokes, roots, forms, 0, 0, None)


def _match(s, roots, forms, i, pos, pending, held=0):
    """Matches roots[i:] from stroke pos; pending is a frame's closing stroke
    still to come, after the held (at least one) roots it encloses."""
    if pending is not None and held > 0 and s.startswith(pending, pos):
        if _match(s, roots, forms, i, pos + len(pending), None):
            return 'frame'
    if i == len(roots):
        return 'order' if pending is None and pos == len(s) else None
    r = roots[i]
    for form in forms[r]:
        if s.startswith(form, pos):
            got = _match(s, roots, forms, i + 1, pos + len(form), pending, held + 1)
            if got:
                return 'frame' if pending is not None else got
        if r in CLOSING_FRAMES and pending is None and i + 1 < len(roots):
            body, close = form[:-1], form[-1]
            if s.startswith(body, pos) and _match(s, roots, forms, i + 1, pos + len(body), close):
                return 'frame'
    return None


def best_split(char_strokes, candidates, forms, known=(), prefer=()):
    """The split into candidate roots that spells the strokes (by writing
    order or the frame convention) at the least cost: a root the data sees in
    the character (known) costs 1, any other 3.5; a frame
    root only where the preferred roots hold it; then the one that keeps most
    of the preferred roots' strokes, then the largest roots first. None when
    no split spells them."""
    s = char_strokes
    known, prefer = set(known), set(prefer)
    memo = {}

    def best(pos, pending, held):
        key = (pos, pending, held)
        if key in memo:
            return memo[key]
        found = None

        def consider(score):
            nonlocal found
            if score is not None and (found is None or score < found):
                found = score

        def extend(r, form, rest):
            if rest is not None:
                consider((rest[0] + (1 if r in known else 3.5),
                          rest[1] - (len(form) if r in prefer else 0),
                          (-len(form),) + rest[2], (r,) + rest[3]))

        if pending is not None and held and s.startswith(pending, pos):
            consider(best(pos + len(pending), None, False))
        if pos == len(s) and pending is None:
            consider((0, 0, (), ()))
        for r in candidates:
            if r in CLOSING_FRAMES and r not in prefer:
                continue  # a frame only where the data sees one
            for form in forms[r]:
                if s.startswith(form, pos):
                    extend(r, form, best(pos + len(form), pending, pending is not None))
                if (r in CLOSING_FRAMES and pending is None and pos + len(form) < len(s)
                        and s.startswith(form[:-1], pos)):
                    extend(r, form, best(pos + len(form) - 1, form[-1], False))
        memo[key] = found
        return found

    got = best(0, None, False)
    return list(got[3]) if got else None
