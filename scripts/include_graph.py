#!/usr/bin/env python3
"""Checks that the includes between the program's sources form no cycle.

Two levels are checked under the source root (default: src/ of this
repository), test files (*_tests.cpp) left out:
  - modules: the folders (app, viewer, print, screen, document, base,
    platform, platform/sim, ...);
  - units: a header and its source file together (viewer/view.h and
    viewer/view.cpp are one unit).
Every cycle found is printed with the includes that make it; the exit status
is 1 when there is one. With --list the module edges are printed as well.

    python3 scripts/include_graph.py [--root DIR] [--list]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def sources(root):
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".S")) or name.endswith("_tests.cpp"):
                continue
            path = os.path.join(folder, name)
            yield os.path.relpath(path, root).replace(os.sep, "/"), path


def unit_of(rel):
    return os.path.splitext(rel)[0]


def module_of(rel):
    return os.path.dirname(rel) or "."


def read_edges(root):
    """(from unit, to unit, the including file) for every include in root."""
    known = {rel for rel, _ in sources(root)}
    edges = []
    for rel, path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m and m.group(1) in known:
                    edges.append((unit_of(rel), unit_of(m.group(1)), rel, m.group(1)))
    return edges


def cycles(nodes, graph):
    """The strongly connected components of more than one node (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def check(level, edges, key):
    graph, why, nodes = {}, {}, set()
    for a, b, file_from, file_to in edges:
        ka, kb = key(a), key(b)
        nodes.update((ka, kb))
        if ka == kb:
            continue
        graph.setdefault(ka, set()).add(kb)
        why.setdefault((ka, kb), []).append(f"{file_from} -> {file_to}")
    found = cycles(nodes, graph)
    for component in found:
        print(f"{level} cycle: {' <-> '.join(component)}")
        members = set(component)
        for (ka, kb), files in sorted(why.items()):
            if ka in members and kb in members:
                for f in files:
                    print(f"  {f}")
    return graph, found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(here, "..", "src"))
    parser.add_argument("--list", action="store_true", help="print the module edges")
    args = parser.parse_args()

    edges = read_edges(args.root)
    modules, module_cycles = check("module", edges, lambda u: module_of(u + ".h"))
    _, unit_cycles = check("unit", edges, lambda u: u)
    if args.list:
        for a in sorted(modules):
            print(f"{a} -> {', '.join(sorted(modules[a]))}")
    if module_cycles or unit_cycles:
        return 1
    print(f"no include cycles among {len({module_of(u + '.h') for e in edges for u in e[:2]})} "
          f"modules under {os.path.normpath(args.root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
