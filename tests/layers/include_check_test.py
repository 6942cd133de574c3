#!/usr/bin/env python3
"""The include check on small trees: each forbidden edge is found and named,
the edges the layers allow pass."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_check  # noqa: E402

# (including file, include line, the rule it breaks or None)
CASES = [
    ("ui/window.cpp", '#include "lessons/practice.h"', "ui/ includes no lessons/"),
    ("users/lfb.cpp", '#include "lessons/practice.h"', "only its own layer and the layers below"),
    ("lessons/practice.cpp", '#include "typing_test/testsorvan.h"',
     "only its own layer and the layers below"),
    ("users/user.cpp", '#include "typing_test/testfree.h"', "only its own layer and the layers below"),
    ("hanzi/hanzi.cpp", "#include <SDL2/SDL.h>", "includes SDL"),
    ("machine/video.cpp", '#include "platform/platform.h"', "machine/ includes nothing of the system"),
    ("users/user.cpp", '#include "frontend/headless/screen_dump.h"', "includes frontend/"),
    ("base/screen.cpp", '#include "machine/machine.h"', "base/ includes nothing above it"),
    ("platform/files.cpp", '#include "hanzi/hanzi.h"', "platform/ includes only base/ and machine/"),
    ("engine/sorvan_tabl.cpp", '#include "engine/ssorvan.h"', "the code table includes nothing"),
    ("engine/sorvan_tabl.h", '#include "ui/getkey.h"', "the code table includes nothing"),
    ("hanzi/hanzi.cpp", '#include "engine/ssorvan.h"', "only its own layer and the layers below"),
    ("tools/x/main.cpp", '#include "engine/ssorvan.h"', "tools/ read the code table only"),
    ("extra/thing.cpp", '#include "base/screen.h"', "every source folder has its place"),
    ("progress/history.cpp", '#include "users/user.h"', "only its own layer and the layers below"),
    ("progress/run_log.cpp", '#include "frontend/options.h"', "includes frontend/"),
    ("engine/ssorvan.cpp", '#include "ui/window.h"', None),
    ("users/lfb.cpp", '#include "ui/reader.h"', None),
    ("typing_test/testsorvan.cpp", '#include "ui/section_file.h"', None),
    ("typing_test/testfree.cpp", '#include "lessons/practice.h"', None),
    ("lessons/practice.h", '#include "progress/run_log.h"', None),
    ("progress/history.cpp", '#include "platform/platform.h"', None),
    ("shell/system_main.cpp", '#include "users/user.h"', None),
    ("frontend/sdl/sdl_host.h", "#include <SDL2/SDL.h>", None),
    ("frontend/sdl/sdl_host.cpp", '#include "shell/host.h"', None),
    ("frontend/main.cpp", '#include "report/report.h"', None),
    ("frontend/sdl/sdl_host.cpp", '#include "platform/platform.h"', "a host sees only the machine and the door"),
    ("frontend/headless/screen_dump.cpp", '#include "hanzi/hanzi.h"', "a host sees only the machine and the door"),
    ("frontend/main.cpp", '#include "shell/startup.h"', "a host sees only the machine and the door"),
    ("machine/rom_font.cpp", '#include "rom_font.inc"', None),
    ("tools/x/main.cpp", '#include "engine/sorvan_tabl.h"', None),
    ("tools/x/main.cpp", '#include "hanzi/font_layout.h"', None),
    ("tools/x/main.cpp", '#include "hanzi/hanzi.h"', "tools/ read the code table only"),
    ("report/report.cpp", '#include "users/registry.h"', None),
    ("report/page.cpp", '#include "frontend/options.h"', "only its own layer and the layers below"),
    ("users/lfb.cpp", '#include "report/report.h"', "only its own layer and the layers below"),
    ("report/svg.cpp", "#include <SDL2/SDL.h>", "includes SDL"),
    ("tests/ui/menu_test.cpp", '#include "frontend/headless/screen_dump.h"', None),
]


class IncludeCheck(unittest.TestCase):
    def test_given_one_include_when_checked_then_only_a_forbidden_edge_is_reported(self):
        for src, line, rule in CASES:
            with self.subTest(src=src, line=line), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(src)), exist_ok=True)
                with open(os.path.join(root, src), "w") as f:
                    f.write("// fixture\n" + line + "\n")
                found = include_check.violations(root)
                if rule is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(found, "nothing reported")
                    self.assertEqual((found[0][0], found[0][1]), (src, 2))
                    self.assertIn(rule, found[0][3])

    def test_given_a_build_tree_inside_the_root_when_checked_then_it_is_not_read(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "build", "ui"))
            open(os.path.join(root, "build", "CMakeCache.txt"), "w").close()
            with open(os.path.join(root, "build", "ui", "gen.cpp"), "w") as f:
                f.write('#include "lessons/reader.h"\n')
            self.assertEqual(include_check.violations(root), [])


class Layers(unittest.TestCase):
    def test_given_the_build_s_layer_list_when_read_then_the_check_holds_the_same_order(self):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, "layers.cmake")
            with open(path, "w") as f:
                f.write('set(SORVAN_LAYERS\n  "machine base"  # the bottom\n  "platform"\n  "ui"\n)\n')
            self.assertEqual(include_check.read_layers(path), [{"machine", "base"}, {"platform"}, {"ui"}])
        self.assertEqual(include_check.LAYERS, include_check.read_layers(include_check.LAYERS_FILE))
        self.assertLess(include_check.RANK["users"], include_check.RANK["lessons"])
        self.assertLess(include_check.RANK["lessons"], include_check.RANK["typing_test"])


if __name__ == "__main__":
    unittest.main()
