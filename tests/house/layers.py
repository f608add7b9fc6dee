#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The house in layers: every folder under src/ and tools/ includes only folders below it.

Reads each #include "..." and #include <...> under src/ and tools/ and fails,
naming the file, the line and the include, when a folder reaches one above
it or beside it, when folders include each other in a circle, or when a
platform's header is included where the platform has no place. Run with the
source tree's root as argument (the folder holding src/), or from that folder.
"""

import os
import re
import sys
from pathlib import Path

# The machine's services stand at the bottom of the house.
DEVICE = "src/device"

# How the machine is realised: src/device/backend and every folder under it.
# They stand on the device services, beside the game: a backend never includes
# the game, and the game never includes a backend. They may include each
# other, but never in a circle.
BACKENDS = "src/device/backend"

# The game, bottom first: each folder includes the device services and the
# folders listed before it, never one after it.
GAME = [f"src/{folder}" for folder in [
    "items",  # the items of a file and the number an item's text gives
    "state",  # the one global state and the map's cells
    "failure",  # the rule in force, its dispatcher, the report of a fatal error
    "sound",  # the game's tunes
    "display",  # the playfield, the sprites, the chosen colours
    "scores",  # the chart and the endings
    "screens",  # screen files and the game's error handler
    "game",  # the loop, the moves, start-up and the game's failure rules
]]

# Above the game and the backends, top first; a folder includes only the
# levels below its own, never one beside it on its level.
LEVELS = [
    # The programs, which join the game to the machine (the game program, the
    # recorder, the web page's entry, the player's command, the chart server),
    # and beside them the authoring tools (tools/ and every folder under it,
    # which may include each other, never in a circle).
    ["src/programs", "tools"],
    # The work of the player's command (the data folder, the install said
    # once, which the screen editor's play key shares), and the shared chart:
    # a run's verification, its store and its HTTP interface.
    ["src/launcher", "src/chart"],
    # Whole games recorded and replayed: the game joined to the machines that
    # record and replay it.
    ["src/recorder"],
]

# The platform's display, sound and terminal: only backends include them, and
# the screen editor's own terminal, the backend of a tool.
PLATFORM_HEADER = re.compile(
    r"(SDL[^/]*\.h|SDL2/.*|X11/.*|n?curses(w/)?.*\.h|ncursesw/.*|term\.h|termios\.h|alsa/.*"
    r"|emscripten(\.h|/.*))$")
PLATFORM_PLACES = [BACKENDS, "tools/editor/terminal"]

# The POSIX calls on files stay where files are handled: the files service
# and its lock, the backends, the launcher, the programs and the tools, and
# the chart's server.
FILE_CALL_HEADER = re.compile(r"(fcntl\.h|unistd\.h|sys/stat\.h|sys/file\.h|dirent\.h|ftw\.h)$")
FILE_CALL_FILES = ["src/device/files.cpp", "src/device/file_lock.cpp"]
FILE_CALL_PLACES = [BACKENDS, "src/launcher", "src/programs", "src/chart", "tools"]

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def within(folder, place):
    return folder == place or folder.startswith(place + "/")


def level_of(folder):
    for number, level in enumerate(LEVELS):
        if any(within(folder, place) for place in level):
            return number
    return None


def place_on_level(folder):
    """The place of its level a folder belongs to (tools/editor is tools')."""
    for level in LEVELS:
        for place in level:
            if within(folder, place):
                return place
    return None


def may_include(source, target):
    """Whether a file of folder source may include a header of folder target."""
    if source == target:
        return True
    source_level = level_of(source)
    target_level = level_of(target)
    if source_level is not None:
        if target_level is None:
            return True
        if target_level == source_level:
            return place_on_level(source) == place_on_level(target) == "tools"
        return target_level > source_level
    if target_level is not None:
        return False
    if source == DEVICE:
        return False
    if within(source, BACKENDS):
        return target == DEVICE or within(target, BACKENDS)
    if source in GAME:
        return target == DEVICE or (target in GAME and GAME.index(target) < GAME.index(source))
    return False


def place_in_house(folder):
    return (level_of(folder) is not None or folder == DEVICE or within(folder, BACKENDS)
            or folder in GAME)


def platform_fault(file, folder, header):
    """What is wrong with a file of folder including the system header, or None."""
    if PLATFORM_HEADER.match(header) and not any(within(folder, p) for p in PLATFORM_PLACES):
        return "only a backend includes the platform's display, sound and terminal headers"
    if (FILE_CALL_HEADER.match(header) and file not in FILE_CALL_FILES
            and not any(within(folder, p) for p in FILE_CALL_PLACES)):
        return ("the POSIX calls on files stay where files are handled (src/device/files, "
                "its lock, the backends, the launcher, the programs, the tools)")
    return None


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


def house_header(root, source, included, quoted):
    """The folder of the house a header named so is in, or None for a system header.

    Looked for as the compiler looks: a name in quotes first beside the file
    that includes it, then under src/ and tools/; a name that climbs with ..
    is followed to the folder it lands in."""
    for base in ([source] if quoted else []) + ["src", "tools"]:
        header = os.path.normpath(os.path.join(base, included))
        if not header.startswith("..") and (root / header).is_file():
            return Path(header).parent.as_posix()
    return None


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(".")
    if not (root / "src").is_dir():
        print(f"layers: no src/ folder under {root}", file=sys.stderr)
        return 2
    faults = []
    edges = {}
    paths = [p for top in ("src", "tools") for p in sorted((root / top).rglob("*"))]
    for path in paths:
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        source = path.parent.relative_to(root).as_posix()
        if not place_in_house(source):
            faults.append(f"{relative}: the folder {source}/ has no place in the house "
                          f"(give it one in tests/house/layers.py)")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1) or match.group(2)
            shown = f'"{included}"' if match.group(1) else f"<{included}>"
            target = house_header(root, source, included, match.group(1) is not None)
            if target is None:
                why = platform_fault(relative, source, included)
                if why:
                    faults.append(f"{relative}:{number}: #include {shown}: {why}")
                continue  # a system header, or one beside a test
            if target != source:
                edges.setdefault(source, set()).add(target)
            if not may_include(source, target):
                faults.append(f"{relative}:{number}: #include {shown}: "
                              f"{source}/ may not include {target}/")
    for circle in circles(edges):
        faults.append("folders in a circle: " + " -> ".join(f"{f}/" for f in circle))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
