#!/usr/bin/env python3
"""Picture of the includes of src/: every #include "..." mapped from module to module by folder.

Prints the includes between modules, those that run upward (from a module to one on a higher
floor), those from one view to another, and the loops between modules. The floors, low to high:
platform, database, motion, cadimport/prober/signature/testpoints, viewcore, the views (boardview,
testlist, the signature view, the prober's compare window), reports/manualprog, app.

    python3 scripts/include_graph.py [--check] [repository root]

With --check the exit status is 1 when any include runs upward, from one view to another or round
a loop of modules.
"""
import collections
import os
import re
import sys

# Sub-folders that are windows over the view core count as views of their own.
SUB = {"signature/view": "signatureview", "prober/compare": "probercompare"}
FLOOR = {"platform": 0, "database": 1, "motion": 2, "cadimport": 3, "prober": 3, "signature": 3,
         "testpoints": 3, "viewcore": 4, "boardview": 5, "testlist": 5, "signatureview": 5,
         "probercompare": 5, "reports": 6, "manualprog": 6, "app": 7}
VIEWS = {"boardview", "testlist", "signatureview", "probercompare"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module(path):
    for prefix, name in SUB.items():
        if path.startswith(prefix + "/"):
            return name
    top = path.split("/")[0]
    return top if top in FLOOR else None


def includes(src):
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if not os.path.exists(os.path.join(src, target)):
                        target = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                    yield rel, target


def loops(edges):
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in FLOOR:
        if v not in index:
            visit(v)
    return found


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    edges = collections.Counter()
    rows = []
    for rel, target in includes(os.path.join(root, "src")):
        a, b = module(rel), module(target)
        if a and b and a != b:
            edges[(a, b)] += 1
            rows.append((a, b, rel, target))
    print("includes between modules (from -> to: count):")
    for (a, b), n in sorted(edges.items(), key=lambda e: (FLOOR[e[0][0]], e[0])):
        print(f"  {a} -> {b}: {n}{' UP' if FLOOR[b] > FLOOR[a] else ''}")
    up = sorted(r for r in rows if FLOOR[r[1]] > FLOOR[r[0]])
    print(f"upward includes: {len(up)}")
    for _, _, rel, target in up:
        print(f"  {rel} -> {target}")
    across = sorted(r for r in rows if r[0] in VIEWS and r[1] in VIEWS)
    print(f"view-to-view includes: {len(across)}")
    for _, _, rel, target in across:
        print(f"  {rel} -> {target}")
    found = loops(edges)
    print(f"module loops: {len(found)}")
    for group in found:
        print("  " + " <-> ".join(group))
    return 1 if check and (up or across or found) else 0


if __name__ == "__main__":
    sys.exit(main())
