// SPDX-License-Identifier: GPL-2.0-or-later
// Keys of any kind typed at a question: the first two bytes place the cursor
// (and choose the display), the rest are keys, a 0 byte and the next making an
// extended key. The editor alone must keep its cursor inside its text of at
// most 255 characters; the console's line input, the same keys followed by
// Enter, must give an answer that fits what the editor can hold.

#include <cstdint>
#include <string>
#include <vector>

#include "device/console.h"
#include "device/devices.h"
#include "device/line_editor.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> keysOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size)
            keys.push_back(ScriptedMachine::extended(data[++i]));
        else
            keys.emplace_back(1, char(data[i]));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool graphics = data[0] & 0x80;
    const int row = data[0] % (graphics ? 30 : 25) + 1;
    const int col = data[1] % 80 + 1;
    const bool mark = data[1] & 0x80;
    const std::vector<std::string> keys = keysOf(data + 2, size - 2);

    LineEditor editor;
    for (const std::string& key : keys) {
        if (editor.key(key) == LineEditor::Outcome::done) break;
        expect(editor.text().size() <= LineEditor::maxLength, "the line grew past 255");
        expect(editor.cursor() <= editor.text().size(), "the cursor left the line");
    }

    ScriptedMachine machine;
    machine.setWindowAvailable(true);
    // Every refused key rings a bell that waits for the one before.
    machine.setBudget(1e7);
    for (const std::string& key : keys) machine.keys({key});
    // A rejected entry is asked again, and an empty line is always taken.
    machine.type("\r\r");
    installDevices(machine);
    std::string answer;
    bool answered = false;
    playToAnEnd([&] {
        if (graphics) screenGraphics();
        locate(row, col);
        answer = lineInput("What is your name", mark);
        answered = true;
    });
    expect(answered, "the line input did not come back with an answer");
    expect(answer.size() <= LineEditor::maxLength, "an answer longer than a line");
    for (char c : answer) expect(std::uint8_t(c) >= 32, "a control code in an answer");
    expect(!devices().caret.visible, "the caret still shows after the answer");
    return 0;
}
