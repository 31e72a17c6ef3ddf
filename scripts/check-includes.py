#!/usr/bin/env python3
"""Layering check: every quoted include must belong to the including file's
own target or to a target it links, directly or transitively.

usage: check-includes.py TARGET_GRAPH [SOURCE_ROOT]

TARGET_GRAPH is the file CMake writes at configure time (vell-targets.txt,
see cmake/VellTargetGraph.cmake). A source file belongs to the targets that
list it; a header (or a source no target lists) to the targets of the
deepest folder above it that has any, libraries before programs; a file of
several targets must fit each. Includes
that resolve to no file under SOURCE_ROOT (system and generated headers) are
not checked. Exit status 1 names each wrong include as
FILE:LINE: includes "HEADER" of TARGET, which OWNER does not link.
"""
import os
import re
import sys

CHECKED_FOLDERS = ("src", "tests", "bench")
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "INTERFACE_LIBRARY", "OBJECT_LIBRARY")
IGNORED_TARGETS = re.compile(r"^vell_pch_")


def read_graph(path):
    targets = {}
    with open(path, encoding="utf-8") as graph:
        for line in graph:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5 or IGNORED_TARGETS.match(fields[0]):
                continue
            name, kind, folder, sources, links = fields
            files = set()
            for source in filter(None, sources.split(";")):
                if "$<" in source:
                    continue
                files.add(os.path.normpath(os.path.join(folder, source)))
            targets[name] = {
                "type": kind,
                "dir": os.path.normpath(folder),
                "sources": files,
                "links": [l for l in links.split(";") if l],
            }
    return targets


def closures(targets):
    result = {}

    def visit(name, stack):
        if name in result:
            return result[name]
        if name in stack:  # a cycle: CMake accepts it for static libraries
            return {name}
        stack.add(name)
        reach = {name}
        for link in targets.get(name, {}).get("links", []):
            if link in targets:
                reach |= visit(link, stack)
        stack.discard(name)
        result[name] = reach
        return reach

    for name in targets:
        visit(name, set())
    return result


class Owners:
    def __init__(self, targets):
        self.by_source = {}
        self.by_dir = {}
        for name, target in targets.items():
            for source in target["sources"]:
                self.by_source.setdefault(source, set()).add(name)
            self.by_dir.setdefault(target["dir"], []).append(name)
        self.targets = targets

    def of_folder(self, path):
        folder = os.path.dirname(path)
        while True:
            names = self.by_dir.get(folder)
            if names:
                libraries = {n for n in names if self.targets[n]["type"] in LIBRARY_TYPES}
                return libraries or set(names)
            parent = os.path.dirname(folder)
            if parent == folder:
                return set()
            folder = parent

    def of(self, path):
        """(targets, every): the targets that list the file, each of which must
        fit it, or else the folder's targets, any of which may."""
        listed = self.by_source.get(path)
        if listed:
            return listed, True
        return self.of_folder(path), False


def resolve(include, including_file, root):
    for base in (os.path.dirname(including_file), os.path.join(root, "src"), os.path.join(root, "tests"), root):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(argv[2] if len(argv) == 3 else os.path.join(os.path.dirname(__file__), ".."))
    targets = read_graph(argv[1])
    reach = closures(targets)
    owners = Owners(targets)
    problems = []
    checked = 0
    for top in CHECKED_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(folder, name)
                own, every = owners.of(path)
                if not own:
                    continue
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = resolve(match.group(1), path, root)
                        if header is None:
                            continue
                        header_owners, _ = owners.of(header)
                        if not header_owners:
                            continue
                        # A file compiled into several targets must fit each of them.
                        lacking = [t for t in own if not header_owners & reach.get(t, {t})]
                        missing = sorted(lacking) if every or len(lacking) == len(own) else []
                        if missing:
                            problems.append("%s:%d: includes \"%s\" of %s, which %s does not link" % (
                                os.path.relpath(path, root), number, match.group(1),
                                " or ".join(sorted(header_owners)), " / ".join(missing)))
    for problem in problems:
        print(problem)
    if problems:
        print("check-includes: %d wrong include(s) in %d files checked" % (len(problems), checked))
        return 1
    print("check-includes: %d files checked, every include is in a linked target" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
