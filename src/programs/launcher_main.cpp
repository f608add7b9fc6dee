// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk: the player's command. It prepares the folder the game plays in and
// then becomes the game program, which plays the folder it is started in.

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "device/play_folder.h"
#include "device/printable.h"
#include "launcher/data_folder.h"
#include "launcher/install_paths.h"

namespace fs = std::filesystem;

namespace {

// The launcher's own trouble: a wrong option, or no folder to play in.
constexpr int cannotStart = 2;

// The launcher itself ends with 0 or 2 from this list, unless a signal ends it; the other statuses
// come from the program it becomes, because execv keeps the process and the shell sees that
// program's end as this command's.
const char* const helpText =
    "Usage: garvolk [OPTION]...\n"
    "Play GARVOLK: walk the town as the refuse collector, pick up the bins and\n"
    "liners and carry them to the dump point before the time runs out. The game\n"
    "plays in the terminal, or in a window when you answer y to its first question.\n"
    "\n"
    "With no option the game plays in your own data folder,\n"
    "${XDG_DATA_HOME:-~/.local/share}/garvolk, from whichever folder you start it.\n"
    "The first run copies the game's screens, sprites, title picture and starting\n"
    "chart there; later runs bring in a newer install's files where your copy is\n"
    "still the one copied, and never touch your chart or a screen you changed.\n"
    "\n"
    "      --here     play the screens of the current folder (screen1.asc, ...),\n"
    "                   copying in the sprite sheet, the title picture and a\n"
    "                   starting chart where the folder has none\n"
    "  -v, --verbose  say which folder is played and what was copied there\n"
    "      --record FILE  play as usual and record the game in FILE, written as\n"
    "                   it goes, with the screens, sprites, title and chart it\n"
    "                   was played with; a FILE that exists is kept\n"
    "      --force    let --record replace a FILE that exists\n"
    "      --replay FILE  play a recording back as it was played, in the display\n"
    "                   it was played in, from its own files (your chart and\n"
    "                   screens are never touched): SPACE pauses, + and - change\n"
    "                   the speed from x1/4 to x16, Q ends\n"
    "      --check    with --replay: replay at once with no display, and say which\n"
    "                   screens were played and, for each game, the screens\n"
    "                   cleared, the final score and how it ended, then how the\n"
    "                   program ended\n"
    "      --json     with --check: say the same as one JSON object\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Keys: the arrow keys walk, SPACE forces a pick-up, Q quits. Answers end\n"
    "with Enter.\n"
    "\n"
    "Exit status:\n"
    " 0      the player quit, or answered no to another game\n"
    " 1      a fatal error, or a corrupt screen file; a replay that went\n"
    "          otherwise than its recording\n"
    " 2      the game could not start (no terminal and no display, a terminal\n"
    "          smaller than 80x25, no folder to play in, a wrong option, a\n"
    "          recording that cannot be read or played here)\n"
    " 128+N  ended by signal N\n"
    "\n"
    "Full documentation: man 6 garvolk; writing screens: man 6 garvolk-screen\n";

// GARVOLK_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
const char* const versionText =
    "garvolk " GARVOLK_VERSION
    "\n"
    "Copyright (C) 2026 the Garvolk crew.\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// What readOptions returns has passed its checks on combinations, so main may rely on them: force
// comes with a record, check with a replay, json with check, and record and replay are never both
// set.
struct Options {
    bool here = false;
    bool verbose = false;
    std::string record;  // the recording to make, or ""
    bool force = false;
    std::string replay;  // the recording to play back, or ""
    bool check = false;
    bool json = false;
};

// Output that cannot be written (a full disk, a closed pipe) is a failure the
// player is told of, as GNU programs do, never a silent success.
void write(std::FILE* to, const std::string& text) {
    // The flush matters as much as fputs: text may sit in the stream's buffer, and a full disk
    // would then show itself only when the buffer is written out.
    if (std::fputs(text.c_str(), to) >= 0 && std::fflush(to) == 0) return;
    // errno is kept first, because the fprintf that reports it may change it.
    const int why = errno;
    std::fprintf(stderr, "garvolk: write error: %s\n", std::strerror(why));
    std::exit(cannotStart);
}

// Callers count on this not returning: the ':' case in readOptions has no break and would
// otherwise run on into the default one.
[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "garvolk: %s\nTry 'garvolk --help' for more information.\n",
                 printable(why).c_str());
    std::exit(cannotStart);
}

