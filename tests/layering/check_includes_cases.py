#!/usr/bin/env python3
"""Cases for scripts/check-includes.py, each on a small made-up tree and
target graph: the check must fail on a wrong include (naming the file, the
line, the header and the target that lacks it) and pass on honest ones.

usage: check_includes_cases.py CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

# Targets of the made-up tree: name -> (folder, sources, linked targets).
GRAPH = {
    "low": ("src/low", ["Low.cpp", "Shared.cpp"], []),
    "mid": ("src/mid", ["Mid.cpp"], ["low"]),
    "high": ("src/high", ["High.cpp"], ["mid"]),
    "tool": ("src/tool", ["Tool.cpp", "../low/Shared.cpp"], ["high"]),
}

# (name, extra files {path: text}, expected status, texts the output must hold)
CASES = [
    ("an include of a linked target passes", {"src/mid/Mid.cpp": '#include "low/Low.h"\n'}, 0, []),
    ("an include reached transitively passes", {"src/high/High.cpp": '#include "low/Low.h"\n'}, 0, []),
    ("an include upwards fails, naming file, line, header and target",
     {"src/low/Low.cpp": '// first\n#include "high/High.h"\n'}, 1,
     ['src/low/Low.cpp:2: includes "high/High.h" of high, which low does not link']),
    ("a header's include is held to its folder's target",
     {"src/mid/Mid.h": '#include "high/High.h"\n'}, 1,
     ['src/mid/Mid.h:1: includes "high/High.h" of high, which mid does not link']),
    ("a file of two targets must fit both",
     {"src/low/Shared.cpp": '#include "mid/Mid.h"\n'}, 1,
     ['src/low/Shared.cpp:1: includes "mid/Mid.h" of mid, which low does not link']),
    ("system and unknown headers are not checked",
     {"src/low/Low.cpp": '#include <vector>\n#include "generated/Version.h"\n'}, 0, []),
]

BASE_FILES = ["src/low/Low.h", "src/low/Low.cpp", "src/low/Shared.cpp", "src/mid/Mid.h", "src/mid/Mid.cpp",
              "src/high/High.h", "src/high/High.cpp", "src/tool/Tool.cpp"]


def run_case(check, files):
    with tempfile.TemporaryDirectory(prefix="vell-layering-") as root:
        for path in BASE_FILES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(files.get(path, ""))
        graph = os.path.join(root, "targets.txt")
        with open(graph, "w", encoding="utf-8") as out:
            for name, (folder, sources, links) in GRAPH.items():
                out.write("%s\tSTATIC_LIBRARY\t%s\t%s\t%s\n" % (
                    name, os.path.join(root, folder), ";".join(sources), ";".join(links)))
        done = subprocess.run([sys.executable, check, graph, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main(argv):
    check = argv[1]
    failures = 0
    for name, files, status, texts in CASES:
        got, output = run_case(check, files)
        missing = [t for t in texts if t not in output]
        if got != status or missing:
            failures += 1
            print("FAIL: %s: status %d (wanted %d)%s\n%s" % (
                name, got, status, "".join("\n  lacks: " + t for t in missing), output))
        else:
            print("ok: " + name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
