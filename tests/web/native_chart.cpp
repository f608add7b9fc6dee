// SPDX-License-Identifier: GPL-2.0-or-later
// A later game's ending as the native game plays it, for the web tests to
// hold the page's chart against: in FOLDER, the chart there (or none) is
// loaded, SCORE is entered with NAME typed at the question, and the game
// saves the chart as it does after any ending.
//
//   web_native_chart FOLDER SCORE NAME
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "failure/rule.h"
#include "game/startup.h"
#include "scores/high_scores.h"
#include "state/state.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_native_chart FOLDER SCORE NAME\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    ScriptedMachine machine;
    installDevices(machine);
    registerFailureHandlers();
    resetState();
    putInForce(FailureRule::gameErrorHandler);
    state.firstGame = false;
    const auto [status, message] = outcomeOf([&] {
        loadHighScores();
        state.totalScore = Int16(std::atoi(argv[2]));
        // The name, then a key at the chart.
        machine.type(std::string(argv[3]) + "\r ");
        enterHighScore();
    });
    if (!message.empty()) std::fprintf(stderr, "web_native_chart: %s\n", message.c_str());
    return status;
}
