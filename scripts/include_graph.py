#!/usr/bin/env python3
"""The include graph by folder: every arrow must run down the layers, and no folders may include
each other round in a circle.

Reads the quoted #include lines of src/ and app/ and draws an arrow from a file's folder to the
folder of each header it includes. Fails, listing them with the line that draws each, on an
arrow that runs up (to a higher layer) or sideways (between two parts of one layer), on a folder
cycle, on a folder no layer names, and on an include it cannot find.

    scripts/include_graph.py           check (exit 1 on a fault)
    scripts/include_graph.py --print   also print every arrow, layer by layer
    scripts/include_graph.py --root DIR   another checkout
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Top first. A folder belongs to the part that is the longest leading path of it (app/web is
# part of app). Arrows go from a layer to any layer below it; the parts of one layer do not know
# each other.
LAYERS = [
    ("the program", ["app"]),
    ("the bot", ["src/bot"]),
    ("the scenes as data", ["src/scenes"]),
    ("the screens", ["src/game/flow/screens"]),
    # The stored progress and table records, read by the screens and the program alone.
    ("the progress record", ["src/game/flow"]),
    # Settings and the back key reach the screens through the navigation and what they are
    # handed where the scene is put together.
    ("the table's views, start-up and settings", ["src/game/board/view", "src/startup", "src/settings"]),
    ("sound, ads and cross-promotion", ["src/audio", "src/AdMobWrapper", "src/crosspromo"]),
    ("the ads SDK", ["src/AdMobWrapper/sdk"]),
    ("the language tables", ["src/Localisation"]),
    ("the table's rules and the shared names", ["src/game/board", "src/names"]),
    ("the engine's backends", ["src/engine/sdl", "src/engine/sqlite", "src/engine/http"]),
    ("the platform", ["src/engine/platform"]),
    ("the engine's interfaces", ["src/engine"]),
]

SOURCES = ("src", "app")
# Where a quoted include is looked for after the including file's own folder.
INCLUDE_DIRS = ("src", "app")
SUFFIXES = (".hpp", ".cpp", ".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def part_of(folder):
    """(layer index, part) of a folder, or None when no layer names it."""
    best = None
    for index, (_, parts) in enumerate(LAYERS):
        for part in parts:
            if folder == part or folder.startswith(part + "/"):
                if best is None or len(part) > len(best[1]):
                    best = (index, part)
    return best


def resolve(including, name):
    """The repository path of a quoted include, or None."""
    for base in (os.path.dirname(including),) + INCLUDE_DIRS:
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(ROOT, path)):
            return path
    return None


def read_arrows():
    """{(from folder, to folder): first 'file:line' drawing it}, and the includes not found."""
    arrows, missing = {}, []
    for top in SOURCES:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for file in sorted(files):
                if not file.endswith(SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, file), ROOT)
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(path, m.group(1))
                        if target is None:
                            missing.append(f"{path}:{number}: {m.group(1)}")
                            continue
                        arrow = (os.path.dirname(path), os.path.dirname(target))
                        if arrow[0] != arrow[1]:
                            arrows.setdefault(arrow, f"{path}:{number}")
    return arrows, missing


def cycles(arrows):
    """The sets of folders that reach each other (Tarjan's strongly connected components)."""
    graph = {}
    for a, b in arrows:
        graph.setdefault(a, []).append(b)
        graph.setdefault(b, [])
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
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

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main(argv):
    global ROOT
    if "--root" in argv:
        ROOT = os.path.abspath(argv[argv.index("--root") + 1])
    arrows, missing = read_arrows()
    faults = [f"include not found: {m}" for m in missing]
    unplaced = sorted({f for arrow in arrows for f in arrow if part_of(f) is None})
    faults += [f"no layer names {f}: add it to LAYERS in scripts/include_graph.py" for f in unplaced]
    for (a, b), where in sorted(arrows.items()):
        pa, pb = part_of(a), part_of(b)
        if pa is None or pb is None or pa[1] == pb[1]:
            continue
        if pb[0] < pa[0]:
            faults.append(f"upward: {a} -> {b} ({LAYERS[pa[0]][0]} -> {LAYERS[pb[0]][0]}), {where}")
        elif pb[0] == pa[0]:
            faults.append(f"sideways: {a} -> {b} (both {LAYERS[pa[0]][0]}), {where}")
    for component in cycles(arrows):
        faults.append("cycle: " + " <-> ".join(component))

    if "--print" in argv:
        for name, parts in LAYERS:
            print(f"{name}:")
            for (a, b), where in sorted(arrows.items()):
                if (part_of(a) or (None, None))[1] in parts:
                    print(f"  {a} -> {b}  ({where})")
    if faults:
        print("include arrows by folder: %d fault(s)" % len(faults), file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"include arrows by folder: {len(arrows)} arrows, all downward, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
