// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "game_fixture.h"
#include "state/state.h"

namespace {

// Runs gameErrorHandler against scripted devices and checks the text screen it leaves and the way
// it stops. The fixture puts play on screen 3, which is why the expected reports name screen3.asc.
// Errors that end the program are caught as ProgramEnd, while a missing screen file leads to the
// closing text, where the script runs out.
class ErrorHandler : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        playHasBegun();
        state.screenNumber = 3;
    }
};

// The number in the number form, a blank line, the message and where the game
// stood; then the program ends with status 1.
TEST_F(ErrorHandler, ReportsTheNumberAndTheMessage) {
    struct Case {
        int number;
        const char* shown;
        const char* message;
    } cases[] = {
        {error::inputPastEnd, " 62 ", "Input past end of file in screen 3 (screen3.asc)"},
        {99, " 99 ", "Unprintable error in screen 3 (screen3.asc)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        cls();
        locate(5, 10);
        // Stays -1 if the handler returns without throwing ProgramEnd, so that fails the status
        // check too.
        int status = -1;
        try {
            gameErrorHandler(c.number);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        EXPECT_EQ(status, 1);
        const TextScreen& s = devices().text;
        // Columns count from 1 and the row's string from 0, so column 10 is index 9; " 62 " and
        // one more blank make the five characters.
        EXPECT_EQ(s.rowText(5).substr(9, 5), std::string(c.shown) + " ");
        EXPECT_EQ(s.rowText(6), std::string(80, ' '));
        std::string message = c.message;
        EXPECT_EQ(s.rowText(7), message + std::string(80 - message.size(), ' '));
        EXPECT_EQ(s.cursorRow(), 8);
    }
}

TEST_F(ErrorHandler, NoFileForTheNextScreenCompletesTheGame) {
    machine.setBudget(10);
    EXPECT_THROW(gameErrorHandler(error::fileNotFound),
                 ScriptExhausted);  // the ending waits for a key
    EXPECT_EQ(devices().text.rowText(20).substr(19, 15), "Congratulations");
}

}  // namespace
