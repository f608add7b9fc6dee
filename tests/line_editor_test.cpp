// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/line_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/keys.h"

namespace {

// Feeds lists of key strings to a LineEditor and compares the text left and the number of refused
// keys with a table, then checks how Enter ends a line and how parseTypedLine reads a finished
// one. An ordinary key is a string of one character, an extended key a NUL followed by its scan
// code. The helpers build and join such lists, and typeKeys runs each list through a new editor,
// so no case sees the cursor or insert mode of another.
std::string ext(int scan) {
    // The braces keep the NUL as a real first character. Built from a C string, the key would end
    // at the NUL and come out empty.
    return std::string{'\0', char(scan)};
}

struct Typed {
    std::string text;
    std::size_t refused = 0;
};

Typed typeKeys(const std::vector<std::string>& keys) {
    LineEditor editor;
    Typed typed;
    // Only refusals are counted. No outcome stops the loop, so the keys after a refused one still
    // reach the editor.
    for (const auto& key : keys)
        if (editor.key(key) == LineEditor::Outcome::refused) ++typed.refused;
    typed.text = editor.text();
    return typed;
}

std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> keys;
    for (char c : s) keys.emplace_back(1, c);
    return keys;
}

// The left list is taken by value, so appending to it leaves the caller's list alone and lets a
// row chain several parts.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LineEditor, Editing) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string text;
        std::size_t refused;
    };
    const std::string bs(1, char(keyBackspace)), esc(1, char(keyEscape));
    const Case cases[] = {
        {"plain typing", chars("yes"), "yes", 0},
        {"overwrite is the default", chars("abc") + std::vector{ext(scanHome)} + chars("X"), "Xbc",
         0},
        {"Ins turns on insert",
         chars("abc") + std::vector{ext(scanHome), ext(scanInsert)} + chars("X"), "Xabc", 0},
        {"Backspace erases before the cursor", chars("abc") + std::vector{ext(scanLeft), bs}, "ac",
         0},
        {"Backspace at the start is refused", std::vector{bs} + chars("a"), "a", 1},
        {"Del erases under the cursor", chars("abc") + std::vector{ext(scanHome), ext(scanDelete)},
         "bc", 0},
        {"Del at the end is refused", chars("ab") + std::vector{ext(scanDelete)}, "ab", 1},
        {"End then type appends",
         chars("abc") + std::vector{ext(scanHome), ext(scanEnd)} + chars("d"), "abcd", 0},
        {"Right then overwrite",
         chars("abc") + std::vector{ext(scanHome), ext(scanRight)} + chars("Z"), "aZc", 0},
        {"Esc erases all", chars("abc") + std::vector{esc} + chars("d"), "d", 0},
        {"other extended keys are refused", std::vector{ext(scanF1), ext(scanUp)}, "", 2},
        {"control bytes are refused", std::vector<std::string>{std::string(1, '\t')}, "", 1},
        {"the 256th character is refused", chars(std::string(256, 'x')), std::string(255, 'x'), 1},
    };
    for (const auto& c : cases) {
        Typed typed = typeKeys(c.keys);
        EXPECT_EQ(typed.text, c.text) << c.name;
        EXPECT_EQ(typed.refused, c.refused) << c.name;
    }
}

TEST(LineEditor, EnterEndsTheLine) {
    LineEditor editor;
    editor.key("n");
    EXPECT_EQ(editor.key(std::string(1, char(keyEnter))), LineEditor::Outcome::done);
    EXPECT_EQ(editor.text(), "n");
}

TEST(TypedLine, Parse) {
    struct Case {
        const char* typed;
        // nullopt means the line gives no answer at all, which differs from an empty answer: two
        // blanks give "", while a comma outside quotes gives nullopt.
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"yes", "yes"},
        {"   yes   ", "yes"},
        {"  \"a,b\"  ", "a,b"},
        {"\"open quote", "open quote"},
        {"\"a\" b", std::nullopt},
        {"no, thanks", std::nullopt},
        {"", ""},
        {"  ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(parseTypedLine(c.typed), c.answer) << c.typed;
}

}  // namespace
