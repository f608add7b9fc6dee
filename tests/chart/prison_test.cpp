// SPDX-License-Identifier: GPL-2.0-or-later
// The verifier's prison: a program that breaks a limit is ended and the
// recording refused with the reason; shut in, it can open no file.

#include <gtest/gtest.h>

#include <filesystem>

#include "../support.h"
#include "chart/verifier.h"
#include "played_games.h"
#include "state/state.h"
#include "tamper.h"

namespace {

const std::string hog = std::string(GARVOLK_BINARY_DIR) + "/tests/chart/garvolk_chart_hog";
const std::string verifierProgram = std::string(GARVOLK_BINARY_DIR) + "/garvolk-chart-verifier";

// The sanitizers reserve more address space than any limit a replay needs.
constexpr int memoryLimit = GARVOLK_SANITIZED ? 0 : 64;

// The mode is sent in place of a recording, and the hog reads it as its input. What comes back is
// either the hog's own "error" text or the reason it was ended.
std::string hogRefusal(const char* mode, chart::Limits limits) {
    chart::Verifier verifier(hog, limits, 1);
    const chart::Verdict verdict = verifier.verify(mode);
    EXPECT_TRUE(verdict.runs.empty()) << mode;
    return verdict.refusal;
}

TEST(Prison, AVerifierPastItsLimitsIsEndedWithTheReason) {
    // The limits are processor seconds, megabytes and elapsed seconds. Spinning uses up its 1 s
    // long before 20 s have passed; sleeping uses next to no processor time, so only the elapsed
    // limit can end it.
    EXPECT_NE(hogRefusal("spin", {1, memoryLimit, 20}).find("1 s of processor time"),
              std::string::npos);
    EXPECT_NE(hogRefusal("sleep", {5, memoryLimit, 1}).find("longer than 1 s"), std::string::npos);
    if (!GARVOLK_SANITIZED) {
        EXPECT_NE(hogRefusal("eat", {5, memoryLimit, 20}).find("more memory"), std::string::npos);
    }
}

TEST(Prison, ShutInTheVerifierCanOpenNoFile) {
    // The exact word shows that the hog reached its attempt and reported it, and was not ended by
    // a limit first.
    EXPECT_EQ(hogRefusal("open", {5, memoryLimit, 20}), "refused");
}

TEST(Prison, TheVerifierIsHandedNoneOfTheServersEnvironment) {
    // Set in this process before the verifier is made, so a child that inherited the environment
    // would answer "given".
    setenv("PGPASSWORD", "a secret of the server's", 1);
    EXPECT_EQ(hogRefusal("environment", {5, memoryLimit, 20}), "none");
    unsetenv("PGPASSWORD");
}

TEST(Prison, ARecordingThatWouldReplayForEverIsEnded) {
    WorkingDirectory dir;
    played::smallScreenHere();
    chart::Verifier verifier(verifierProgram, {2, GARVOLK_VERIFY_MEMORY_MB, 20}, 1);
    const chart::Verdict verdict = verifier.verify(tamper::endlessWait());
    EXPECT_TRUE(verdict.runs.empty());
    // Asks only that some reason is given, not which limit ended the replay.
    EXPECT_NE(verdict.refusal, "");
    resetState();
}

TEST(Prison, ARealGameIsVerifiedInItsOwnProgram) {
    WorkingDirectory dir;
    played::smallScreenHere();
    const std::string bytes = played::record({played::Game{{"RRLL"}, 1.0 / 3, "Ann"}});
    chart::Verifier verifier(verifierProgram, {10, GARVOLK_VERIFY_MEMORY_MB, 30}, 2);
    // The same bytes are judged in the separate program and in this process, and the verdicts must
    // match. The count of one run rules out two verdicts that agree only because both are empty.
    const chart::Verdict inPrison = verifier.verify(bytes);
    const chart::Verdict here = chart::verdictOf(bytes);
    EXPECT_EQ(inPrison, here);
    EXPECT_EQ(inPrison.runs.size(), 1u);
    resetState();
}

}  // namespace
