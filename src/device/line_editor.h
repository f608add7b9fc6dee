// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The editor of a typed line: at most 255 characters, overwriting unless Ins
// has turned on insert; Backspace, Del, Left, Right, Home and End; Esc erases
// all; Enter ends the line. Keys come as the keyboard delivers them.
class LineEditor {
  public:
    static constexpr std::size_t maxLength = 255;

    enum class Outcome { edited, refused, done };
    Outcome key(std::string_view key);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    bool inserting() const { return insert_; }

  private:
    Outcome type(char c);
    Outcome extended(int scan);

    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
};

// The parse of a typed line: leading blanks skipped; a leading double quote
// takes the text up to the next one; otherwise the text runs to the end of the
// line with trailing blanks removed. Anything else before the end of the line
// (a comma outside quotes, text after the closing quote) rejects the entry.
std::optional<std::string> parseTypedLine(std::string_view line);
