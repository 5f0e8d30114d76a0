#!/usr/bin/env python3
"""Checks that the includes between the program's sources form no cycle and
keep the module order that the README writes down.

Two levels are checked under the source root (default: src/ of this
repository), test files (*_tests.cpp) and the platform's smoke programs
(folders named smoke, which sit over the whole program) left out:
  - modules: the folders (app, viewer, print, screen, document, base, ...),
    with platform one layer whatever its subfolders (platform/dos and
    platform/sim are two sides of one boundary);
  - units: a header and its source file together (viewer/view.h and
    viewer/view.cpp are one unit).
The order comes from the README's sentence that begins "Modules include
downwards only" (default: README.md beside the source root): chains of
`module` names joined by ">" (over), peers of one level joined by ",",
chains separated by ";". A module may include only what lies below it in
some chain; peers do not include each other. Without a README the order is
not checked.

Every cycle and every include against the order is printed with the files
that make it; the exit status is 1 when there is one. With --list the module
edges are printed as well.

    python3 scripts/include_graph.py [--root DIR] [--readme FILE] [--list]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != "smoke"]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".S")) or name.endswith("_tests.cpp"):
                continue
            path = os.path.join(folder, name)
            yield os.path.relpath(path, root).replace(os.sep, "/"), path


def unit_of(rel):
    return os.path.splitext(rel)[0]


def module_of(rel):
    folder = os.path.dirname(rel) or "."
    return folder.split("/")[0] if folder.startswith("platform/") else folder


ORDER_OPENING = "Modules include downwards only"


def read_order(readme):
    """The README's order as a set of (upper, lower) module pairs, and the
    modules it names; None when the file has no such sentence."""
    with open(readme, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    start = text.find(ORDER_OPENING)
    if start < 0:
        return None
    # The sentence ends at the first full stop outside backticks.
    sentence, inside = [], False
    for c in text[start + len(ORDER_OPENING):]:
        if c == "`":
            inside = not inside
        elif c == "." and not inside:
            break
        sentence.append(c)
    tokens = re.findall(r"`([^`]+)`|([>,;])", "".join(sentence))
    over, named = set(), set()
    chain, level = [], []
    for name, mark in tokens + [("", ";")]:
        if name:
            level.append(name)
            named.add(name)
        elif mark == ",":
            continue
        else:  # ">" closes a level; ";" closes the level and the chain
            if level:
                chain.append(level)
            level = []
            if mark == ";":
                for i, upper in enumerate(chain):
                    for lower in chain[i + 1:]:
                        over.update((a, b) for a in upper for b in lower)
                chain = []
    # Over is transitive across chains: app > resident and resident > platform
    # let app include platform too.
    changed = True
    while changed:
        extra = {(a, c) for a, b in over for b2, c in over if b == b2} - over
        over |= extra
        changed = bool(extra)
    return over, named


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


def check_order(edges, order, readme):
    """Prints every module edge that the order does not allow; the count."""
    over, named = order
    faults, why = 0, {}
    for a, b, file_from, file_to in edges:
        ka, kb = module_of(a + ".h"), module_of(b + ".h")
        if ka != kb:
            why.setdefault((ka, kb), []).append(f"{file_from} -> {file_to}")
    modules = {m for pair in why for m in pair}
    for m in sorted(modules - named):
        print(f"order: module {m} is not in the order of {readme}")
        faults += 1
    for (ka, kb), files in sorted(why.items()):
        if ka in named and kb in named and (ka, kb) not in over:
            print(f"order: {ka} includes {kb}, which is not below it in {readme}")
            for f in files:
                print(f"  {f}")
            faults += 1
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(here, "..", "src"))
    parser.add_argument("--readme", help="the README with the module order "
                        "(default: README.md beside the root)")
    parser.add_argument("--list", action="store_true", help="print the module edges")
    args = parser.parse_args()

    edges = read_edges(args.root)
    modules, module_cycles = check("module", edges, lambda u: module_of(u + ".h"))
    _, unit_cycles = check("unit", edges, lambda u: u)
    if args.list:
        for a in sorted(modules):
            print(f"{a} -> {', '.join(sorted(modules[a]))}")
    readme = args.readme or os.path.join(args.root, "..", "README.md")
    order = read_order(readme) if os.path.exists(readme) else None
    if args.readme and order is None:
        print(f"order: {readme} has no sentence beginning \"{ORDER_OPENING}\"")
        return 1
    order_faults = check_order(edges, order, os.path.normpath(readme)) if order else 0
    if module_cycles or unit_cycles or order_faults:
        return 1
    checked = f", in the order of {os.path.normpath(readme)}" if order else ""
    print(f"no include cycles among {len({module_of(u + '.h') for e in edges for u in e[:2]})} "
          f"modules under {os.path.normpath(args.root)}{checked}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