Options readOptions(int argc, char** argv) {
    // The values run from 1 to 8, clear of the characters getopt_long can also return here: 'v',
    // ':' and '?'.
    enum { here = 1, help, version, record, force, replay, check, json };
    // A null third field makes getopt_long return the fourth one, which the switch below matches.
    // The row of zeros ends the table.
    const option longOptions[] = {
        {"here", no_argument, nullptr, here},       {"record", required_argument, nullptr, record},
        {"force", no_argument, nullptr, force},     {"replay", required_argument, nullptr, replay},
        {"check", no_argument, nullptr, check},     {"json", no_argument, nullptr, json},
        {"verbose", no_argument, nullptr, 'v'},     {"help", no_argument, nullptr, help},
        {"version", no_argument, nullptr, version}, {nullptr, 0, nullptr, 0}};
    Options options;
    // Silences getopt's own messages, so a wrong option is told once, in refuse's words.
    opterr = 0;
    int found;
    // The ':' that opens ":v" makes a missing argument come back as ':' rather than '?', which
    // lets the two be told apart. Options act in the order given: --help before a wrong option
    // prints the help and exits 0, after it the wrong option is refused.
    while ((found = getopt_long(argc, argv, ":v", longOptions, nullptr)) != -1) {
        switch (found) {
            case here:
                options.here = true;
                break;
            case 'v':
                options.verbose = true;
                break;
            case help:
                write(stdout, helpText);
                std::exit(0);
            case version:
                write(stdout, versionText);
                std::exit(0);
            // An empty FILE is none: it would play unrecorded, or not replay.
            case record:
                if (!*optarg) refuse("option '--record' needs a FILE");
                options.record = optarg;
                break;
            case force:
                options.force = true;
                break;
            case replay:
                if (!*optarg) refuse("option '--replay' needs a FILE");
                options.replay = optarg;
                break;
            case check:
                options.check = true;
                break;
            case json:
                options.json = true;
                break;
            case ':':
                // The option lacking its FILE is the last word of the command line and optind is
                // already past it, so optind - 1 names it.
                refuse(std::string("option '") + argv[optind - 1] + "' needs a FILE");
            default: {
                const std::string given = argv[optind - 1];
                // optopt is 0 for an unknown long option, but not for a known one given a value it
                // does not take: --here=1 leaves 1 there, which is no letter to print. The test on
                // "--" sends that case to the message below, which names the whole word.
                if (optopt && given.rfind("--", 0) != 0)
                    refuse(std::string("invalid option -- '") + char(optopt) + "'");
                refuse("unrecognized option '" + given + "'");
            }
        }
    }
    // getopt_long normally moves operands behind the options, so the first one stands at optind
    // once the loop ends.
    if (optind < argc) refuse(std::string("extra operand '") + argv[optind] + "'");
    // Combinations are checked after the loop, so the order of the words does not matter: --force
    // --record FILE is as good as --record FILE --force.
    if (!options.record.empty() && !options.replay.empty())
        refuse("--record and --replay cannot go together");
    if (options.force && options.record.empty()) refuse("--force goes with --record");
    if (options.check && options.replay.empty()) refuse("--check goes with --replay");
    // With the check above, this ties --json to --replay as well.
    if (options.json && !options.check) refuse("--json goes with --check");
    if (options.here && !options.replay.empty())
        refuse("--here has no use with --replay: a recording plays its own files");
    return options;
}

// Goes to standard error, leaving standard output free for what was asked for, such as the report
// of --check.
void say(const Options& options, const std::string& line) {
    if (options.verbose) write(stderr, "garvolk: " + line + "\n");
}

}  // namespace

