// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

// The names on the board: what the player typed at the chart's question, or
// what the sender asks for, always as UTF-8 text.
namespace chart {

// The longest name the board shows, in characters.
constexpr std::size_t longestName = 32;

// A name typed in the game (code page 437 bytes) as the board shows it: each
// byte's picture as UTF-8, control characters dropped, cut to longestName
// characters; "anonymous" when nothing is left.
std::string boardName(std::string_view cp437);

// Whether a name the sender asks for is 1 to longestName printable characters
// of well-formed UTF-8.
bool acceptableName(std::string_view utf8);

}  // namespace chart
