#!/usr/bin/python3
"""Figures of the desktop program's structure, read from the sources.

  scripts/gui_structure.py [--root DIR] [--types N] [--check]

Prints:
  - `GuiApp`'s data members and member functions (its class body in
    src/gui, nested types left out);
  - the types under src/gui with the most data members (the N largest, and
    how many have more than 25);
  - the files under src/gui (and tests/gui, apps/yxo-sheets) that take a
    `GuiApp&` (or `const GuiApp&`);
  - the compares of dotted ids in src/gui, per file: `== "x.y"`, `!= "x.y"`
    and the prefix tests `starts_with("x.")` / `starts_with("x.y:")`;
  - the includes from src/gui/internal of other folders of the GUI.

The parser is a light one (comments and string literals stripped, braces
counted): good for figures, not for a compiler's answers.
"""
import argparse
import collections
import os
import re
import sys

COMPARE = re.compile(r'[!=]=\s*"[A-Za-z]+\.[A-Za-z0-9.:]*"'
                     r'|\b(?:starts_with|ends_with|rfind|find)\s*\(\s*"[A-Za-z]+\.[A-Za-z0-9.:]*"')
TAKES_APP = re.compile(r'\bGuiApp\s*&')
INCLUDE = re.compile(r'^\s*#\s*include\s+"(gui/[^"]+)"', re.M)


def strip_code(text):
    """The text with comments removed and string and character literals
    emptied, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i + 2)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def statements(body):
    """Top-level statements of a class or struct body (nested bodies folded),
    each as (text, had_body)."""
    result, depth, current, had_body = [], 0, [], False
    for c in body:
        if c == '{':
            if depth == 0:
                had_body = True
            depth += 1
            current.append(c)
        elif c == '}':
            depth -= 1
            current.append(c)
            if depth == 0:
                text = ''.join(current).strip()
                # A function body ends the statement; a nested type or an
                # initialiser in braces waits for its ';'.
                if re.search(r'\)\s*(const)?\s*(noexcept)?\s*(override)?\s*\{', text) and not re.match(
                        r'(struct|class|union|enum)\b', text):
                    result.append((text, True))
                    current, had_body = [], False
        elif c == ';' and depth == 0:
            result.append((''.join(current).strip(), had_body))
            current, had_body = [], False
        else:
            current.append(c)
    return result


def classify(stmt):
    text = re.sub(r'^\s*(public|private|protected)\s*:', '', stmt).strip()
    text = re.sub(r'\s+', ' ', text)
    if not text:
        return None
    if re.match(r'(using|typedef|friend|static_assert|template)\b', text):
        return None
    if re.match(r'(struct|class|union|enum)\b[^=(]*\{', text):
        return None  # a nested type
    if re.match(r'(static\s+)?(inline\s+)?(constexpr|static)\b', text) and '(' not in text.split('=')[0]:
        return None  # a class constant
    head = text.split('=')[0].split('{')[0]
    if '(' in head:
        if re.search(r'\boperator\b', head) or re.search(r'[A-Za-z_~][A-Za-z0-9_]*\s*\(', head):
            # `std::function<void()> f;` is data: its parenthesis is inside template arguments.
            angle = 0
            for ch in head:
                if ch == '<':
                    angle += 1
                elif ch == '>':
                    angle -= 1
                elif ch == '(' and angle == 0:
                    return 'method'
            return 'data'
    return 'data'


def types_in(text):
    """(name, body) of each struct or class defined in the stripped text."""
    for m in re.finditer(r'\b(struct|class)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(final\s*)?(:[^;{]*)?\{', text):
        start = m.end()
        depth, i = 1, start
        while i < len(text) and depth:
            if text[i] == '{':
                depth += 1
            elif text[i] == '}':
                depth -= 1
            i += 1
        yield m.group(2), text[start:i - 1], text[:m.start()].count('\n') + 1


def member_counts(body):
    data = methods = 0
    for stmt, _ in statements(body):
        kind = classify(stmt)
        if kind == 'data':
            # `float x = 0, y = 0;` declares two.
            data += 1 + len(re.findall(r',(?![^<(\[{]*[>)\]}])', stmt.split('=')[0]))
        elif kind == 'method':
            methods += 1
    return data, methods


def sources(root, *folders):
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for f in sorted(files):
                if f.endswith(('.h', '.cpp')):
                    yield os.path.join(dirpath, f)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    ap.add_argument('--types', type=int, default=10)
    ap.add_argument('--check', action='store_true',
                    help='exit 1 when a type has more than 25 data members or src/gui/internal includes another folder')
    args = ap.parse_args()
    root = os.path.normpath(args.root)
    rel = lambda p: os.path.relpath(p, root)

    texts, stripped = {}, {}
    for path in sources(root, 'src/gui', 'tests/gui', 'apps/yxo-sheets'):
        with open(path, encoding='utf-8', errors='replace') as f:
            texts[path] = f.read()
        stripped[path] = strip_code(texts[path])

    sizes = []
    for path, text in texts.items():
        if not rel(path).startswith('src/gui/'):
            continue
        for name, body, line in types_in(stripped[path]):
            data, methods = member_counts(body)
            sizes.append((data, methods, name, '%s:%d' % (rel(path), line)))
    app = [s for s in sizes if s[2] == 'GuiApp']
    if app:
        data, methods, _, where = max(app)
        print('GuiApp (%s): %d data members, %d member functions' % (where, data, methods))
    sizes.sort(reverse=True)
    print('types under src/gui with more than 25 data members: %d' % sum(1 for s in sizes if s[0] > 25))
    for data, methods, name, where in sizes[:args.types]:
        print('  %4d data %4d functions  %s  %s' % (data, methods, name, where))

    taking = collections.Counter()
    for path, text in texts.items():
        if TAKES_APP.search(stripped[path]):
            taking[rel(path).split('/')[0]] += 1
    print('files taking GuiApp&: %d in src/gui, %d in tests/gui, %d in apps/yxo-sheets' %
          (taking['src'], taking['tests'], taking['apps']))

    compares = collections.Counter()
    for path, text in texts.items():
        if rel(path).startswith('src/gui/'):
            n = len(COMPARE.findall(text))
            if n:
                compares[rel(path)] = n
    print('string compares of dotted ids in src/gui: %d' % sum(compares.values()))
    for path, n in compares.most_common(8):
        print('  %4d  %s' % (n, path))

    upward = collections.defaultdict(set)
    lines = 0
    for path, text in texts.items():
        if os.path.dirname(rel(path)) != 'src/gui/internal':
            continue
        for inc in INCLUDE.findall(text):
            if not inc.startswith('gui/internal/'):
                lines += 1
                parts = inc.split('/')
                folder = '/'.join(p for p in parts[1:-1] if p != 'internal') or '(gui root)'
                upward[folder].add(rel(path))
    print('includes from src/gui/internal of other GUI folders: %d lines, %d folders' % (lines, len(upward)))
    for folder in sorted(upward):
        print('  %-28s from %s' % (folder, ', '.join(sorted(os.path.basename(p) for p in upward[folder]))))
    if args.check:
        large = [s for s in sizes if s[0] > 25]
        for data, _, name, where in large:
            print('FAILED: %s (%s) has %d data members; group them into parts of at most 25' % (name, where, data))
        if lines:
            print('FAILED: src/gui/internal includes other GUI folders (above); it serves them and includes none')
        for path, n in sorted(compares.items()):
            print('FAILED: %s compares command ids as strings %d time(s); say it in the action table instead' % (path, n))
        return 1 if large or lines or compares else 0
    return 0


if __name__ == '__main__':
    sys.exit(main())
