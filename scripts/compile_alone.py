#!/usr/bin/env python3
"""Checks that every source file and header compiles on its own, outside any unity batch.

A unity build compiles up to 64 sources as one unit, so a file that forgets an include (or leans
on a neighbour's `using`) still builds there, and only the non-unity builds (`make debug`,
`make clang`, `make fuzz`) fail. This script compiles each `.cpp` with its own target's flags and
each header as a one-line unit `#include "header"`, with `-fsyntax-only`.

Compiling everything takes about an hour of CPU, so only files whose content is not yet recorded
as checked are compiled: `.ci/compiled-alone.txt` (committed) lists the checked contents, and the
build folder keeps a list of its own for files checked since. Usage:

  compile_alone.py BUILD_DIR            check what is not recorded (CI; exit 1 on a failure)
  compile_alone.py BUILD_DIR --all      check every file
  compile_alone.py BUILD_DIR --update   check what is not recorded, then record every file that
                                        compiles alone in .ci/compiled-alone.txt
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = os.path.join(ROOT, ".ci", "compiled-alone.txt")
FOLDERS = ("src", "apps", "tests", "bench", "tools", "fuzz")
UNITY_INCLUDE = re.compile(r'#include\s+"([^"]+\.(?:cpp|cc|cxx))"')


def content_key(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def read_keys(path):
    keys = set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    keys.add((parts[0], parts[1]))
    return keys


def save_keys(path, keys):
    with open(path, "w", encoding="utf-8") as f:
        for sha, name in sorted(keys, key=lambda k: k[1]):
            f.write("%s %s\n" % (sha, name))


def strip_command(entry):
    """The compiler and its flags from a compile_commands entry, without the launcher, the
    output and the input."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    if args and os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD") or a == entry["file"]:
            continue
        out.append(a)
    return out, entry["directory"]


def source_commands(build_dir):
    """Maps each source file (relative to the root) to (flags, directory), unfolding unity
    batches into the sources they include."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        flags, directory = strip_command(entry)
        path = entry["file"]
        if not os.path.isabs(path):
            path = os.path.join(directory, path)
        sources = [path]
        if "/Unity/unity_" in path:
            with open(path, encoding="utf-8") as f:
                sources = UNITY_INCLUDE.findall(f.read())
        for src in sources:
            rel = os.path.relpath(os.path.realpath(src), ROOT)
            if not rel.startswith(".."):
                commands[rel] = (flags, directory)
    return commands


def header_command(header, commands):
    """The flags of a source in the header's own folder, or the nearest folder above it."""
    folder = os.path.dirname(header)
    while folder:
        for src, cmd in commands.items():
            if os.path.dirname(src) == folder:
                return cmd
        folder = os.path.dirname(folder)
    return None


def tracked_files():
    files = []
    for top in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), ROOT))
    return files


def compile_alone(path, cmd):
    flags, directory = cmd
    if path.endswith(".h"):
        args = flags + ["-fsyntax-only", "-x", "c++", "-"]
        stdin = '#include "%s"\n' % os.path.join(ROOT, path)
    else:
        args = flags + ["-fsyntax-only", os.path.join(ROOT, path)]
        stdin = None
    proc = subprocess.run(args, cwd=directory, input=stdin, capture_output=True, text=True)
    return proc.returncode == 0, proc.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", action="append", default=[],
                        help="check only files under this folder (repeatable)")
    parser.add_argument("--root", help="the source tree (default: the one holding this script)")
    opts = parser.parse_args()
    if opts.root:
        global ROOT, MANIFEST
        ROOT = os.path.realpath(opts.root)
        MANIFEST = os.path.join(ROOT, ".ci", "compiled-alone.txt")

    build_dir = os.path.abspath(opts.build_dir)
    local_list = os.path.join(build_dir, "compiled-alone.txt")
    recorded = read_keys(MANIFEST)
    checked_here = read_keys(local_list)
    commands = source_commands(build_dir)

    todo, keys = [], {}
    for path in tracked_files():
        key = (content_key(os.path.join(ROOT, path)), path)
        keys[path] = key
        if opts.only and not any(path.startswith(p.rstrip("/") + "/") for p in opts.only):
            continue
        if not opts.all and (key in recorded or key in checked_here):
            continue
        cmd = commands.get(path) if path.endswith(".cpp") else header_command(path, commands)
        if cmd is None:
            continue  # not built here (fuzz targets need clang; platform-specific files)
        todo.append((path, cmd))

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        results = pool.map(lambda item: (item[0], compile_alone(*item)), todo)
        for done, (path, (ok, errors)) in enumerate(results, 1):
            if done % 100 == 0:
                print("  %d of %d" % (done, len(todo)), file=sys.stderr, flush=True)
                save_keys(local_list, checked_here)
            if ok:
                checked_here.add(keys[path])
            else:
                failures.append((path, errors))

    save_keys(local_list, checked_here)
    if opts.update:
        current = {key for key in keys.values() if key in checked_here or key in recorded}
        failed = {path for path, _ in failures}
        current = {k for k in current if k[1] not in failed}
        save_keys(MANIFEST, current)

    print("compiled alone: %d files checked, %d failed" % (len(todo), len(failures)))
    for path, errors in failures:
        lines = [l for l in errors.splitlines() if "error" in l][:5]
        print("%s does not compile on its own:\n  %s" % (path, "\n  ".join(lines)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
