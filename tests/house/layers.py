#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The house in layers: every folder under src/ includes only folders below it.

Reads each #include "..." under src/ and fails, naming the file, the line and
the include, when a folder reaches one above it or beside it, or when folders
include each other in a circle. Run with the source tree's root as argument
(the folder holding src/), or from that folder.
"""

import re
import sys
from pathlib import Path

# The machine's services stand at the bottom of the house.
DEVICE = "device"

# How the machine is realised: device/backend and every folder under it. They
# stand on the device services, beside the game: a backend never includes the
# game, and the game never includes a backend. They may include each other,
# but never in a circle.
BACKENDS = "device/backend"

# The game, bottom first: each folder includes the device services and the
# folders listed before it, never one after it.
GAME = [
    "items",  # the items of a file and the number an item's text gives
    "state",  # the one global state and the map's cells
    "failure",  # the rule in force, its dispatcher, the report of a fatal error
    "sound",  # the game's tunes
    "display",  # the playfield, the sprites, the chosen colours
    "scores",  # the chart and the endings
    "screens",  # screen files and the game's error handler
    "game",  # the loop, the moves, start-up and the game's failure rules
]

# The programs at the top, which join the game to the machine: the game
# program, the recorder, the web page's entry and the player's command.
PROGRAMS = ["programs"]

# The work of the player's command below its program: the data folder, the
# install said once (which the screen editor's play key shares too).
LAUNCHER = ["launcher"]

# What the programs share below them: whole games recorded and replayed, the
# game joined to the machines that record and replay it.
SHARED = ["recorder"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def is_backend(folder):
    return folder == BACKENDS or folder.startswith(BACKENDS + "/")


def may_include(source, target):
    """Whether a file of folder source may include a header of folder target."""
    if source == target:
        return True
    if source in PROGRAMS:
        return target not in PROGRAMS
    if source in LAUNCHER:
        return target not in PROGRAMS and target not in LAUNCHER
    if source in SHARED:
        return target not in PROGRAMS and target not in LAUNCHER and target not in SHARED
    if source == DEVICE:
        return False
    if is_backend(source):
        return target == DEVICE or is_backend(target)
    if source in GAME:
        return target == DEVICE or (target in GAME and GAME.index(target) < GAME.index(source))
    return False


def place_in_house(folder):
    return folder in PROGRAMS or folder in LAUNCHER or folder in SHARED or folder == DEVICE or is_backend(folder) or folder in GAME


def circles(edges):
    """Every circle of folders in edges {folder: {folder, ...}}, as a list of paths."""
    found = []
    colour = {}

    def visit(node, path):
        colour[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if colour.get(nxt) == "open":
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in colour:
                visit(nxt, path)
        path.pop()
        colour[node] = "done"

    for node in sorted(edges):
        if node not in colour:
            visit(node, [])
    return found


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    src = root / "src"
    if not src.is_dir():
        print(f"layers: no src/ folder under {root}", file=sys.stderr)
        return 2
    faults = []
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        source = "" if str(relative.parent) == "." else relative.parent.as_posix()
        if not place_in_house(source):
            faults.append(f"src/{relative}: the folder src/{source}/ has no place in the house "
                          f"(give it one in tests/house/layers.py)")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            if not (src / included).is_file():
                continue  # a header beside a test or a tool, not the house's
            target = Path(included).parent.as_posix()
            target = "" if target == "." else target
            if target != source:
                edges.setdefault(source, set()).add(target)
            if not may_include(source, target):
                faults.append(f"src/{relative}:{number}: #include \"{included}\": "
                              f"src/{source or '.'}/ may not include src/{target or '.'}/")
    for circle in circles(edges):
        faults.append("folders in a circle: " + " -> ".join(f"src/{f or '.'}/" for f in circle))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
