// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "recorder/session.h"

// What --check says of a replayed recording: which screens were played, each
// game with its screens cleared, final score and ending, then how the program
// ended. Every text that came from the recording (its path, a message, a
// name) is printed with its control bytes as \xHH.
namespace session {

// The words for the screens a recording holds: "the shipped screens" when
// their digest is shippedDigest (the install's; "" for none known), else the
// digest.
std::string screensPlayed(const Replayed& replayed, const std::string& shippedDigest);

// Lines for people, each beginning with the recording's path.
std::vector<std::string> checkLines(const std::string& path, const Replayed& replayed,
                                    const std::string& shippedDigest);

// The same as one JSON object:
//   {"recording": PATH,
//    "screens": {"digest": HEX, "shipped": BOOL},
//    "games": [{"game": N, "screens": N, "score": N, "ending": "completed" |
//               "too slow" | "dog" | "quit" | "fatal", "message": TEXT,
//               "name": TEXT, "display": "text" | "graphics", "seconds": N,
//               "id": HEX}, ...],
//    "unfinished": null or the game in play at the end (its ending and id ""),
//    "program": {"ended": "player" | "fatal" | "status" | "signal" |
//                "window closed" | "display lost" | "stopped" | "cut short" |
//                "left the recording" | "replay ended",
//                "status": N or null, "signal": N or null, "message": TEXT,
//                "said": the words checkLines gives},
//    "same": BOOL (the replay kept to the recording's path),
//    "exit_status": N}
// A name is its code page 437 pictures as UTF-8.
std::string checkJson(const std::string& path, const Replayed& replayed,
                      const std::string& shippedDigest);

}  // namespace session
