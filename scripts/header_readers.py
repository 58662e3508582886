#!/usr/bin/python3
"""How many translation units read a header.

Follows the quoted includes of the tree as written (no preprocessor: an
include inside `#if` counts) from every `.cpp`, each on its own as outside a
unity batch, and counts for each header given the units that read it, by
folder, and the files that include it themselves. A header is named as it is
included (`engine/engine.h`); two headers joined by `+` count the units that
read both.

  scripts/header_readers.py engine/engine.h model/workbook.h engine/engine.h+model/workbook.h
"""
import argparse
import collections
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOPS = ("src", "apps", "tests", "bench", "tools", "fuzz")
# The include folders of the targets, in the order CMake passes them.
INCLUDE_DIRS = ("src", "tests", "apps/yxo-sheets-cli", "fuzz", "bench", "tests/io/image")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


class Graph:
    def __init__(self, root):
        self.root = root
        self.edges = {}
        self.closures = {}

    def resolve(self, name, includer):
        for base in [os.path.dirname(includer)] + [os.path.join(self.root, d) for d in INCLUDE_DIRS]:
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None  # a system header or a generated one

    def includes(self, path):
        if path not in self.edges:
            with open(path, encoding="utf-8", errors="replace") as f:
                names = INCLUDE.findall(f.read())
            self.edges[path] = [p for p in (self.resolve(n, path) for n in names) if p]
        return self.edges[path]

    def reads(self, path):
        """Every file the unit reads, itself excluded."""
        if path not in self.closures:
            seen, todo = set(), [path]
            while todo:
                for dep in self.includes(todo.pop()):
                    if dep not in seen:
                        seen.add(dep)
                        todo.append(dep)
            self.closures[path] = seen
        return self.closures[path]


def tree_files(root):
    for top in TOPS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(dirpath, name)


def folder_of(root, path):
    parts = os.path.relpath(path, root).split(os.sep)
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("headers", nargs="+", help="as included, e.g. engine/engine.h; a+b: units reading both")
    parser.add_argument("--root", default=ROOT, help="the source tree (default: the one holding this script)")
    opts = parser.parse_args()
    root = os.path.realpath(opts.root)
    graph = Graph(root)
    files = list(tree_files(root))
    units = [f for f in files if f.endswith(".cpp")]
    print(f"translation units: {len(units)}")
    for spec in opts.headers:
        wanted = [os.path.join(root, "src", h) for h in spec.split("+")]
        readers = [u for u in units if all(w in graph.reads(u) for w in wanted)]
        by_folder = collections.Counter(folder_of(root, u) for u in readers)
        folders = ", ".join(f"{name} {count}" for name, count in by_folder.most_common(6))
        line = f"{spec}: {len(readers)} units ({folders})"
        if len(wanted) == 1:
            line += f"; included directly by {sum(1 for f in files if wanted[0] in graph.includes(f))} files"
        print(line)


if __name__ == "__main__":
    main()
