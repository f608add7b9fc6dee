// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/machine.h"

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

struct Replayed {
    recording::Ending ending;  // how the replayed game ended, or stopped
    bool cutShort = false;     // the recording ended before its game did
    bool watcherEnded = false;
    int watcherStatus = 0;
    std::string diverged;  // where it left the recording's path, or ""
    std::string refused;   // why the recording cannot be played on, or ""
    std::string outcome;   // screens cleared, score, how it ended

    int exitStatus() const {
        return watcherEnded ? watcherStatus : !refused.empty() ? 2 : diverged.empty() ? 0 : 1;
    }
};

// Replays the recording: alone as fast as it goes, or shown on shower, which
// then says how it ended and waits for a key.
Replayed replay(const recording::Recording& rec, Machine* shower = nullptr);

}  // namespace session
