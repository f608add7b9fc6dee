// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// What replaying a recording proves: the runs it holds, each a game that
// reached an ending with a final score, or why it holds none.
namespace chart {

struct Run {
    std::string id;     // the digest of the answers that game took
    std::string board;  // the digest of its screens
    std::string name;   // as the board shows it
    int score = 0;
    int screens = 0;
    std::string ending;  // "completed", "too slow" or "dog"
    bool graphics = false;
    double seconds = 0;  // the game's play time by its clock

    bool operator==(const Run&) const = default;
};

struct Verdict {
    std::vector<Run> runs;
    std::string refusal;  // one sentence when runs is empty

    bool operator==(const Verdict&) const = default;
};

// Reads and replays the recording in this process, opening nothing: the
// prisoner's work, and what the tests hold its answer against.
Verdict verdictOf(std::string_view recordingBytes);

// Whether text is a digest as the runs and boards are named: 64 lowercase
// hex digits.
bool isDigest(std::string_view text);

// A refusal's reason as the one sentence the server answers with.
std::string refusalSentence(const std::string& reason);

// The verdict as JSON, as the prisoner hands it to the server.
nlohmann::json runJson(const Run& run);
nlohmann::json verdictJson(const Verdict& verdict);
// The verdict as the server would answer it, but for the ranks.
nlohmann::json answerJson(const Verdict& verdict);
// Throws nlohmann::json::exception when the JSON is not such an answer.
Verdict verdictFromJson(const nlohmann::json& json);

}  // namespace chart
