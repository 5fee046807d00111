#!/usr/bin/env python3
"""docs/ARCHITECTURE.md names only what exists: every path it gives (a file, a folder, a
pattern such as latency_trace.*), every bare file name, every Name::member (the member
declared in the class or one of its bases, or defined as Name::member), every plain `Name`
in backticks and every TypeName or camelCase name in the prose (a word of the sources), every
`make` target, and, in the table of routines, each routine in one of the files its row gives.

    check_architecture_map.py [--root DIR] [--map FILE]   check the map; one line per fault
    check_architecture_map.py --self-test                 a map with known faults must fail
"""

import argparse
import glob
import os
import re
import sys

SOURCE_DIRS = ("console", "practice", "generator", "bench", "tests", "fuzz")
SOURCE_EXTENSIONS = (".cpp", ".h", ".c")
FILE_EXTENSIONS = r"(?:cpp|h|c|py|sh|md|txt|json|cmake|in|1)"
CPP_WORDS = {"std", "const", "override", "bool", "int", "double", "void", "char", "true", "false"}
# Words of the prose that look like identifiers but name a habit, not code.
PROSE_WORDS = {"lowerCamelCase", "UpperCamelCase"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def declarations(body):
    """A class body without the bodies of its inline functions and without parameter lists:
    what is left names its members."""
    kept, braces, parens = [], 0, 0
    for ch in body:
        if ch == "{":
            braces += 1
        elif ch == "}":
            braces -= 1
        elif ch == "(" and braces == 0:
            parens += 1
            kept.append("(")
        elif ch == ")" and braces == 0:
            parens -= 1
        elif braces == 0 and parens == 0:
            kept.append(ch)
    return "".join(kept)


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = set()
        self.dirs = set()
        for folder, subdirs, names in os.walk(root):
            rel = os.path.relpath(folder, root)
            subdirs[:] = [d for d in subdirs if not d.startswith(("build", ".git"))]
            if rel != ".":
                self.dirs.add(rel)
            for name in names:
                self.files.add(os.path.normpath(os.path.join(rel, name)))
        self.basenames = {os.path.basename(f) for f in self.files}
        self.sources = {}
        for f in sorted(self.files):
            if f.startswith(SOURCE_DIRS) and f.endswith(SOURCE_EXTENSIONS):
                with open(os.path.join(root, f), encoding="utf-8", errors="replace") as handle:
                    self.sources[f] = strip_comments(handle.read())
        self.code = "\n".join(self.sources.values())
        # A plain name may also be a test's, a build option's or an environment variable's.
        build = [f for f in self.files if os.path.basename(f) in ("CMakeLists.txt", "Makefile")
                 or f.endswith((".cmake", ".sh", ".py"))]
        build = [f for f in build if os.path.join(root, f) != os.path.abspath(__file__)]
        self.words = set(re.findall(r"[A-Za-z_]\w*", self.code + "\n".join(self.text_of(f) for f in build)))

    def text_of(self, rel):
        path = os.path.join(self.root, rel)
        if not os.path.isfile(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as handle:
            return strip_comments(handle.read())

    # The bodies of every class, struct or enum of that name, with the names of their bases.
    def classes(self, name):
        head = re.compile(r"\b(?:class|struct|union|enum(?:\s+class)?)\s+(?:[A-Z]\w*\s*\(\s*\"[^\"]*\"\s*\)\s*)?"
                          r"(?:\w+::)*" + re.escape(name) + r"\b(?:\s+final)?\s*(:[^{;]*)?\{")
        found = []
        for match in head.finditer(self.code):
            depth, i = 1, match.end()
            while depth and i < len(self.code):
                depth += {"{": 1, "}": -1}.get(self.code[i], 0)
                i += 1
            bases = re.findall(r"(?:\w+::)*(\w+)", match.group(1) or "")
            found.append((declarations(self.code[match.end():i - 1]),
                          [b for b in bases if b not in ("public", "private", "protected")]))
        return found

    def has_member(self, name, member, seen=None):
        seen = seen or set()
        if name in seen:
            return False
        seen.add(name)
        if re.search(r"\b" + re.escape(name) + r"::" + re.escape(member) + r"\b", self.code):
            return True
        for body, bases in self.classes(name):
            if re.search(r"(?<![\w.>])" + re.escape(member) + r"\b", body):
                return True
            if any(self.has_member(base, member, seen) for base in bases):
                return True
        return False

    def is_namespace(self, name):
        return re.search(r"\bnamespace\s+(?:\w+::)*" + re.escape(name) + r"\b", self.code) is not None


def path_exists(tree, token):
    token = token.rstrip("/") if token.endswith("/") and token.count("/") > 0 else token
    if "*" in token:
        return bool(glob.glob(os.path.join(tree.root, token)))
    return token in tree.files or token in tree.dirs


def check_qualified(tree, spelling):
    parts = spelling.split("::")
    owner, member = parts[-2], parts[-1]
    if tree.is_namespace(owner) and not tree.classes(owner):
        # namespace::name: a function, type or variable of the sources
        if member in tree.words:
            return None
        return f"`{spelling}`: no {member} in the sources"
    if not tree.classes(owner) and not re.search(r"\b" + re.escape(owner) + r"::", tree.code):
        return f"`{spelling}`: no class {owner}"
    if not tree.has_member(owner, member):
        return f"`{spelling}`: {owner} has no member {member}"
    return None


def make_targets(tree):
    text = open(os.path.join(tree.root, "Makefile"), encoding="utf-8").read()
    return set(re.findall(r"^([\w-]+)\s*:(?!=)", text, flags=re.M))


def routine_rows(text):
    """(routines, files) of each row of the table under "Where each routine lives"."""
    section = re.search(r"^## Where each routine lives\n(.*?)(?=^## )", text, flags=re.S | re.M)
    if not section:
        return
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or cells[0] in ("Routine", "") or set(cells[0]) <= set("-"):
            continue
        names = re.sub(r"\([^)]*\)", "", cells[0])  # "run (ditdah1's main loop)"
        routines = [r for r in re.findall(r"\b[A-Za-z]\w*\b", names) if r not in ("and",)]
        files, folder = [], ""
        for name in re.findall(r"[\w/]+\.(?:cpp|h)", cells[1]):
            if "/" in name:
                folder = os.path.dirname(name)
            else:
                name = os.path.join(folder, name)
            files.append(name)
        yield line, routines, files


def check(tree, text):
    faults = []
    spans = re.findall(r"`([^`\n]+)`", text)
    prose = re.sub(r"`[^`\n]+`", " ", text)

    # Paths: folder/.../name, in prose, diagrams and backticks alike.
    path_re = re.compile(r"(?<![\w/.\-=])((?:[a-z][\w\-]*/)+(?:[\w\-]+(?:\.(?:\*|" + FILE_EXTENSIONS + r"))?)?)(?![\w/])")
    for token in sorted(set(path_re.findall(text))):
        token = token.rstrip(".")
        if not path_exists(tree, token):
            faults.append(f"path {token}: not in the tree")

    # Bare file names.
    bare_re = re.compile(r"(?<![\w/.\-])([\w\-]+\.(?:cpp|h|py|sh))\b")
    for name in sorted(set(bare_re.findall(prose)) | {s for s in spans if bare_re.fullmatch(s)}):
        if name not in tree.basenames:
            faults.append(f"file {name}: no such file in the tree")

    # Qualified names, in backticks or not (the diagrams name them bare).
    for spelling in sorted(set(re.findall(r"(?<![\w:])((?:[A-Za-z_]\w*::)+[A-Za-z_~]\w*)", prose))):
        if not spelling.startswith("std::"):
            fault = check_qualified(tree, spelling)
            if fault:
                faults.append(fault)

    # Identifiers named bare in the prose and the diagrams: TypeNames and camelCase names.
    bare_names = re.findall(r"(?<![\w:/.\-])([A-Z][a-z0-9]+(?:[A-Z][a-z0-9]+)+|[a-z][a-z0-9]+(?:[A-Z][a-z0-9]*)+)\b",
                            prose)
    for name in sorted(set(bare_names) - PROSE_WORDS):
        if name not in tree.words:
            faults.append(f"{name}: no such name in the sources")

    targets = make_targets(tree)
    for span in sorted(set(spans)):
        span = span.strip()
        if span.startswith("make "):
            for target in span.split()[1:]:
                if target not in targets:
                    faults.append(f"`{span}`: no Makefile target {target}")
            continue
        core = re.sub(r"\(.*\)$", "", span)  # `setup()`, `runRender(options)`
        if re.fullmatch(r"[A-Za-z_]\w*(::[A-Za-z_~]\w*)+", core):
            fault = check_qualified(tree, core)
            if fault:
                faults.append(fault)
        elif re.fullmatch(r"[A-Za-z_]\w*", core) and core not in CPP_WORDS:
            if core not in tree.words:
                faults.append(f"`{span}`: no {core} in the sources")
        elif re.fullmatch(r"[A-Z][A-Z0-9_]+=\S*", core):  # an environment variable
            if core.split("=")[0] not in tree.words:
                faults.append(f"`{span}`: no {core.split('=')[0]} in the sources")

    for line, routines, files in routine_rows(text):
        texts = [tree.text_of(f) for f in files]
        for routine in routines:
            if not any(re.search(r"\b" + re.escape(routine) + r"\s*\(", t) for t in texts):
                faults.append(f"routine {routine}: not in {', '.join(files)}")
    return faults


def self_test(root):
    """A map made of right and wrong names: exactly the wrong ones are reported."""
    tree = Tree(root)
    good = ("The map: Machine::sound -> ToneQueue::queue, a ToneRecorder, console/machine.h, console/real/sound/, console/real/sound/latency_trace.*,\n"
            "pulse_stream.cpp, `PulseSink::Engine::onWrite`, `Engine::markLost`, `console::Machine`,\n"
            "`Machine::sound`, `runRender`, `make bench`, `DITDAH_LATENCY_TRACE=file`.\n\n"
            "## Where each routine lives\n\n| Routine | File |\n|---|---|\n"
            "| LOADMENU, SAVEMENU | practice/setupfiles/load_menu.cpp, save_menu.cpp |\n\n## Next\n")
    bad = ("The map: Machine::soundOff, a ToneRecorders, console/no_such_file.h, console/real/nowhere/, missing_piece.cpp,\n"
           "`Engine::service`, `NoSuchClass::run`, `runNowhere`, `make no-such-target`.\n\n"
           "## Where each routine lives\n\n| Routine | File |\n|---|---|\n"
           "| MAINMENU | practice/setupfiles/load_menu.cpp |\n\n## Next\n")
    failures = []
    if check(tree, good):
        failures.append("a map of right names was faulted: " + "; ".join(check(tree, good)))
    found = check(tree, bad)
    for expected in ("Machine::soundOff", "ToneRecorders", "console/no_such_file.h", "console/real/nowhere", "missing_piece.cpp",
                     "`Engine::service`", "`NoSuchClass::run`", "`runNowhere`", "no-such-target",
                     "routine MAINMENU"):
        if not any(expected in fault for fault in found):
            failures.append(f"a wrong name went unnoticed: {expected}")
    if len(found) != 10:
        failures.append(f"expected 10 faults, found {len(found)}: " + "; ".join(found))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--map", default=None)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test(args.root)
    map_path = args.map or os.path.join(args.root, "docs", "ARCHITECTURE.md")
    with open(map_path, encoding="utf-8") as handle:
        text = handle.read()
    faults = check(Tree(args.root), text)
    shown = os.path.relpath(map_path, args.root)
    shown = map_path if shown.startswith("..") else shown
    for fault in faults:
        print(f"{shown}: {fault}")
    if not faults:
        print(f"{shown}: every path and name it gives exists")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