// Becomes the program that records or replays, beside the game program,
// with the words after its command and file.
int runRecorder(const Install& install, const std::string& command, const std::string& file,
                const std::vector<std::string>& more) {
    // A full path is built because execv does not search PATH.
    const fs::path program = install.game.parent_path() / "garvolk-recorder";
    // The first word becomes the recorder's argv[0], which it skips; it reads the command and file
    // next, then the options. A checked replay gets: garvolk replay FILE --shipped DIR --check.
    std::vector<std::string> words = {"garvolk", command, file};
    words.insert(words.end(), more.begin(), more.end());
    std::vector<char*> arguments;
    // These pointers lead into the strings of words, which must not change or grow from here until
    // execv.
    for (std::string& word : words) arguments.push_back(word.data());
    // execv finds the end of the list by this null.
    arguments.push_back(nullptr);
    std::fflush(stderr);
    // Returns only when it fails, so what follows is the failure path.
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "garvolk: cannot run the recording program %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return cannotStart;
}

// Control passes to another program on success, in one of three ways: a replay leaves before any
// folder is prepared, while a recording and a plain game first prepare the folder and move into
// it. Ignored signals and the current folder both survive execv, so what is set here holds in the
// program that follows.
int main(int argc, char** argv) {
    // A file-size limit fails a copy, which is then undone, rather than ending
    // the launcher halfway through it; the game ignores the signal too.
    std::signal(SIGXFSZ, SIG_IGN);
    const Options options = readOptions(argc, argv);
    Install install;
    fs::path folder;
    // The recording is named from where the player stands, before the game
    // moves to its folder.
    std::string recordingFile;
    try {
        install = installBeside(ownFolder());
        // Taken before the folder is chosen, so a replay neither copies files nor changes the
        // current folder.
        if (!options.replay.empty()) {
            // The install's screens, so a check can say they were the ones played.
            std::vector<std::string> more = {"--shipped", install.data.string()};
            if (options.check) more.emplace_back("--check");
            if (options.json) more.emplace_back("--json");
            return runRecorder(install, "replay", fs::absolute(options.replay).string(), more);
        }
        // Started in /tmp, --record a.rec becomes /tmp/a.rec; left relative, it would land in the
        // play folder after the move below.
        if (!options.record.empty()) recordingFile = fs::absolute(options.record).string();
        Preparation prepared;
        if (options.here) {
            folder = fs::current_path();
            // Thrown rather than passed to refuse, so the catch below reports it without the hint
            // to try --help, as the options themselves were right.
            if (!fs::exists(folder / screenFileName(1)))
                throw std::runtime_error("this folder has no " + screenFileName(1) +
                                         ", so the game would be over at once; --here plays the "
                                         "screens of the folder it is started in");
            installedData(install.data);
            prepared = prepareHere(install.data, folder);
        } else {
            folder = playerDataFolder();
            prepared = prepareDataFolder(install.data, folder);
        }
        say(options, "playing in " + folder.string());
        for (const std::string& line : prepared.done) say(options, line);
        // What was left out is told even without --verbose, unlike what was done.
        for (const std::string& line : prepared.leftOut)
            std::fprintf(stderr, "garvolk: %s\n", printable(line).c_str());
        // Done inside the try, so a folder that cannot be entered ends with status 2 instead of a
        // game played in the wrong place.
        fs::current_path(folder);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "garvolk: %s\n", printable(failure.what()).c_str());
        return cannotStart;
    }
    // An empty recordingFile means no recording was asked for, as readOptions refuses an empty
    // FILE.
    if (!recordingFile.empty())
        return runRecorder(
            install, "record", recordingFile,
            options.force ? std::vector<std::string>{"--force"} : std::vector<std::string>{});
    // Said before execv, since no line of the launcher runs after it succeeds.
    say(options, "starting " + install.game.string());
    std::fflush(stderr);
    // A writable array, because execv takes pointers to non-const char. The game gets its name and
    // no options: those were the launcher's to act on.
    char name[] = "garvolk";
    char* const gameArguments[] = {name, nullptr};
    execv(install.game.c_str(), gameArguments);
    std::fprintf(stderr, "garvolk: cannot run the game program %s: %s\n", install.game.c_str(),
                 std::strerror(errno));
    return cannotStart;
}
