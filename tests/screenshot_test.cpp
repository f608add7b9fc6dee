// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/picture.h"
#include "display/sprites.h"
#include "game/loop.h"
#include "game_fixture.h"
#include "golden.h"
#include "state/state.h"

// The pictures of the README: the first screen the game ships with, a few
// steps into play, in each display, from the play folder the build assembles.
// GARVOLK_UPDATE_GOLDEN=1 rewrites docs/screenshot-text.png and
// docs/screenshot-graphics.png.

namespace {

std::filesystem::path playFolder() {
    return std::filesystem::path(GARVOLK_BINARY_DIR) / "play";
}

// Copies into the current directory under the same name. It throws when the source is missing or
// the target already exists.
void copyFromPlayFolder(const std::string& name) {
    std::filesystem::copy_file(playFolder() / name, name);
}

// The parameter is true for the graphics display and false for text.
class Screenshot : public GameFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Screenshot, FirstShippedScreenAFewStepsIn) {
    bool graphics = GetParam();
    for (const char* name : {"screen1.asc", "highscr.dat", "sprite.grf"})
        ASSERT_NO_THROW(copyFromPlayFolder(name)) << name << ": build the play folder first";
    machine.setWindowAvailable(true);
    machine.setBudget(1);
    state.graphicsMode = graphics;
    // The test enters at runGames, so it prepares the sprites and the tile table itself.
    if (graphics) {
        loadSprites();
        buildTileTable();
    }
    machine.keys({ScriptedMachine::right(), ScriptedMachine::right(), ScriptedMachine::up()});
    // Running out of keys is what stops the game here, leaving the screen as it stood after the
    // last step.
    EXPECT_THROW(runGames(), ScriptExhausted);
    // The picture below is taken from the device the parameter names, so the game must really be
    // drawing there.
    ASSERT_EQ(graphicsSelected(), graphics);
    // All three steps must have been taken, or the picture would show an earlier moment.
    EXPECT_FALSE(machine.keysLeft());

    Picture shown = graphics ? planarPicture(devices().planar) : textPicture(devices().text, true);
    std::filesystem::path golden = std::filesystem::path(GARVOLK_SOURCE_DIR) / "docs" /
                                   (graphics ? "screenshot-graphics.png" : "screenshot-text.png");
    EXPECT_TRUE(matchesGolden(golden, shown));
}

// The names end the test's name in "text" or "graphics" instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(BothDisplays, Screenshot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "graphics" : "text"; });

}  // namespace
