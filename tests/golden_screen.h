#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/text_screen.h"

// Compares a text screen with tests/golden/<name>.txt (its glyphs as Unicode)
// and <name>.colours (foreground and background of every cell). Run the tests
// with GARVOLK_UPDATE_GOLDEN=1 to write the files from what the game drew, and
// read the difference before committing them.
inline void expectGoldenScreen(const TextScreen& screen, const std::string& name) {
    const std::string base = std::string(GARVOLK_SOURCE_DIR) + "/tests/golden/" + name;
    const std::string parts[2][2] = {{base + ".txt", textSnapshot(screen)},
                                     {base + ".colours", colourSnapshot(screen)}};
    for (const auto& [path, actual] : parts) {
        if (std::getenv("GARVOLK_UPDATE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << actual;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no golden screen " << path << " (GARVOLK_UPDATE_GOLDEN=1 writes it)";
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(actual, expected.str()) << "differs from " << path;
    }
}
