// SPDX-License-Identifier: GPL-2.0-or-later
// A screen file of any bytes as screen1.asc: loaded, counted, drawn and walked
// over on the text display. It may end only as the game ends: a numbered
// error through the game's handler, "Corrupt Screen", the screen cleared, or
// the game waiting for a key.

#include <cstdint>
#include <string>
#include <vector>

#include "device/devices.h"
#include "device/keys.h"
#include "failure/rule.h"
#include "fuzz_support.h"
#include "game/loop.h"
#include "game/startup.h"
#include "state/state.h"

namespace {

// A walk that reaches every edge of the map from wherever the dump point is:
// down to the bottom (the View scrolls down), across to both sides, back up to
// the top (it scrolls up), with a forced pick-up and a key that is no arrow.
std::vector<std::string> tour() {
    std::vector<std::string> keys;
    auto repeat = [&](int times, const std::string& key) {
        for (int i = 0; i < times; ++i) keys.push_back(key);
    };
    repeat(32, ScriptedMachine::down());
    repeat(40, ScriptedMachine::right());
    keys.push_back(" ");
    repeat(40, ScriptedMachine::left());
    repeat(32, ScriptedMachine::up());
    keys.push_back(ScriptedMachine::extended(scanF1));
    keys.push_back("x");
    return keys;
}

const std::vector<std::string> walk = tour();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchFolder();
    registerFailureHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile("screen1.asc", data, size);
    ScriptedMachine machine;
    // Long enough for a dog's siren to sound once; the walk needs no waiting.
    machine.setBudget(6);
    for (const std::string& key : walk) machine.keys({key});
    installDevices(machine);
    resetState();
    state.screenNumber = 1;
    playToAnEnd([] {
        try {
            playScreen();
        } catch (const GameError& error) {
            handleFailure(error);
        }
    });
    return 0;
}
