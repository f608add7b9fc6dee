// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "failure/rule.h"
#include "game_fixture.h"
#include "golden.h"
#include "state/state.h"

namespace {

// Plays showTitle against a scripted machine: the answer to the graphics question is typed in
// advance, then the screen, the clock, the files and the fallback note are examined. The answer
// leads to the text title or the graphics title, and the graphics one can still end in text when
// the window, the title picture or the sprite sheet fails. Files are looked up by relative name,
// so each case that needs its own set makes a new working directory first.
class StartUp : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        machine.setClock(100.25);
    }
    static std::string row(int r) { return devices().text.rowText(r); }
};

TEST_F(StartUp, TheAnswerChoosesTheDisplay) {
    struct Case {
        const char* typed;
        bool graphics;
    };
    // Leading spaces and case do not matter, and the first letter after them decides: "x y" holds
    // a y but counts as no.
    const Case cases[] = {{"y", true}, {"Y", true},  {"yes", true}, {"  Yes", true},
                          {"", false}, {"n", false}, {"no", false}, {"x y", false}};
    for (const auto& c : cases) {
        WorkingDirectory own;
        // Bytes 5 and 6, the data length, are 0. The file has to be there all the same, since a
        // missing title picture would send a yes back to text.
        own.write("garvolk", std::string("\xFD\x00\xA0\x00\x00\x00\x00", 7));  // no pixels
        restart();
        machine.setWindowAvailable(true);
        machine.type(std::string(c.typed) + "\r");
        showTitle();
        EXPECT_EQ(state.graphicsMode, c.graphics) << c.typed;
        EXPECT_EQ(devices().graphicsSelected, c.graphics) << c.typed;
    }
}

TEST_F(StartUp, TextTitle) {
    devices().text.locate(3, 5);  // where the system left the cursor
    machine.type("n\r");
    showTitle();
    EXPECT_TRUE(matchesGolden(goldenPath("startup_text.txt"), textSnapshot(devices().text)));
    EXPECT_EQ(row(10).substr(19, 19), "G  A  R  V  O  L  K");
    EXPECT_EQ(row(20).substr(9, 20), "PLEASE WAIT A MOMENT");
    // 100.25 + 3.0 rounds to 103: the wait lasts 2.75 s.
    EXPECT_GE(machine.clock(), 103.0);
    EXPECT_LT(machine.clock(), 103.02);
    // The text title does not load the sprites; loading would have created the missing file.
    EXPECT_FALSE(std::filesystem::exists("sprite.grf"));
    EXPECT_EQ(ruleInForce(), FailureRule::fallbackHandler);
}

TEST_F(StartUp, TheQuestionStandsWhereTheSystemLeftTheCursor) {
    devices().text.locate(3, 1);
    devices().text.print("$ garvolk");
    devices().text.lineEnd();
    // No return follows the n, so the question is still waiting when the budget runs out. The
    // exception stops showTitle there and leaves the question on the screen to be read.
    machine.keys({"n"});
    machine.setBudget(5);
    EXPECT_THROW(showTitle(), ScriptExhausted);
    EXPECT_EQ(row(3).substr(0, 9), "$ garvolk");
    EXPECT_EQ(row(4).substr(0, 35), "Do you require VGA graphics mode ?n");
}

TEST_F(StartUp, WithoutAWindowTheGraphicsTitleFallsBackToRowTwentyTwo) {
    machine.type("y\r");
    showTitle();
    EXPECT_FALSE(state.graphicsMode);
    EXPECT_FALSE(devices().graphicsSelected);
    EXPECT_EQ(row(1).substr(0, 35), "Do you require VGA graphics mode ?y");
    const std::string credit = "Created by the Garvolk crew";
    // In text the wait follows the credit directly: 27 characters from column 30, so it begins at
    // column 57, where the colour changes from 12 to 7.
    EXPECT_EQ(row(22).substr(29, credit.size() + 20), credit + "PLEASE WAIT A MOMENT");
    EXPECT_EQ(devices().text.cell(22, 30).fg, 12);
    EXPECT_EQ(devices().text.cell(22, 30 + int(credit.size())).fg, 7);
    // The sprites are still loaded: a missing sheet is created empty.
    EXPECT_TRUE(std::filesystem::exists("sprite.grf"));
    EXPECT_TRUE(matchesGolden(goldenPath("startup_no_window.txt"), textSnapshot(devices().text)));
}

