// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string_view>

struct TerminalSize {
    int lines = 25;
    int cols = 80;
    bool operator==(const TerminalSize&) const = default;
};

// The size the terminal on standard output reports, nothing when it reports
// none (0x0, as a serial line or a pseudo-terminal nobody sized does).
std::optional<TerminalSize> reportedSize();
// The size of a terminal that reports none, measured as a terminal of the
// screen's own kind answers: the cursor sent as far right and down as it goes,
// then asked where it stands. 80x25 when the terminal does not answer within
// a moment. Only before curses reads the keys: the answer comes as typed bytes.
TerminalSize measuredSize();
// The size a cursor report gives ("ESC [ lines ; cols R", with whatever was
// typed before it), nothing when bytes hold none.
std::optional<TerminalSize> sizeFromCursorReport(std::string_view bytes);
