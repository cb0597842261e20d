#!/usr/bin/env python3
"""The module-links check on small made-up trees: what it must find and what it must let pass."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-module-links')
_loader = importlib.machinery.SourceFileLoader('check_module_links', CHECK)
_spec = importlib.util.spec_from_loader('check_module_links', _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)
check.ALLOWED = {}  # the project's allowances name targets these trees do not have

# Three modules: engine_low <- engine_mid <- game_top (each links the one before).
FILES = {
    'engine/low/low.hpp': '#pragma once\n',
    'engine/low/low.cpp': '#include "engine/low/low.hpp"\n',
    'engine/mid/mid.hpp': '#pragma once\n#include "engine/low/low.hpp"\n',
    'engine/mid/mid.cpp': '#include "engine/mid/mid.hpp"\n',
    'game/top/top.cpp': '#include "engine/mid/mid.hpp"\n#include "engine/low/low.hpp"\n',
}
TARGETS = [  # name, folder, sources, links
    ('engine_low', 'engine/low', ['low.cpp'], []),
    ('engine_mid', 'engine/mid', ['mid.cpp'], ['engine_low']),
    ('game_top', 'game/top', ['top.cpp'], ['engine_mid']),
]
DOC = """# Modules

| target | folder | job | links |
|---|---|---|---|
| `engine_low` | engine/low | the bottom | - |
| `engine_mid` | engine/mid | the middle | low |
| `game_top` | game/top | the top | mid |
"""


class ModuleLinksCheck(unittest.TestCase):
    def run_check(self, files=None, targets=None, doc=None):
        files = dict(FILES if files is None else files)
        targets = TARGETS if targets is None else targets
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            graph = os.path.join(root, 'module_graph.tsv')
            with open(graph, 'w') as f:
                for name, folder, sources, links in targets:
                    absolute = ';'.join(os.path.join(root, folder, s) for s in sources)
                    f.write(f'{name}\tSTATIC_LIBRARY\t{os.path.join(root, folder)}\t{absolute}\t{";".join(links)}\n')
            args = ['check-module-links', '--graph', graph, '--root', root]
            if doc is not None:
                page = os.path.join(root, 'modules.md')
                with open(page, 'w') as f:
                    f.write(doc)
                args += ['--doc', page]
            out = io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                sys.argv = args
                code = check.main()
            return code, out.getvalue().replace(os.path.realpath(root) + os.sep, '').replace(root + os.sep, '')

    def test_includes_that_follow_the_links_directly_or_through_a_module_pass(self):
        code, out = self.run_check(doc=DOC)
        self.assertEqual(code, 0, out)

    def test_an_include_of_a_module_not_linked_is_found(self):
        files = dict(FILES)
        files['engine/low/low.cpp'] += '#include "engine/mid/mid.hpp"\n'
        code, out = self.run_check(files=files)
        self.assertEqual(code, 1)
        self.assertIn('engine/low/low.cpp (engine_low): includes engine/mid/mid.hpp of engine_mid', out)

    def test_a_cycle_is_found(self):
        targets = [(n, d, s, l + (['game_top'] if n == 'engine_low' else [])) for n, d, s, l in TARGETS]
        code, out = self.run_check(targets=targets)
        self.assertEqual(code, 1)
        self.assertIn('cycle: engine_low -> game_top -> engine_mid -> engine_low', out)

    def test_an_allowed_edge_covers_its_include_and_must_still_occur(self):
        files = dict(FILES)
        files['engine/low/low.cpp'] += '#include "engine/mid/mid.hpp"\n'
        check.ALLOWED = {('engine_low', 'engine_mid'): 'waits for a move'}
        try:
            self.assertEqual(self.run_check(files=files)[0], 0)
            code, out = self.run_check()
        finally:
            check.ALLOWED = {}
        self.assertEqual(code, 1)
        self.assertIn('allowed but no longer found (drop it from the list): engine_low -> engine_mid', out)

    def test_the_table_must_give_each_library_its_folder_and_its_links(self):
        cases = [
            ('a missing link', DOC.replace('| the middle | low |', '| the middle | - |'),
             'engine_mid links engine_low, which its row leaves out'),
            ('a link too many', DOC.replace('| the top | mid |', '| the top | mid, low |'),
             'the row of game_top gives engine_low, which it does not link'),
            ('another folder', DOC.replace('| engine/mid |', '| engine/middle |'),
             'engine_mid is in engine/mid, the row says engine/middle'),
            ('no row', DOC.replace('| `game_top` | game/top | the top | mid |\n', ''),
             'library game_top (game/top) has no row in the module table'),
            ('a row of no target', DOC + '| `engine_gone` | engine/gone | - | - |\n',
             'the row of engine_gone names no target'),
        ]
        for what, doc, finding in cases:
            with self.subTest(what):
                code, out = self.run_check(doc=doc)
                self.assertEqual(code, 1, out)
                self.assertIn(finding, out)


if __name__ == '__main__':
    unittest.main()