TEST_F(StartUp, GraphicsTitle) {
    const std::filesystem::path play = std::filesystem::path(GARVOLK_BINARY_DIR) / "play";
    std::filesystem::copy_file(play / "garvolk", "garvolk");
    std::filesystem::copy_file(play / "sprite.grf", "sprite.grf");
    machine.setWindowAvailable(true);
    machine.type("y\r");
    showTitle();
    ASSERT_TRUE(state.graphicsMode);
    EXPECT_EQ(state.tileTable[224], 26);
    EXPECT_EQ(std::filesystem::file_size("sprite.grf"), 22568u);  // read, never written
    Picture title = planarPicture(devices().planar);
    EXPECT_TRUE(matchesGolden(goldenPath("startup_graphics.png"), title));
    // The credit line in light red from column 30 of row 22, the wait in grey
    // from column 10 of row 29.
    auto lit = [&](int x0, int y0, int colour) {
        int n = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 80; ++x) n += title.at(x, y) == colour;
        return n;
    };
    // Cells are 8 by 16 pixels and count from 1, so column 30 of row 22 starts at (232, 336). The
    // block covers ten cells, and more than 40 of its 1280 pixels must have the colour.
    EXPECT_GT(lit(29 * 8, 21 * 16, 12), 40);
    EXPECT_GT(lit(9 * 8, 28 * 16, 7), 40);
}

// The note the program prints after the game names what made it leave the
// window; a run that kept the window, or never asked for it, has none.
TEST_F(StartUp, TheFallbackNoteSaysWhyTheWindowWasLeft) {
    const std::filesystem::path play = std::filesystem::path(GARVOLK_BINARY_DIR) / "play";
    struct Case {
        const char* name;
        const char* answer;
        bool window, title, sprites;  // the sheet, or a folder in its place
        std::string note;
    };
    const std::string inText = "played in the text display: ";
    // Each failing case breaks one thing and leaves the others whole, so the note can name only
    // that cause. A missing title gives error 53, while a folder in place of the sheet exists but
    // cannot be opened and gives 75.
    const Case cases[] = {
        {"kept the window", "y", true, true, true, ""},
        {"chose the terminal", "n", false, false, false, ""},
        {"no window", "y", false, true, true,
         inText + "no window could be opened: no display to open it on, or the display refused it"},
        {"no title picture", "y", true, false, true,
         inText + "the title picture \"garvolk\" could not be used (error 53: File not found)"},
        {"a sprite sheet that cannot be opened", "y", true, true, false,
         inText + "the sprite sheet \"sprite.grf\" could not be used (error 75: Path/File access "
                  "error)"},
    };
    for (const auto& c : cases) {
        WorkingDirectory own;
        if (c.title) std::filesystem::copy_file(play / "garvolk", "garvolk");
        if (c.sprites)
            std::filesystem::copy_file(play / "sprite.grf", "sprite.grf");
        else
            std::filesystem::create_directory("sprite.grf");
        ScriptedMachine m;
        m.setWindowAvailable(c.window);
        installDevices(m);
        resetState();
        m.type(std::string(c.answer) + "\r");
        showTitle();
        EXPECT_EQ(fallbackNote(), c.note) << c.name;
    }
}

// What start-up attempted and why it left the window belong to the run: a new
// run's state knows neither.
TEST_F(StartUp, ANewRunForgetsTheLastRunsFallback) {
    machine.type("y\r");
    showTitle();
    // Without a note at this point, the checks after resetState would prove nothing.
    ASSERT_NE(fallbackNote(), "");
    resetState();
    EXPECT_EQ(fallbackNote(), "");
    EXPECT_STREQ(state.attempting, "");
    EXPECT_FALSE(state.attemptReadsAFile);
}

using StartUpWait = GameFixture;

TEST_F(StartUpWait, RoundsTheClockPlusAMomentToAWholeSecond) {
    struct Case {
        double clock;
        const char* answer;
        double until;
    };
    // After n the wait adds 3 seconds and a half rounds to the even second: 103.5 and 104.5 both
    // give 104. After y the results are those of one second added: 101.25 gives 101 and 101.75
    // gives 102.
    const Case cases[] = {
        {100.25, "y", 101}, {100.75, "y", 102}, {100.50, "n", 104}, {101.50, "n", 104}};
    for (const auto& c : cases) {
        // The directory holds no title picture, so the y cases end in text, yet they keep the
        // shorter wait.
        WorkingDirectory own;
        restart();
        machine.setClock(c.clock);
        machine.setWindowAvailable(true);
        machine.type(std::string(c.answer) + "\r");
        showTitle();
        EXPECT_GE(machine.clock(), c.until) << c.clock;
        EXPECT_LT(machine.clock(), c.until + 0.02) << c.clock;
    }
}

TEST_F(StartUpWait, AWaitPastMidnightEnds) {
    // 86399 + 3 is 86402, a time the clock never shows because it returns to 0 at 86400. The wait
    // has to notice the new day, and it ends within its first second rather than at second 2.
    machine.setClock(86399.0);
    machine.type("n\r");
    showTitle();
    EXPECT_LT(machine.clock(), 1.0);
}

}  // namespace
