// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/line_editor.h"

#include "device/keys.h"

// Turns each key into a change of the text and cursor, keeping cursor_ between 0 and the text's
// length. A two-byte key that starts with NUL goes to extended() by its scan code; of anything
// else type() gets the first byte alone. A refused key changes nothing. parseTypedLine() uses none
// of the editor's state.
LineEditor::Outcome LineEditor::key(std::string_view key) {
    if (key.empty()) return Outcome::edited;
    if (key.size() == 2 && key[0] == '\0') return extended(static_cast<unsigned char>(key[1]));
    return type(key[0]);
}

LineEditor::Outcome LineEditor::type(char c) {
    // Unsigned, so a character from 128 up is not negative and refused below as a control code.
    auto byte = static_cast<unsigned char>(c);
    switch (byte) {
        case keyEnter:
            return Outcome::done;
        case keyEscape:
            text_.clear();
            cursor_ = 0;
            return Outcome::edited;
        case keyBackspace:
            if (cursor_ == 0) return Outcome::refused;
            text_.erase(--cursor_, 1);
            return Outcome::edited;
        default:
            break;
    }
    if (byte < 32) return Outcome::refused;
    // At the end there is nothing to overwrite, so the character is added. Only growth meets the
    // limit: a full line can still be overwritten.
    if (insert_ || cursor_ == text_.size()) {
        if (text_.size() >= maxLength) return Outcome::refused;
        text_.insert(cursor_, 1, c);
    } else {
        text_[cursor_] = c;
    }
    ++cursor_;
    return Outcome::edited;
}

LineEditor::Outcome LineEditor::extended(int scan) {
    switch (scan) {
        case scanLeft:
            if (cursor_ > 0) --cursor_;
            return Outcome::edited;
        case scanRight:
            if (cursor_ < text_.size()) ++cursor_;
            return Outcome::edited;
        case scanHome:
            cursor_ = 0;
            return Outcome::edited;
        case scanEnd:
            cursor_ = text_.size();
            return Outcome::edited;
        case scanInsert:
            insert_ = !insert_;
            return Outcome::edited;
        case scanDelete:
            if (cursor_ == text_.size()) return Outcome::refused;
            text_.erase(cursor_, 1);
            return Outcome::edited;
        default:
            return Outcome::refused;
    }
}

std::optional<std::string> parseTypedLine(std::string_view line) {
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::string();
    if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return std::string(line.substr(i + 1));
        if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
        // For "A,B" in quotes, i is 0 and close 4, so the 3 characters from 1 on are taken, comma
        // included.
        return std::string(line.substr(i + 1, close - i - 1));
    }
    if (line.find(',', i) != std::string_view::npos) return std::nullopt;
    std::string_view text = line.substr(i);
    // The text starts with a non-blank, so the search always finds one.
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}
