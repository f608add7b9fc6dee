// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk-screen: checks, signs, solves and edits the game's screen files with the
// game's own reader.

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/backend/recording/recording_file.h"
#include "device/error.h"
#include "device/files.h"
#include "device/play_folder.h"
#include "device/printable.h"
#include "editor/demo.h"
#include "editor/play.h"
#include "editor/route.h"
#include "editor/save_file.h"
#include "editor/terminal/edit_command.h"
#include "launcher/install_paths.h"
#include "screens/glyph_classes.h"
#include "screens/screen_parser.h"

namespace fs = std::filesystem;

namespace {

using route::describe;
using route::Place;

const char* const usageText =
    "usage: garvolk-screen check FILE...\n"
    "       garvolk-screen sign FILE...\n"
    "       garvolk-screen solve FILE [--record OUT [--force]]\n"
    "       garvolk-screen edit FILE\n"
    "       garvolk-screen COMMAND --help\n"
    "       garvolk-screen --help | --version\n";

// GARVOLK_VERSION must be a string literal, since it is joined to its neighbours when compiled.
const char* const versionText =
    "garvolk-screen (garvolk) " GARVOLK_VERSION
    "\n"
    "Copyright (C) 2026 the Garvolk crew.\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Shown on standard output when asked for and on standard error after a usage mistake. The exit
// status promised here is kept by check(), where warnings do not count as failures.
const char* const checkHelp =
    "garvolk-screen check FILE...\n"
    "Reads each screen file as the game does and prints one line for it:\n"
    "  FILE: ok: dump ROW,COL, LIMIT s, N items\n"
    "  FILE: error N (message) at line L, column C: what was wrong\n"
    "  FILE: checksum C in the file, the map sums to S\n"
    "followed by warnings: a row of exactly 39 characters (it fails when drawn),\n"
    "a dump point on a dog, items that cannot be reached from the dump point.\n"
    "Exit status 0 when every file loads, 1 otherwise.\n";

const char* const signHelp =
    "garvolk-screen sign FILE...\n"
    "Writes the sum of each file's map into its first header number (line 1),\n"
    "keeping every other byte as it was, through a new file renamed over the old.\n"
    "A file that does not load, or holds more than the 1 MiB the game reads of a\n"
    "file, is left untouched and reported. Exit status 0 when every file was\n"
    "signed.\n";

// The load of 5 and the 3 steps a second are written out here, so a change to the route's rules
// has to be made in this text as well.
const char* const solveHelp =
    "garvolk-screen solve FILE [--record OUT [--force]]\n"
    "Finds a route from the dump point that picks up and delivers every bin and\n"
    "liner with loads of at most 5 and no forced pick-ups, as the game's rules\n"
    "play it: a step onto a bin or liner always picks it up while the load is\n"
    "below 5, and a step onto the dump point delivers the load. Prints the\n"
    "number of steps, whether that fits the time limit at 3 steps a second, and\n"
    "the moves (U, D, L, R with a count; S is a step onto the player's own cell).\n"
    "The route is a good one, made trip by trip, not necessarily the shortest.\n"
    "Prints \"no route\" and the first item that cannot be reached otherwise.\n"
    "With --record OUT, also writes OUT, a recording of the route played as a\n"
    "demo as a player's game goes: the display question for a second (answered\n"
    "for the text display), the title for its own time, then the route to the\n"
    "screen cleared, a key every third of a second; garvolk --replay OUT plays\n"
    "it. An OUT that exists is kept unless --force is given too.\n"
    "Exit status 0 when a route fits the time limit, 1 otherwise.\n";

// bytes is filled only when the caller asks for it. sum is worked out from the map and may differ
// from the header's checksum: check and solve refuse such a file, sign puts the sum in.
struct LoadedFile {
    std::string bytes;
    ScreenText screen;
    std::int32_t sum = 0;
};

// A file over the bound is reported as out of memory, which alone would mislead, so the bound is
// named as well.
std::string describe(const GameError& e) {
    std::string said = "error " + std::to_string(e.number) + " (" + errorMessage(e.number) + ")";
    if (e.number == error::outOfMemory)
        said += ": the file holds more than the " + std::to_string(fileByteBound) +
                " bytes the game reads of a file";
    return said;
}

// The cast picks the overload for the base class; without it this function would call itself
// without end.
std::string describe(const ScreenFileError& e) {
    return describe(static_cast<const GameError&>(e)) + " at line " + std::to_string(e.place.line) +
           ", column " + std::to_string(e.place.column) + ": " + e.reason;
}

// Reads a file as the game's loader does, up to and including the sum, through
// the same bound on what one file may give. With keepBytes the whole file is
// kept too, for a signature to be written into it; a file larger than the
// bound is then refused whole. The failure, if any, is described on one line.
std::optional<LoadedFile> readForTool(const std::string& name, std::string& failure,
                                      bool keepBytes = false) {
    LoadedFile file;
    try {
        if (keepBytes) {
            file.bytes = readWholeFile(name);
            file.screen = parseScreen(file.bytes);
        } else {
            FileStream in(name);
            file.screen = parseScreen(in);
        }
        file.sum = mapSum(file.screen);
        return file;
    } catch (const ScreenFileError& e) {
        // This handler has to stand before the one for GameError, the base class, or the line and
        // column would be lost.
        failure = describe(e);
    } catch (const GameError& e) {
        failure = describe(e);
    }
    return std::nullopt;
}

// The dump point's failure as the loader reports it, or nothing.
std::optional<std::string> dumpFailure(const ScreenText& screen) {
    // Only a ScreenFileError becomes text; any other exception passes through. check and solve ask
    // this only once the sum matches, sign asks it whatever the checksum says.
    try {
        checkDumpPoint(screen);
        return std::nullopt;
    } catch (const ScreenFileError& e) {
        return describe(e);
    }
}

// Each file gets its first failure and no more, and a failure does not stop the files after it.
// The checksum is compared before the dump point is looked at.
int check(const std::vector<std::string>& names) {
    int status = 0;
    for (const std::string& name : names) {
        std::string failure;
        std::optional<LoadedFile> file = readForTool(name, failure);
        if (!file) {
            std::cout << printable(name) << ": " << failure << '\n';
            status = 1;
            continue;
        }
        const ScreenText& s = file->screen;
        if (file->sum != s.header.checksum) {
            std::cout << printable(name) << ": checksum " << s.header.checksum
                      << " in the file, the map sums to " << file->sum << '\n';
            status = 1;
            continue;
        }
        if (std::optional<std::string> bad = dumpFailure(s)) {
            std::cout << printable(name) << ": " << *bad << '\n';
            status = 1;
            continue;
        }
        std::cout << printable(name) << ": ok: dump " << s.header.dumpRow << ',' << s.header.dumpCol
                  << ", " << s.header.timeLimit << " s, " << itemCount(s.map) << " items\n";
        // Map rows are counted from 1. This and the warnings below leave the status alone, since
        // the file does load.
        for (int row = 1; row <= mapRows; ++row)
            if (s.map[static_cast<std::size_t>(row)].size() == summedCols)
                std::cout << printable(name) << ": warning: row " << row
                          << " has 39 characters; it fails with error "
                          << int(error::illegalFunctionCall) << " when drawn\n";
        // The dump point has passed its check above, so looking up the glyph under it is
        // meaningful here.
        Place dump = route::dumpPoint(s);
        if (isDog(route::glyphAt(s.map, dump)))
            std::cout << printable(name) << ": warning: the dump point is on a dog\n";
        for (Place item : route::unreachableItems(s.map, dump))
            std::cout << printable(name) << ": warning: the item at " << describe(item)
                      << " cannot be reached from the dump point\n";
    }
    return status;
}

// A wrong checksum is no failure here, as it is what gets replaced; an unreadable map or a bad
// dump point is. The other files are still signed after one fails.
int sign(const std::vector<std::string>& names) {
    int status = 0;
    for (const std::string& name : names) {
        std::string failure;
        std::optional<LoadedFile> file = readForTool(name, failure, true);
        if (file) {
            // The file stays loaded when only the dump point is bad, which is why the test below
            // looks at the failure text too.
            if (std::optional<std::string> bad = dumpFailure(file->screen)) failure = *bad;
        }
        if (!file || !failure.empty()) {
            std::cout << printable(name) << ": not signed: " << failure << '\n';
            status = 1;
            continue;
        }
        const ScreenText& s = file->screen;
        // Only the bytes from checksumBegin up to, not including, checksumEnd are replaced. With a
        // begin of 0, an end of 3 and a sum of 4567, "120" becomes "4567" and the rest moves along
        // by one byte.
        std::string signedBytes = file->bytes.substr(0, s.checksumBegin) +
                                  std::to_string(file->sum) + file->bytes.substr(s.checksumEnd);
        // The new text is read back before anything is written: its checksum must come out as the
        // sum and its map must be the same as before.
        ScreenText again = parseScreen(signedBytes);
        if (again.header.checksum != file->sum || again.map != s.map) {
            std::cout << printable(name)
                      << ": not signed: the new checksum would change how the file reads\n";
            status = 1;
            continue;
        }
        // Bytes are compared, not numbers, so a right checksum spelled another way is still
        // rewritten. An unchanged file is not written at all and counts as a success.
        if (signedBytes == file->bytes) {
            std::cout << printable(name) << ": already signed: checksum " << file->sum << '\n';
            continue;
        }
        // Saved as the editor saves: a new file renamed over the old one, so a
        // write that fails leaves the file as it was.
        try {
            saveScreenFile(name, signedBytes);
        } catch (const GameError& e) {
            std::cout << printable(name)
                      << ": not signed: the file cannot be written: " << describe(e) << '\n';
            status = 1;
            continue;
        }
        std::cout << printable(name) << ": signed: checksum " << file->sum << '\n';
    }
    return status;
}

// The route as a demo, written to out; false, said why, when it cannot be.
bool recordDemo(const LoadedFile& file, const std::string& moves, const std::string& out,
                bool force) {
    std::string looked;
    // Looked for before OUT is opened, so without a game no file is made.
    std::optional<GamePlace> game = findGame(ownFolder().string(), looked);
    if (!game) {
        std::cerr << "garvolk-screen solve: no game to play the demo with: " << looked << '\n';
        return false;
    }
    // Made absolute once, so the writing and the removal below name the same file.
    const fs::path target = fs::absolute(out);
    // Becomes true only when the recording file has been opened. If opening is refused, as for an
    // OUT that exists without --force, the clean-up must not delete what was there.
    bool made = false;
    try {
        // The demo's play folder is in memory: the screen and the game's data.
        std::map<std::string, std::string> files = {{screenFileName(1), file.bytes}};
        for (const char* name : playFolderData)
            files[name] = readWholeFile((fs::path(game->data) / name).string());
        recording::RecordingFile recordingFile(target.string(), force);
        made = true;
        // The writer holds a reference to recordingFile, which therefore has to be declared first
        // and outlive it.
        recording::Writer writer([&](std::string_view bytes) { recordingFile.write(bytes); });
        recording::Ending ending = demo::recordRoute(moves, MemoryFolder(std::move(files)), writer);
        // A failed write is looked for after the whole route has been recorded; throwing it here
        // sends it through the same message and removal as other recording errors.
        if (!recordingFile.failure().empty())
            throw recording::RecordingError{"it could not be written: " + recordingFile.failure()};
        std::cout << printable(out) << ": demo recorded: " << ending.message << '\n';
        // A demo that ended in another way than with the screen cleared stays on disk, but the
        // result is false and solve returns 1.
        return ending.message == demo::cleared;
    } catch (const recording::RecordingError& error) {
        std::cerr << "garvolk-screen solve: " << printable(out) << ": " << error.reason << '\n';
    } catch (const GameError& error) {
        std::cerr << "garvolk-screen solve: the game's data cannot be read: " << describe(error)
                  << '\n';
    }
    // No half demo is left behind.
    std::error_code ec;
    // Only the failures caught above get here, and by then recordingFile has been destroyed. The
    // error code keeps a failed removal from throwing; it is not reported.
    if (made) fs::remove(target, ec);
    return false;
}

// An empty demoFile means that no demo is wanted. The file is refused on the same grounds, in the
// same order, as in check().
int solve(const std::string& name, const std::string& demoFile, bool force) {
    std::string failure;
    // A demo plays the file itself, so its bytes are kept.
    std::optional<LoadedFile> file = readForTool(name, failure, !demoFile.empty());
    // The dump point is looked at below only while this leaves the failure empty, so the checksum
    // is reported first.
    if (file && file->sum != file->screen.header.checksum)
        failure = "checksum " + std::to_string(file->screen.header.checksum) +
                  " in the file, the map sums to " + std::to_string(file->sum);
    if (file && failure.empty()) {
        if (std::optional<std::string> bad = dumpFailure(file->screen)) failure = *bad;
    }
    if (!file || !failure.empty()) {
        std::cout << printable(name) << ": " << failure << '\n';
        return 1;
    }
    const ScreenText& s = file->screen;
    route::Route found = route::findRoute(s);
    if (!found.found) {
        std::cout << printable(name) << ": " << found.failure << '\n';
        return 1;
    }
    std::size_t steps = found.moves.size();
    bool fits = route::fitsLimit(steps, s);
    std::cout << printable(name) << ": route of " << steps << " steps for " << found.items
              << " items, " << route::secondsOf(steps)
              << " s at 3 steps a second: " << (fits ? "fits" : "does not fit")
              << " the time limit of " << s.header.timeLimit << " s\n";
    std::cout << printable(name) << ": moves: " << route::foldedMoves(found.moves) << '\n';
    // The route is already printed by now, and the demo is tried even when the route does not fit
    // the limit. A failed demo gives 1 although the route was found.
    if (!demoFile.empty() && !recordDemo(*file, found.moves, demoFile, force)) return 1;
    return fits ? 0 : 1;
}

// Looks at every argument, so "sign FILE --help" prints the help and leaves FILE alone.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Usage mistakes go to standard error and return 2, which keeps them apart from the 1 of a file
// that failed; help that was asked for goes to standard output and returns 0.
int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << usageText;
        return 2;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usageText << '\n'
                  << checkHelp << '\n'
                  << signHelp << '\n'
                  << solveHelp << '\n'
                  << editHelp;
        return 0;
    }
    if (command == "--version") {
        std::cout << versionText;
        return 0;
    }
    // This choice is also the list of known commands: a null help means an unknown one. A new
    // command needs an entry here as well as a call at the end.
    const char* help = command == "check"   ? checkHelp
                       : command == "sign"  ? signHelp
                       : command == "solve" ? solveHelp
                       : command == "edit"  ? editHelp
                                            : nullptr;
    if (!help) {
        std::cerr << "garvolk-screen: unknown command \"" << printable(command) << "\"\n"
                  << usageText;
        return 2;
    }
    // Asked before the options are read, so a mistake elsewhere on the line does not hide the
    // help.
    if (wantsHelp(args)) {
        std::cout << help;
        return 0;
    }
    std::string demoFile;
    bool force = false;
    // Runs for solve alone; with another command these options stay in the list and are refused as
    // unknown. An erased argument is replaced by the next, so the index stays. From "F --record
    // OUT --force", index 0 passes F, index 1 takes the pair, then --force at index 1 again, and F
    // remains.
    for (std::size_t i = 0; command == "solve" && i < args.size();) {
        if (args[i] == "--force") {
            force = true;
            args.erase(args.begin() + std::ptrdiff_t(i));
            continue;
        }
        // A second --record is left in the list too, and the check for unknown options refuses it.
        if (args[i] != "--record" || !demoFile.empty()) {
            ++i;
            continue;
        }
        // An empty name is refused because an empty demoFile stands for no demo.
        if (i + 1 == args.size() || args[i + 1].empty()) {
            std::cerr << "garvolk-screen solve: --record needs the file to write\n" << help;
            return 2;
        }
        demoFile = args[i + 1];
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
    }
    // Checked after the loop, since --force may come before --record.
    if (force && demoFile.empty()) {
        std::cerr << "garvolk-screen solve: --force goes with --record\n" << help;
        return 2;
    }
    for (const std::string& a : args) {
        // What is left should be file names. A lone "-" passes as one; a name that begins with a
        // dash has to be given with a folder, as "./-name".
        if (a.size() > 1 && a[0] == '-') {
            std::cerr << "garvolk-screen " << command << ": unknown option \"" << printable(a)
                      << "\"\n"
                      << help;
            return 2;
        }
    }
    // check and sign take any number of files from one up.
    bool oneFile = command == "solve" || command == "edit";
    if (args.empty() || (oneFile && args.size() != 1)) {
        std::cerr << "garvolk-screen " << command << ": "
                  << (oneFile ? "give exactly one file" : "give at least one file") << '\n'
                  << help;
        return 2;
    }
    if (command == "check") return check(args);
    if (command == "sign") return sign(args);
    // The editor is handed the route's verdict as a function, so it judges a screen with the same
    // route code as solve.
    if (command == "edit") return editScreen(args.front(), route::verdict);
    // Only solve can get here, as unknown commands were turned away when the help was chosen.
    return solve(args.front(), demoFile, force);
}

}  // namespace

// What the tool says on standard output is its whole answer: when it cannot
// be written (a full disk, a closed pipe) the tool says so and fails, as GNU
// programs do.
int main(int argc, char** argv) {
    // A file-size limit fails the write, which the save then undoes, rather
    // than ending the tool halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = run(argc, argv);
    // Cleared so that the message below names an error from the flushing and not one left over
    // from earlier work.
    errno = 0;
    std::cout.flush();
    // The C++ stream is flushed first, as it may hand its text on to stdout. The two state tests
    // catch a write that failed earlier, when the last flush itself succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        // An earlier failure may have left only a stream flag behind, with errno still 0; the
        // reason is then left out.
        std::cerr << "garvolk-screen: write error"
                  << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string())
                  << '\n';
        // Replaces the command's own status, even a success, since its answer did not arrive
        // whole.
        return 2;
    }
    return status;
}
