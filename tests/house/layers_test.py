#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The house check on small trees: each case a few files and what it must say."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("layers.py")

# (what the case shows, {file under src/: the headers it includes}, what the
# check must name, or None when the tree stands in layers)
CASES = [
    ("the game on the state, the state on the device",
     {"game/loop.cpp": ["state/state.h", "device/console.h"], "state/state.h": ["device/checked.h"],
      "device/console.h": [], "device/checked.h": []}, None),
    ("a folder that includes one above it",
     {"display/sprites.cpp": ["game/loop.h"], "game/loop.h": []},
     'src/display/sprites.cpp:1: #include "game/loop.h"'),
    ("the device reaching up into the game",
     {"device/files.cpp": ["state/state.h"], "state/state.h": []},
     'src/device/files.cpp:1: #include "state/state.h"'),
    ("the game reaching into a backend",
     {"game/loop.cpp": ["device/backend/terminal/terminal.h"],
      "device/backend/terminal/terminal.h": []},
     'src/game/loop.cpp:1: #include "device/backend/terminal/terminal.h"'),
    ("backends in a circle",
     {"device/backend/window/a.h": ["device/backend/b.h"],
      "device/backend/b.h": ["device/backend/window/a.h"]},
     "folders in a circle: src/device/backend/ -> src/device/backend/window/ -> src/device/backend/"),
    ("a folder the house has no place for",
     {"stray/x.cpp": []}, "src/stray/ has no place in the house"),
    ("the program on the game and a backend",
     {"programs/main.cpp": ["game/startup.h", "device/backend/real_machine.h"], "game/startup.h": [],
      "device/backend/real_machine.h": []}, None),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, includes in files.items():
            path = Path(root) / "src" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{i}"\n' for i in includes))
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    failed = 0
    for what, files, named in CASES:
        status, said = run(files)
        if named is None and status != 0:
            print(f"FAIL {what}: refused a house in layers:\n{said}")
            failed += 1
        elif named is not None and (status != 1 or named not in said):
            print(f"FAIL {what}: status {status}, expected it to name {named!r}, said:\n{said}")
            failed += 1
    print(f"{len(CASES) - failed} of {len(CASES)} cases as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
