// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// How a recording, or the replay of one, ends before the game it holds does.
namespace recording {

// Thrown by the machine a recording wraps to end the recording while the game
// goes on (a demo that has shown what it was made for); the message says why.
struct Stop {
    std::string message;
};

// Thrown when the game asks for an answer the recording does not hold: the
// recording ends here.
struct RunOut {};

// Thrown when the replay leaves the path the recording holds: a checkpoint
// that differs, or an answer of another kind than the game asks for.
struct Diverged {
    std::string what;
};

// Thrown when the one watching a replay ends it (Q, the window closed, a
// signal), with the status the program ends with.
struct WatcherEnded {
    int status;
};

}  // namespace recording
