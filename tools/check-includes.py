#!/usr/bin/env python3
"""Checks that the includes of src/ run one way and close no circle.

Usage: tools/check-includes.py [SOURCE_DIR]

The folders of src/ stand in one order, from the program down:
main.cpp and conversions.cpp, then io/, runtime/, read/, core/, scan/,
text/. A file may include a header of its own folder or of a folder below
its own, never one above; every include of the project names its folder
("scan/registry.hpp"), and names a file that exists. Nor may the headers
include each other in a circle, which include guards would hide. Each
finding is printed as FILE:LINE: what is wrong; the status is 1 if there
is any.
"""

import os
import re
import sys

# From the top down; a folder may include only its own and those after it.
LAYERS = ["", "io", "runtime", "read", "core", "scan", "text"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    folder = os.path.dirname(path)
    return LAYERS.index(folder) if folder in LAYERS else None


def main():
    src = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ".", "src")
    findings = []
    edges = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".hpp", ".cpp", ".h", ".c")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            layer = layer_of(path)
            if layer is None:
                findings.append(f"src/{path}: a folder of no known place in the order")
                continue
            edges[path] = []
            with open(os.path.join(src, path), encoding="utf-8") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    where = f"src/{path}:{number}"
                    if "/" not in target:
                        findings.append(f'{where}: "{target}" names no folder')
                        continue
                    if not os.path.isfile(os.path.join(src, target)):
                        findings.append(f'{where}: "{target}" is no file of src/')
                        continue
                    target_layer = layer_of(target)
                    if target_layer is None or target_layer < layer:
                        findings.append(f'{where}: "{target}" stands above {path}')
                    edges[path].append(target)

    # A circle is an edge back to a file still on the path of the search.
    state = {}
    circles = set()

    def visit(path, trail):
        state[path] = "open"
        for target in edges.get(path, []):
            if state.get(target) == "open":
                # Each circle once, from its least file on.
                loop = trail[trail.index(target):]
                start = loop.index(min(loop))
                loop = loop[start:] + loop[:start]
                if tuple(loop) not in circles:
                    circles.add(tuple(loop))
                    findings.append("src/: the includes close a circle: "
                                    + " -> ".join(loop + [loop[0]]))
            elif target not in state:
                visit(target, trail + [target])
        state[path] = "done"

    for path in sorted(edges):
        if path not in state:
            visit(path, [path])

    for finding in findings:
        print(finding)
    print(f"includes: {sum(len(t) for t in edges.values())} in {len(edges)} files,"
          f" {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
