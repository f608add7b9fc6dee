// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text that came from a file (a recorded message, a stored file's name, a
// header line, a path), made safe to print on a terminal: every control byte
// (C0, DEL, and C1 written as UTF-8) and every byte that is not part of a
// well-formed UTF-8 character becomes \xHH, so no such text can move the
// cursor, clear the screen or talk to the terminal. Everything else is kept.
std::string printable(std::string_view text);
