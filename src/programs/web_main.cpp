// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>
#include <string_view>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/backend/web/page.h"
#include "device/backend/web/web_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"
#include "programs/last_words.h"
#include "recorder/session.h"

namespace {

// Plays in the web page, recorded as `--record` records, into the page's
// memory: the recording machine hands the page its bytes at least once a
// second and at every ending, so the page holds the run so far at any moment.
int play(WebMachine& machine) {
    if (!page_can_record()) {
        const ProgramOutcome outcome = outcomeOf([&] {
            installDevices(machine);
            startUp();
        });
        machine.ended(outcome.status, lastWords(outcome));
        return outcome.status;
    }
    recording::Writer writer(
        [](std::string_view bytes) { page_recording_add(bytes.data(), int(bytes.size())); });
    const recording::Ending ending =
        session::record(machine, writer, [] { return page_now_ms() / 1000.0; });
    machine.ended(ending.status, lastWords({ending.status, ending.message}));
    return ending.status;
}

// Replays the recording the page was given on the canvas, as `--replay`
// shows one, and tells the page how it went.
int watch(WebMachine& machine) {
    std::string bytes(std::size_t(page_watch_size()), '\0');
    page_watch_take(bytes.data());
    recording::Recording rec;
    try {
        rec = recording::readRecording(bytes);
    } catch (const recording::RecordingError& error) {
        page_watch_ended(2, "", "", error.reason.c_str());
        return 2;
    }
    const session::Replayed replayed = session::replay(rec, &machine);
    page_watch_ended(replayed.exitStatus(), session::programEnding(replayed).c_str(),
                     replayed.diverged.c_str(), replayed.refused.c_str());
    return replayed.exitStatus();
}

}  // namespace

// The page starts a program to play, or with "watch" to replay a recording.
int main(int argc, char** argv) {
    WebMachine machine;
    if (argc > 1 && std::string_view(argv[1]) == "watch") return watch(machine);
    return play(machine);
}
