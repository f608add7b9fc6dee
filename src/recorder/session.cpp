// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder/session.h"

#include <exception>

#include "device/backend/recording/ends.h"
#include "device/backend/recording/recording_machine.h"
#include "device/backend/recording/replaying_machine.h"
#include "device/backend/recording/screens_digest.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/printable.h"
#include "failure/rule.h"
#include "game/startup.h"
#include "recorder/game_tally.h"
#include "recorder/witness.h"
#include "state/state.h"

#ifndef GARVOLK_VERSION
#error "GARVOLK_VERSION names the program's version"
#endif

namespace session {

using namespace recording;

namespace {

// Where the devices stand once a check is over and its machine is gone: a
// machine that answers nothing, so nothing is left pointing at the replay.
class Finished : public Machine {
  public:
    std::string pollKey() override { return ""; }
    void idle(double) override {}
    double clock() override { return 0; }
    bool openWindow() override { return false; }
    void sound(int, double) override {}
};

// Record and replay both call this after installing their machine and before startUp, so the two
// runs begin from the same game state and failure rule. State left over from an earlier run would
// otherwise enter the counters that checkpoints hold.
void freshRun() {
    resetState();
    putInForce(FailureRule::fallbackHandler);
}

// How a program ended, in words: by the machine, or by the game (at Q when
// quit, else at a "no" to another game; unknown is said as the player).
std::string howItEnded(const Ending& ending, bool byMachine, std::optional<bool> quit) {
    if (ending.stopped)
        return "the recording was stopped while the game went on (it says \"" +
               printable(ending.message) + "\")";
    const std::string said = ending.message.empty() ? "" : ": " + printable(ending.message);
    if (byMachine) {
        if (ending.status == 0) return "the window was closed" + said;
        if (ending.status == 1) return "the window's display was lost" + said;
        // The machine's own endings are told by their signal; a status below
        // those, which only a recording written by hand holds, is told as it is.
        if (ending.status >= 128)
            return "ended by signal " + std::to_string(ending.status - 128) + said;
    }
    if (ending.status == 0)
        return !quit   ? "the player ended the program"
               : *quit ? "the player pressed Q"
                       : "the player answered no to another game";
    if (ending.status == 1) return "a fatal error" + said;
    return "ended with status " + std::to_string(ending.status) + said;
}

// Writes a line on the bottom row of the display on screen, in the colours of
// a notice, and waits for the watcher's key.
void sayAndWait(Machine& shower, const std::string& line) {
    TextScreen& console = devices().console();
    // The last column is left alone: a character there would scroll the screen.
    std::string text = line.substr(0, TextScreen::columns - 1);
    // Blanks fill the row up to the same width, so a short notice leaves nothing of the game's
    // bottom row showing beside it.
    text.resize(TextScreen::columns - 1, ' ');
    if (devices().graphicsSelected)
        console.setColor(14);
    else
        console.setColor(0, 7);
    console.locate(console.rows(), 1);
    console.printPlain(text);
    devices().caret.visible = false;
    try {
        while (shower.pollKey().empty()) shower.idle(shower.clock() + 1);
    } catch (const ProgramEnd&) {
        // Closing the window or a signal ends the wait as a key does.
    }
}

}  // namespace

// Only Stop is caught here. The RunOut, Diverged and WatcherEnded that a replaying machine can
// raise pass on to replay, which tells them apart.
Ending playToEnd(const std::function<void()>& play) {
    Ending ending;
    try {
        ProgramOutcome outcome = outcomeOf(play);
        ending.status = outcome.status;
        ending.message = std::move(outcome.message);
    } catch (const Stop& stop) {
        ending.stopped = true;
        ending.message = stop.message;
    }
    return ending;
}

Ending record(Machine& inner, Writer& writer, std::function<double()> seconds) {
    writer.header(GARVOLK_VERSION, utcNow(), witness::counterNames());
    for (const StoredFile& file : witness::playFolderFiles(inner)) writer.file(file);
    writer.play();
    writer.flush();
    RecordingMachine machine(inner, writer, witness::counters);
    machine.setFlushClock(std::move(seconds));
    installDevices(machine);
    freshRun();
    Ending ending = playToEnd([] { startUp(); });
    ending.last = machine.checkpoint();
    writer.ending(ending);
    writer.flush();
    // The recording machine ends here; the machine it wrapped lives on.
    installDevices(inner);
    return ending;
}

std::string programEnding(const Replayed& replayed) {
    if (replayed.watcherEnded) return "the replay was ended";
    if (!replayed.refused.empty()) return "the recording is refused: " + replayed.refused;
    if (replayed.cutShort) return "the recording was cut short here";
    if (!replayed.diverged.empty()) return "the replay left the recording " + replayed.diverged;
    return howItEnded(replayed.ending, replayed.machineEnded, replayed.quit);
}

Replayed replay(const Recording& rec, Machine* shower, const ReplayCost& cost) {
    Replayed result;
    result.screens = screensDigest(rec);
    result.screensChanged = rec.screensChanged;
    ReplayingMachine machine(rec, witness::counters, shower, cost);
    GameTally tally(machine);
    installDevices(tally);
    freshRun();
    bool ran = false;
    try {
        result.ending = playToEnd([] { startUp(); });
        ran = true;
        tally.programEnded(result.ending.status, result.ending.message);
        result.machineEnded = tally.machineEnded();
        // No window can close, nor lose its display, before one has opened.
        if (result.machineEnded && result.ending.status <= 1 && !tally.windowOpened())
            result.diverged =
                "at the end: the machine ends the game as a window does, where none opened";
    } catch (const RunOut&) {
        if (rec.ending && rec.ending->stopped) {
            result.ending = *rec.ending;
        } else if (rec.ending) {
            result.diverged = "at the end: the game went on where the recording ends";
        } else {
            result.cutShort = true;
        }
    } catch (const Diverged& diverged) {
        result.diverged = diverged.what;
    } catch (const WatcherEnded& watcher) {
        result.watcherEnded = true;
        result.watcherStatus = watcher.status;
    } catch (const RecordingError& error) {
        result.refused = error.reason;
    }
    if (result.diverged.empty() && result.refused.empty() && !result.watcherEnded &&
        !result.cutShort && rec.ending) {
        const Ending& recorded = *rec.ending;
        try {
            machine.compare(recorded.last, "at the end");
            if (ran && (recorded.stopped || recorded.status != result.ending.status ||
                        recorded.message != result.ending.message))
                result.diverged = "at the end: replayed, " +
                                  howItEnded(result.ending, result.machineEnded, tally.quit()) +
                                  ", where the recording says " +
                                  howItEnded(recorded, rec.machineEnd.has_value(), std::nullopt);
            else if (!machine.allAnswered())
                result.diverged = "at the end: the game ended before the recording did";
        } catch (const Diverged& diverged) {
            result.diverged = diverged.what;
        }
    }
    if (ran && !rec.ending) result.cutShort = true;
    result.games = tally.games();
    result.unfinished = tally.inPlay();
    result.quit = tally.quit();
    // The last screen stays for as long as the player saw it.
    if (shower && rec.ending && result.diverged.empty() && result.refused.empty() &&
        !result.watcherEnded) {
        try {
            machine.showUntil(rec.ending->last.at);
        } catch (const WatcherEnded& watcher) {
            result.watcherEnded = true;
            result.watcherStatus = watcher.status;
        }
    }
    if (shower && !result.watcherEnded) {
        std::string line =
            !result.refused.empty()    ? "The recording is refused: " + result.refused + "."
            : result.cutShort          ? "The recording was cut short here."
            : !result.diverged.empty() ? "The replay left the recording " + result.diverged + "."
                                       : "End of the recording: " + programEnding(result) + ".";
        sayAndWait(*shower, line + " Press a key.");
    }
    static Finished finished;
    installDevices(shower ? *shower : finished);
    return result;
}

}  // namespace session
