// SPDX-License-Identifier: GPL-2.0-or-later
// The players' two commands: garvolk-chart check says offline what the
// server would answer, and garvolk-chart submit sends a recording and says
// the verified rank and the board's address, or the server's reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support.h"
#include "device/backend/recording/recording.h"
#include "played_games.h"
#include "programs.h"
#include "state/state.h"
#include "tamper.h"

namespace {

const std::string chartProgram = std::string(GARVOLK_BINARY_DIR) + "/garvolk-chart";

// Each test gets its own folder with two recordings of the same short game, one as played and one
// altered, and runs the real command on them as a separate process. What it checks is therefore
// the exit status and the two output streams: 0 for accepted, 1 for a recording refused, 2 for the
// other failures tried here.
class Clients : public ::testing::Test {
  protected:
    void SetUp() override {
        played::smallScreenHere();
        const std::string honest = played::record({played::Game{{"RRLL"}, 1.0 / 3, "Ann"}});
        dir.write("honest.rec", honest);
        dir.write("tampered.rec",
                  tamper::changed(recording::readRecording(honest), [](recording::Recording& r) {
                      // Only a counter of the ending is raised, by 100, so the recorded ending no
                      // longer agrees with what replaying the game gives. The recording must have
                      // an ending, as it is dereferenced unchecked.
                      r.ending->last.counters[1] += 100;
                  }));
        // The game state is one global for the whole process, so nothing from the setup is carried
        // into the test.
        resetState();
    }
    std::string file(const char* name) const { return (dir.path() / name).string(); }
    // A server declared in a test body is destroyed before this member, so its database file's
    // folder outlasts it.
    WorkingDirectory dir;
};

TEST_F(Clients, CheckSaysWhatTheServerWouldAnswerWithoutARank) {
    const Ran honest = runProgram({chartProgram, "check", file("honest.rec")});
    EXPECT_EQ(honest.status, 0) << honest.err;
    const auto answer = nlohmann::json::parse(honest.out);
    // The parsed answer is const, and indexing a const JSON object requires the key to exist, so
    // this has to stop the test first.
    ASSERT_TRUE(answer.contains("runs")) << honest.out;
    ASSERT_EQ(answer["runs"].size(), 1u);
    EXPECT_EQ(answer["runs"][0]["name"], "Ann");
    EXPECT_EQ(answer["runs"][0]["ending"], "completed");
    EXPECT_FALSE(answer["runs"][0].contains("rank"));

    // A refusal is still JSON on standard output; only the status and the "error" key tell it
    // apart.
    const Ran tampered = runProgram({chartProgram, "check", file("tampered.rec")});
    EXPECT_EQ(tampered.status, 1);
    ASSERT_TRUE(nlohmann::json::parse(tampered.out).contains("error")) << tampered.out;
    EXPECT_NE(nlohmann::json::parse(tampered.out)["error"].get<std::string>().find(
                  "The recording was refused: the replay left the recording"),
              std::string::npos)
        << tampered.out;
}

TEST_F(Clients, SubmitSaysTheRankAndTheBoardOrTheReason) {
    ServerProcess server("sqlite:" + file("chart.db"), dir.path().string());
    const std::string to = "http://127.0.0.1:" + std::to_string(server.port());

    const Ran sent =
        runProgram({chartProgram, "submit", file("honest.rec"), "--to", to, "--name", "Zed"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.out.find("rank 1: Zed, "), std::string::npos) << sent.out;
    EXPECT_NE(sent.out.find("verified"), std::string::npos) << sent.out;
    EXPECT_NE(sent.out.find("the board: " + to + "/\n"), std::string::npos) << sent.out;
    EXPECT_NE(sent.err.find("holds the chart it was played with"), std::string::npos);

    // This relies on the submission above: sent without a name, the same recording still answers
    // as Zed, not the recorded Ann, and a repeat counts as success.
    const Ran again = runProgram({chartProgram, "submit", file("honest.rec"), "--to", to});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("rank 1: Zed, "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("already on the board"), std::string::npos) << again.out;

    const Ran refused = runProgram({chartProgram, "submit", file("tampered.rec"), "--to", to});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused (422): The recording was refused"), std::string::npos)
        << refused.err;

    const Ran badName =
        runProgram({chartProgram, "submit", file("honest.rec"), "--to", to, "--name", ""});
    EXPECT_EQ(badName.status, 2);
}

TEST_F(Clients, SubmitToNoServerSaysSo) {
    // A port just let go of, where nothing listens.
    int port = 0;
    {
        // The inner scope ends this server before the submission; only its port number is kept.
        ServerProcess gone("sqlite:" + file("gone.db"), dir.path().string());
        port = gone.port();
    }
    const Ran sent = runProgram({chartProgram, "submit", file("honest.rec"), "--to",
                                 "http://127.0.0.1:" + std::to_string(port)});
    EXPECT_EQ(sent.status, 2);
    EXPECT_NE(sent.err.find("127.0.0.1"), std::string::npos) << sent.err;
}

}  // namespace
