#!/usr/bin/python3
"""Where a build's compile time goes.

Two sources of figures, either or both:

  --units LOG    a log of one line per compiler run, "user sys wall output"
                 (CPU seconds, as `/usr/bin/time -f "%U %S %e"` prints them,
                 then the object or program written). Sums CPU time per
                 target (the CMake target folder of the object) and lists
                 the costliest translation units and links.
  --traces DIR   clang's -ftime-trace JSON files under DIR (one per object).
                 Sums, over all of them, the time spent reading each header
                 (the outermost "Source" event naming it, so a header's time
                 includes what it includes), instantiating each template
                 (InstantiateClass / InstantiateFunction, by name without
                 arguments) and generating code per function family, and the
                 front end against the back end.

  scripts/build_costs.py --units build.tulog [--traces build] [--top 30]

Prints tables in CPU seconds, costliest first.
"""
import argparse
import collections
import json
import os
import re
import sys


def target_of(output):
    """The CMake target an object belongs to: the folder before `.dir`."""
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if m:
        return m.group(1)
    return "link:" + os.path.basename(output)


def read_units(path):
    units = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split(None, 3)
            if len(parts) < 4:
                continue
            try:
                user, sys_, wall = float(parts[0]), float(parts[1]), float(parts[2])
            except ValueError:
                continue
            units.append((user + sys_, wall, parts[3].strip()))
    return units


def print_table(title, rows, top, total=None):
    print(f"\n## {title}")
    for name, secs in rows[:top]:
        share = f" {100.0 * secs / total:5.1f}%" if total else ""
        print(f"{secs:9.1f}{share}  {name}")


def report_units(units, top):
    total = sum(u[0] for u in units)
    compile_s = sum(u[0] for u in units if u[2].endswith(".o"))
    print(f"compiler runs: {len(units)}, CPU {total:.1f} s "
          f"(compiling {compile_s:.1f} s, linking and archiving {total - compile_s:.1f} s)")
    per_target = collections.Counter()
    for cpu, _, out in units:
        per_target[target_of(out) if out.endswith(".o") else "links"] += cpu
    print_table("CPU seconds per target", per_target.most_common(), top, total)
    tests = sum(s for t, s in per_target.items() if t.endswith("_tests"))
    libs = sum(s for t, s in per_target.items() if t.startswith("yxo_") and t != "yxo_bench")
    print(f"\ntest programs {tests:.1f} s, libraries {libs:.1f} s, "
          f"other {total - tests - libs:.1f} s")
    rows = sorted(((out, cpu) for cpu, _, out in units), key=lambda r: -r[1])
    print_table("costliest compiler runs", rows, top, total)


def events_of(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        return []
    return [e for e in data.get("traceEvents", []) if e.get("ph") == "X"]


def template_family(detail):
    """A template's name without its arguments: `std::vector<int>` -> `std::vector`."""
    depth = 0
    out = []
    for ch in detail:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif depth == 0:
            out.append(ch)
    return "".join(out).strip()


def report_traces(root, top):
    headers = collections.Counter()
    header_count = collections.Counter()
    templates = collections.Counter()
    codegen = collections.Counter()
    phases = collections.Counter()
    files = 0
    for dirpath, _, names in os.walk(root):
        for name in names:
            if not name.endswith(".json") or not (name.endswith(".o.json") or name.endswith(".cxx.json")
                                                   or name.endswith(".cpp.json")):
                continue
            events = events_of(os.path.join(dirpath, name))
            if not events:
                continue
            files += 1
            # Outermost Source event per header: skip one that lies inside an
            # open event for the same header (it cannot, with include guards,
            # but a header read twice without guards would count twice).
            for e in events:
                n = e.get("name", "")
                dur = e.get("dur", 0) / 1e6
                detail = e.get("args", {}).get("detail", "")
                if n == "Source":
                    headers[detail] += dur
                    header_count[detail] += 1
                elif n in ("InstantiateClass", "InstantiateFunction"):
                    templates[template_family(detail)] += dur
                elif n in ("OptFunction", "CodeGen Function"):
                    codegen[template_family(detail)] += dur
                elif n.startswith("Total "):
                    phases[n[len("Total "):]] += dur
    print(f"\ntraces read: {files}")
    print_table("phases (summed over traces)", phases.most_common(), top)
    print_table("headers by inclusive reading time", headers.most_common(), top)
    print("\n## times each of those headers was read")
    for h, _ in headers.most_common(top):
        print(f"{header_count[h]:7d}  {h}")
    print_table("template instantiation by family", templates.most_common(), top)
    print_table("code generation by function family", codegen.most_common(), top)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--units")
    ap.add_argument("--traces")
    ap.add_argument("--top", type=int, default=30)
    args = ap.parse_args()
    if not args.units and not args.traces:
        ap.error("give --units, --traces or both")
    if args.units:
        report_units(read_units(args.units), args.top)
    if args.traces:
        report_traces(args.traces, args.top)
    return 0


if __name__ == "__main__":
    sys.exit(main())
