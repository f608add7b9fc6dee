// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/terminal/edit_command.h"

#include <iostream>
#include <optional>

#include "device/backend/terminal/terminal.h"
#include "device/backend/terminal/terminal_size.h"
#include "device/error.h"
#include "device/files.h"
#include "editor/editor.h"
#include "editor/rescue.h"
#include "editor/save_file.h"
#include "editor/terminal/editor_terminal.h"

// Gets a screen file ready for editing and runs the editor on it in the terminal. The file is read
// first, then the terminal and its size are checked, and only after that is the Editor built and
// run inside the rescue wrapper, whose result is the exit status. Every refusal is therefore
// printed while the terminal is still the shell's.
const char* const editHelp =
    "garvolk-screen edit FILE\n"
    "Opens the screen file in the terminal (80x25 or more; the whole map from 34\n"
    "rows), or a new blank screen when there is no such file. The keys are listed\n"
    "on the screen beside the map; the mouse draws where the terminal sends it.\n"
    "Saving writes rows of 40 glyphs with a matching checksum; a file that does\n"
    "not load is shown read-only and never written. Ended by a signal or a failure\n"
    "with changes not saved, it keeps them in FILE.rescue beside the file. Exit\n"
    "status 0 when closed, 3 after a failure, 128+N after signal N.\n";

int editScreen(const std::string& name, const RouteJudge& judge) {
    // Stays empty when the file is not found, which is how the Editor learns that the screen is
    // new; another read error ends the command with status 1.
    std::optional<std::string> bytes;
    try {
        bytes = readWholeFile(linkTarget(name));
    } catch (const GameError& e) {
        if (e.number != error::fileNotFound) {
            std::cerr << "garvolk-screen edit: " << name << ": error " << e.number << " ("
                      << errorMessage(e.number) << ")\n";
            return 1;
        }
    }
    if (!Terminal::available()) {
        std::cerr << "garvolk-screen edit: cannot edit here: " << Terminal::absence() << "\n";
        return 2;
    }
    std::optional<TerminalSize> size = reportedSize();
    // A terminal that reports no size is not refused; one that reports 79x25 is, since both
    // measures must reach their minimum.
    if (size && (size->cols < editorMinWidth || size->lines < editorMinHeight)) {
        std::cerr << "garvolk-screen edit: the editor needs a terminal of at least 80x25 (this "
                     "one is "
                  << size->cols << "x" << size->lines << ")\n";
        return 2;
    }
    Editor editor(name, bytes, judge);
    // The terminal is given back before anything is said: the editor's
    // terminal is gone once its run has ended, however it ended.
    return editWithRescue(editor, std::cerr, [&] { return runEditorInTerminal(editor); });
}
