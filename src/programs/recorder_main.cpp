// SPDX-License-Identifier: GPL-2.0-or-later
// The game program that records or replays: the player's command starts it for
// --record and --replay. It plays as the game program does, on a machine that
// wraps the real one.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/recording_file.h"
#include "device/backend/recording/screens_digest.h"
#include "device/error.h"
#include "device/printable.h"
#include "device/steady_seconds.h"
#include "programs/last_words.h"
#include "programs/real_start.h"
#include "recorder/check_report.h"
#include "recorder/session.h"

namespace {

constexpr int cannotStart = 2;

const char* const usageText =
    "usage: garvolk-recorder record FILE [--force]\n"
    "       garvolk-recorder replay FILE [--check [--json]] [--shipped DIR]\n";

// Every refusal names what came from outside (a path, a stored file's name,
// a recorded message) with its control bytes shown, never sent to the
// terminal.
int refuse(const std::string& why) {
    std::fprintf(stderr, "garvolk: %s\n", printable(why).c_str());
    return cannotStart;
}

int record(const std::string& path, bool force) {
    struct stat st = {};
    if (!force && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return refuse(path + ": the recording exists already (--force replaces it)");
    // The file is taken before anything of the terminal changes, so a file
    // that cannot be one leaves the terminal as it was.
    std::optional<recording::RecordingFile> file;
    try {
        file.emplace(path, force);
    } catch (const recording::RecordingError& error) {
        return refuse(path + ": " + error.reason);
    }
    std::unique_ptr<StartedMachine> started;
    try {
        started = startRealMachine();
    } catch (const CannotStart& refused) {
        file->discard();
        return refuse(refused.message);
    }
    recording::Writer writer([&](std::string_view bytes) { file->write(bytes); });
    recording::Ending ending = session::record(started->machine(), writer, steadySeconds);
    started->end(ending.status != 0);
    std::fputs(lastWords({ending.status, ending.message}).c_str(), stderr);
    if (!file->failure().empty()) {
        std::fprintf(stderr, "garvolk: %s: the recording could not be written whole: %s\n",
                     path.c_str(), file->failure().c_str());
        return ending.status ? ending.status : 1;
    }
    return ending.status;
}

// What replay is asked for: shown, or checked for people or as JSON, beside
// the install's screens (the folder of the shipped screens, or none).
struct ReplayAsked {
    bool check = false;
    bool json = false;
    std::string shipped;
};

int replay(const std::string& path, const ReplayAsked& asked) {
    recording::Recording rec;
    try {
        rec = recording::readRecording(recording::readRecordingFile(path));
    } catch (const recording::RecordingError& error) {
        return refuse(path + ": " + error.reason);
    }
    session::Replayed replayed;
    if (asked.check) {
        replayed = session::replay(rec);
    } else {
        std::unique_ptr<StartedMachine> started;
        try {
            started = startRealMachine();
        } catch (const CannotStart& refused) {
            return refuse(refused.message);
        }
        if (rec.graphics() && !started->machine().openWindow()) {
            started->end(true);
            return refuse(path + ": it was played in the window, and no window can be opened here");
        }
        replayed = session::replay(rec, &started->machine());
        started->end(replayed.exitStatus() != 0);
    }
    if (!replayed.refused.empty()) return refuse(printable(path + ": " + replayed.refused));
    // A folder without screens names no set, so nothing is the shipped one by it.
    std::string shipped =
        asked.shipped.empty() ? "" : recording::folderScreensDigest(asked.shipped);
    if (shipped == recording::screensDigest(std::vector<std::string>{})) shipped.clear();
    if (asked.json)
        std::printf("%s\n", session::checkJson(path, replayed, shipped).c_str());
    else
        for (const std::string& line : session::checkLines(path, replayed, shipped))
            std::printf("%s\n", line.c_str());
    if (!replayed.diverged.empty())
        std::fprintf(
            stderr, "garvolk: %s\n",
            printable(path + ": the replay left the recording " + replayed.diverged).c_str());
    return replayed.exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        std::fputs(usageText, stderr);
        return cannotStart;
    }
    const std::string& command = args[0];
    const std::string& path = args[1];
    const std::vector<std::string> options(args.begin() + 2, args.end());
    if (command == "record" && options.size() <= 1 && (options.empty() || options[0] == "--force"))
        return record(path, !options.empty());
    if (command == "replay") {
        ReplayAsked asked;
        bool known = true;
        for (std::size_t i = 0; i < options.size() && known; ++i) {
            if (options[i] == "--check")
                asked.check = true;
            else if (options[i] == "--json")
                asked.json = true;
            else if (options[i] == "--shipped" && i + 1 < options.size())
                asked.shipped = options[++i];
            else
                known = false;
        }
        if (known && (asked.check || !asked.json)) return replay(path, asked);
    }
    std::fputs(usageText, stderr);
    return cannotStart;
}
