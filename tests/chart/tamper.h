// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "device/backend/recording/recording.h"

// Recordings changed after the game: read, altered, and written again in the
// game's own form, as someone who wants a better score would.
namespace tamper {

// The recording's bytes again: each kind of answer in its order.
std::string encode(const recording::Recording& rec);

// The recording's bytes again after change.
std::string changed(const recording::Recording& rec,
                    const std::function<void(recording::Recording&)>& change);

// The first key from the player that is from becomes to.
void firstKeyBecomes(recording::Recording& rec, const std::string& from, const std::string& to);

// The bytes of a recording whose play folder holds count files of size
// zeros each: small packed, huge unpacked.
std::string zlibBomb(int count, std::size_t size);

}  // namespace tamper

namespace tamper {

// A recording of the play folder here whose game is answered, for ever, that
// no key is waiting at a clock that never moves: a few bytes that would keep
// a replay going as long as it is let.
std::string endlessWait();

}  // namespace tamper
