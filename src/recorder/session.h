// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/replaying_machine.h"
#include "device/backend/recording/writer.h"
#include "device/machine.h"
#include "recorder/game_result.h"

// Whole runs of the game, recorded or replayed. A recording plays on the
// files its machine gives; a replay on those the recording holds, touching no
// folder. The devices of the run are installed here.
namespace session {

// How a run of the game ended: what the game program's main would say.
recording::Ending playToEnd(const std::function<void()>& play);

// Plays a run from the display question on, on inner, and writes it whole:
// the header and the play folder's files (as inner gives them) first, the
// ending last. seconds is
// the clock a flush once a second goes by (nothing for none). The machine
// wrapped may end the recording while the game goes on by throwing
// recording::Stop.
recording::Ending record(Machine& inner, recording::Writer& writer,
                         std::function<double()> seconds);

// A recording replayed. What it says of the games and of the end of the
// program comes from the replayed game alone: its counters when each game
// ended, the endings it took itself, and whether the end of the program came
// from the machine (a signal, the window closed or its display lost, which
// the recording may only give the statuses the program itself gives them).
struct Replayed {
    recording::Ending ending;  // how the replayed program ended, or stopped
    bool cutShort = false;     // the recording ended before its game did
    bool watcherEnded = false;
    int watcherStatus = 0;
    std::string diverged;  // where it left the recording's path, or ""
    std::string refused;   // why the recording cannot be played on, or ""

    // Every game that reached its ending, in order; a game the program's end
    // or the recording's cut it off in the middle of is unfinished instead.
    std::vector<GameResult> games;
    std::optional<GameResult> unfinished;
    bool machineEnded = false;    // the program's end came from the machine
    bool quit = false;            // it came at Q (else at "no" to another game)
    std::string screens;          // the digest of the screens it holds
    bool screensChanged = false;  // a screen read gave other than the one it holds

    int exitStatus() const {
        return watcherEnded ? watcherStatus : !refused.empty() ? 2 : diverged.empty() ? 0 : 1;
    }
};

// How the replayed program ended, in a few words ("the player pressed Q",
// "ended by signal 15", "a fatal error: ..."); every text from the recording
// in it made printable.
std::string programEnding(const Replayed& replayed);

// Replays the recording: alone as fast as it goes, or shown on shower, which
// then says how it ended and waits for a key. A recording that asks more than
// its play could, past cost among others, is refused with the reason.
Replayed replay(const recording::Recording& rec, Machine* shower = nullptr,
                const recording::ReplayCost& cost = {});

}  // namespace session
