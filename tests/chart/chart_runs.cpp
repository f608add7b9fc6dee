// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings for the chart server's benchmark: COUNT games of the first
// shipped screen alone, each walked along the route finder's route at three
// steps a second (about 65 s of play) from another moment of the day, so
// each is a run of its own; and the screen beside them, for --screens.
//
//   garvolk_chart_runs FOLDER COUNT

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support.h"
#include "played_games.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: garvolk_chart_runs FOLDER COUNT\n", stderr);
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const int count = std::stoi(argv[2]);
    fs::create_directories(out / "screens");
    WorkingDirectory dir;
    played::shippedFolderHere();
    for (int n = 2; fs::exists("screen" + std::to_string(n) + ".asc"); ++n)
        fs::remove("screen" + std::to_string(n) + ".asc");
    fs::copy_file("screen1.asc", out / "screens" / "screen1.asc",
                  fs::copy_options::overwrite_existing);
    const std::vector<std::string> route = played::shippedRoutes(1);
    for (int i = 0; i < count; ++i) {
        const std::string bytes = played::record(
            {played::Game{route, 1.0 / 3, "Bench " + std::to_string(i)}}, 30000.0 + 7.0 * i);
        std::ofstream(out / ("run-" + std::to_string(i) + ".rec"), std::ios::binary) << bytes;
    }
    return 0;
}
