#!/usr/bin/env python3
"""Holds every #include of the tree to the layers the build declares.

Reads each `#include "..."` and `#include <SDL...>` line of the C++ sources
under ROOT and prints FILE:LINE, the include and the rule it breaks; exits 1
when any rule is broken.

usage: include_check.py ROOT
"""

import os
import re
import sys

# The layers as the build declares them, from the bottom up: a folder may
# include its own layer and the layers below it. machine/ and base/ stand side
# by side at the bottom and know nothing of each other (rules below).
LAYERS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                           "layers.cmake")


def read_layers(path):
    """The layers of a cmake file's set(SORVAN_LAYERS "a b" "c" ...), bottom first."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"set\(\s*SORVAN_LAYERS\s+(.*?)\)", text, re.S)
    if not m:
        raise ValueError(f"{path}: no set(SORVAN_LAYERS ...)")
    body = "\n".join(line.split("#", 1)[0] for line in m.group(1).splitlines())
    return [set(layer.split()) for layer in re.findall(r'"([^"]*)"', body)]


LAYERS = read_layers(LAYERS_FILE)
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
SYSTEM = {"base", "platform", "shell", "hanzi", "ui", "engine", "progress", "lessons", "typing_test",
          "users"}
SCREENS = {"lessons", "typing_test", "users", "shell"}
# Folders that stand outside the layers and may include anything.
FREE = {"tests", "bench"}
CODE_TABLE = ("engine/sorvan_tabl.h", "engine/sorvan_tabl.cpp", "engine/sorvan_tabl_layout.h")
# The font file's layout: constants and small helpers, for the tools too.
FONT_LAYOUT = "hanzi/font_layout.h"

SOURCE_EXTENSIONS = (".cpp", ".h", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<(SDL[^>]*)>)')


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else ""


def is_code_table(path):
    return path in CODE_TABLE


# Each rule: its text, whether it covers the including file, whether the
# include breaks it. `src` is the including file, `dst` the included path
# (None for an SDL header) and `sdl` whether it is an SDL header.
# What a host may include of the rest of the tree: the machine and the door
# (and the report, a host-side tool of its own).
HOST_DOOR = ("shell/host.h", "report/report.h")

RULES = [
    ("a host sees only the machine and the door (shell/host.h)",
     lambda src: folder_of(src) == "frontend",
     lambda src, dst, sdl: dst is not None
     and folder_of(dst) not in {"frontend", "machine", ""} and dst not in HOST_DOOR),
    ("nothing outside frontend/ and tests/ includes SDL",
     lambda src: folder_of(src) not in {"frontend", "tests"},
     lambda src, dst, sdl: sdl),
    ("nothing in the system folders or machine/ includes frontend/",
     lambda src: folder_of(src) in SYSTEM | {"machine"},
     lambda src, dst, sdl: dst is not None and folder_of(dst) == "frontend"),
    ("machine/ includes nothing of the system",
     lambda src: folder_of(src) == "machine",
     lambda src, dst, sdl: dst is not None and folder_of(dst) in SYSTEM),
    ("base/ includes nothing above it",
     lambda src: folder_of(src) == "base",
     lambda src, dst, sdl: dst is not None and folder_of(dst) not in {"base", ""}),
    ("platform/ includes only base/ and machine/",
     lambda src: folder_of(src) == "platform",
     lambda src, dst, sdl: dst is not None
     and folder_of(dst) not in {"platform", "base", "machine", ""}),
    ("the code table includes nothing of ui/, hanzi/, the composer or the screens",
     is_code_table,
     lambda src, dst, sdl: dst is not None
     and (folder_of(dst) in {"ui", "hanzi"} | SCREENS or dst.startswith("engine/ssorvan"))),
    ("ui/ includes no lessons/, users/ or typing_test/",
     lambda src: folder_of(src) == "ui",
     lambda src, dst, sdl: dst is not None
     and folder_of(dst) in {"lessons", "users", "typing_test"}),
    ("tools/ read the code table only through its loader, lookups and file layout, and the font"
     " only through its layout",
     lambda src: folder_of(src) == "tools",
     lambda src, dst, sdl: dst is not None
     and folder_of(dst) not in {"tools", "platform", "base", "machine", ""}
     and not is_code_table(dst) and dst != FONT_LAYOUT),
    ("a folder includes only its own layer and the layers below it",
     lambda src: folder_of(src) in RANK,
     lambda src, dst, sdl: dst is not None and folder_of(dst) in RANK
     and RANK[folder_of(dst)] > RANK[folder_of(src)]),
]


def sources(root):
    """Paths (relative, with '/') of the C++ sources under root, build trees left out."""
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def violations(root):
    """(file, line, include, rule) for every include that breaks a rule."""
    found = []
    for src in sources(root):
        top = folder_of(src)
        if top in FREE:
            continue
        with open(os.path.join(root, src), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, text in enumerate(lines, 1):
            m = INCLUDE.match(text)
            if not m:
                continue
            dst, sdl = m.group(1), m.group(2) is not None
            if top not in RANK and top not in {"tools"}:
                found.append((src, number, text.strip(),
                              "every source folder has its place in the layers of include_check.py"))
                break
            for rule, covers, breaks in RULES:
                if covers(src) and breaks(src, dst, sdl):
                    found.append((src, number, text.strip(), rule))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = violations(argv[1])
    for src, number, text, rule in found:
        print(f"{src}:{number}: {text}: {rule}")
    if found:
        print(f"{len(found)} forbidden include(s)")
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
