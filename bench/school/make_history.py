#!/usr/bin/env python3
"""Writes a history.jsonl of N runs in the program's own line format, spread
over a folder's learners, with the misses and hints a class makes.

    make_history.py --runs N --out FILE [--learners K] [--seed S] [--damaged]

One learner (LI明, the registry's first) makes most of the runs, so their
page is the largest; the runs of a day follow each other a few minutes
apart over the years the runs take. --damaged cuts one line short in the
middle, as a crash would leave it.
"""

import argparse
import datetime
import json
import random

KINDS = ["roots", "characters", "words", "article", "free"]
ROOTS = "一丨丿丶乙十口木日月土山人大女子王禾火"
CHARS = "的一是了不在有人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经"
PUNCT = "，。、；：？！“”（）"
MAIN = "LI明"


def learner_name(k):
    return MAIN if k == 0 else "学生%d" % k


def gb_hex(name):
    return name.encode("gb2312").hex()


def misses(rng, pool, most):
    return {c: rng.randint(1, 3) for c in rng.sample(pool, rng.randint(0, most))}


def line(rng, when, name, kind):
    seconds = rng.randint(20, 600)
    speed = rng.randint(5, 120)
    count = speed * seconds // 60
    o = {"v": 1, "time": when.strftime("%Y-%m-%dT%H:%M:%S"), "learner": name,
         "learner_gb": gb_hex(name), "kind": kind, "seconds": seconds, "count": count, "speed": speed}
    pool = ROOTS if kind == "roots" else CHARS + (PUNCT if kind == "article" else "")
    if kind == "article":
        o["accuracy"] = "%.2f" % rng.uniform(60, 100)
        o["effective_speed"] = speed * 9 // 10
    o["errors"] = misses(rng, pool, 4)
    o["hints"] = misses(rng, pool, 2)
    if kind == "article":
        o["article"] = rng.randint(0, 9)
    if rng.random() < 0.02:
        o["abandoned"] = True
    return json.dumps(o, ensure_ascii=False, separators=(",", ":"))


def write(path, runs, learners, seed, damaged):
    rng = random.Random(seed)
    # About three years for the largest file; smaller ones take fewer days.
    per_day = max(1, runs // 1100)
    when = datetime.datetime(2024, 1, 8, 8, 0, 0)
    with open(path, "w", encoding="utf-8") as f:
        for i in range(runs):
            if i and i % per_day == 0:
                when = when.replace(hour=8, minute=0, second=0) + datetime.timedelta(days=1)
            else:
                when += datetime.timedelta(seconds=rng.randint(1, 40))
            k = 0 if rng.random() < 0.8 or learners == 1 else rng.randint(1, learners - 1)
            text = line(rng, when, learner_name(k), rng.choice(KINDS))
            if damaged and i == runs // 2:
                text = text[: len(text) // 2]
            f.write(text + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--learners", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--damaged", action="store_true")
    a = ap.parse_args()
    write(a.out, a.runs, a.learners, a.seed, a.damaged)


if __name__ == "__main__":
    main()
