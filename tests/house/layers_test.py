#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The house check on small trees: each case a few files and what it must say."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("layers.py")

# (what the case shows, {file under the root: the headers it includes, a
# system header in <>}, what the check must name, or None when the tree stands
# in layers)
CASES = [
    ("the game on the state, the state on the device",
     {"src/game/loop.cpp": ["state/state.h", "device/console.h"],
      "src/state/state.h": ["device/checked.h"], "src/device/console.h": [],
      "src/device/checked.h": []}, None),
    ("a folder that includes one above it",
     {"src/display/sprites.cpp": ["game/loop.h"], "src/game/loop.h": []},
     'src/display/sprites.cpp:1: #include "game/loop.h"'),
    ("the device reaching up into the game",
     {"src/device/files.cpp": ["state/state.h"], "src/state/state.h": []},
     'src/device/files.cpp:1: #include "state/state.h"'),
    ("the game reaching into a backend",
     {"src/game/loop.cpp": ["device/backend/terminal/terminal.h"],
      "src/device/backend/terminal/terminal.h": []},
     'src/game/loop.cpp:1: #include "device/backend/terminal/terminal.h"'),
    ("the game reaching into a backend in angle brackets",
     {"src/game/loop.cpp": ["<device/backend/terminal/terminal.h>"],
      "src/device/backend/terminal/terminal.h": []},
     "src/game/loop.cpp:1: #include <device/backend/terminal/terminal.h>"),
    ("the game climbing into a backend by a path from its own folder",
     {"src/game/loop.cpp": ["../device/backend/terminal/terminal.h"],
      "src/device/backend/terminal/terminal.h": []},
     'src/game/loop.cpp:1: #include "../device/backend/terminal/terminal.h": src/game/ may not '
     "include src/device/backend/terminal/"),
    ("the game climbing into a backend in angle brackets",
     {"src/game/loop.cpp": ["<../src/device/backend/terminal/terminal.h>"],
      "src/device/backend/terminal/terminal.h": []},
     "src/game/loop.cpp:1: #include <../src/device/backend/terminal/terminal.h>: src/game/ may "
     "not include src/device/backend/terminal/"),
    ("a backend on a header beside it, named without its folder",
     {"src/device/backend/terminal/terminal.cpp": ["keys.h", "device/console.h"],
      "src/device/backend/terminal/keys.h": [], "src/device/console.h": []}, None),
    ("a device model on a header beside it that climbs into a backend",
     {"src/device/console.cpp": ["backend/terminal/keys.h"],
      "src/device/backend/terminal/keys.h": []},
     'src/device/console.cpp:1: #include "backend/terminal/keys.h": src/device/ may not include'),
    ("backends in a circle",
     {"src/device/backend/window/a.h": ["device/backend/b.h"],
      "src/device/backend/b.h": ["device/backend/window/a.h"]},
     "folders in a circle: src/device/backend/ -> src/device/backend/window/ -> src/device/backend/"),
    ("a folder the house has no place for",
     {"src/stray/x.cpp": []}, "src/stray/ has no place in the house"),
    ("a program at the top of src/, outside its folder",
     {"src/main.cpp": []}, "src/main.cpp: the folder src/ has no place in the house"),
    ("the programs on the game, a backend, the launcher and the chart; the chart on the "
     "recorder and the recording machines; a tool on the launcher, the recorder and its own",
     {"src/programs/main.cpp": ["game/startup.h", "device/backend/real_machine.h",
                                "launcher/install_paths.h", "chart/serve.h"],
      "src/chart/serve.h": ["recorder/session.h", "device/backend/recording/replaying.h"],
      "src/recorder/session.h": ["game/startup.h"], "src/game/startup.h": [],
      "src/device/backend/real_machine.h": [], "src/device/backend/recording/replaying.h": [],
      "src/launcher/install_paths.h": [],
      "tools/editor/play.cpp": ["launcher/install_paths.h", "recorder/session.h",
                                "editor/terminal/editor_terminal.h"],
      "tools/editor/terminal/editor_terminal.h": ["device/backend/terminal/terminal.h"],
      "src/device/backend/terminal/terminal.h": []}, None),
    ("a tool reaching into a program",
     {"tools/editor/play.cpp": ["programs/real_start.h"], "src/programs/real_start.h": []},
     'tools/editor/play.cpp:1: #include "programs/real_start.h": tools/editor/ may not include '
     "src/programs/"),
    ("the game reaching into a tool",
     {"src/game/loop.cpp": ["editor/editor.h"], "tools/editor/editor.h": []},
     'src/game/loop.cpp:1: #include "editor/editor.h": src/game/ may not include tools/editor/'),
    ("the recorder reaching up into the chart",
     {"src/recorder/session.cpp": ["chart/store.h"], "src/chart/store.h": []},
     'src/recorder/session.cpp:1: #include "chart/store.h"'),
    ("the launcher reaching beside it into the chart",
     {"src/launcher/data_folder.cpp": ["chart/store.h"], "src/chart/store.h": []},
     'src/launcher/data_folder.cpp:1: #include "chart/store.h"'),
    ("the platform's display, sound and terminal in the backends and the editor's terminal",
     {"src/device/backend/window/sdl_window.cpp": ["<SDL.h>", "<X11/Xlib.h>"],
      "src/device/backend/terminal/terminal.cpp": ["<curses.h>", "<termios.h>", "<unistd.h>"],
      "src/device/backend/audio/alsa_audio.cpp": ["<alsa/asoundlib.h>"],
      "src/device/backend/web/web_machine.cpp": ["<emscripten.h>"],
      "tools/editor/terminal/editor_terminal.cpp": ["<curses.h>"]}, None),
    ("the game drawing with SDL",
     {"src/display/sprites.cpp": ["<SDL.h>"]},
     "src/display/sprites.cpp:1: #include <SDL.h>: only a backend includes the platform's"),
    ("the game drawing with SDL named in quotes",
     {"src/display/sprites.cpp": ["SDL.h"]},
     'src/display/sprites.cpp:1: #include "SDL.h": only a backend includes the platform\'s'),
    ("a device model on the terminal's settings",
     {"src/device/line_editor.cpp": ["<termios.h>"]},
     "src/device/line_editor.cpp:1: #include <termios.h>: only a backend"),
    ("a tool on curses outside the editor's terminal",
     {"tools/garvolk-screen.cpp": ["<ncursesw/curses.h>"]},
     "tools/garvolk-screen.cpp:1: #include <ncursesw/curses.h>: only a backend"),
    ("the page's calls in the program's entry",
     {"src/programs/web_main.cpp": ["<emscripten/emscripten.h>"]},
     "src/programs/web_main.cpp:1: #include <emscripten/emscripten.h>: only a backend"),
    ("POSIX file calls where files are handled",
     {"src/device/files.cpp": ["<fcntl.h>", "<sys/stat.h>", "<unistd.h>"],
      "src/device/file_lock.cpp": ["<sys/file.h>"], "src/launcher/copy_file.cpp": ["<fcntl.h>"],
      "src/programs/recorder_main.cpp": ["<sys/stat.h>"], "tools/editor/rescue.cpp": ["<fcntl.h>"],
      "src/chart/store.cpp": ["<unistd.h>"],
      "src/device/backend/recording/recording_file.cpp": ["<fcntl.h>"]}, None),
    ("the recorder looking at files itself",
     {"src/recorder/witness.cpp": ["<sys/stat.h>"]},
     "src/recorder/witness.cpp:1: #include <sys/stat.h>: the POSIX calls on files stay"),
    ("a game folder on POSIX file calls",
     {"src/scores/chart_save.cpp": ["<unistd.h>"]},
     "src/scores/chart_save.cpp:1: #include <unistd.h>: the POSIX calls on files stay"),
    ("a device model beside the files service on POSIX file calls",
     {"src/device/text_screen.cpp": ["<fcntl.h>"]},
     "src/device/text_screen.cpp:1: #include <fcntl.h>: the POSIX calls on files stay"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        (Path(root) / "src").mkdir()
        for name, includes in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f"#include {i}\n" if i.startswith("<") else f'#include "{i}"\n'
                                    for i in includes))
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
