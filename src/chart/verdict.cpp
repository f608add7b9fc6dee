// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/verdict.h"

#include "chart/names.h"
#include "device/backend/recording/recording.h"
#include "recorder/session.h"

namespace chart {

namespace {

// Turns a recording into a verdict, and a verdict into JSON and back. verdictOf reads the
// recording, replays it and keeps the games whose ending is one of the three named here; each
// early return leaves the runs empty and sets a refusal. The JSON writers choose between runs and
// error by whether the runs are empty. runJson and verdictFromJson share their key names, so a key
// changed in one must change in the other.
bool banked(const std::string& ending) {
    return ending == "completed" || ending == "too slow" || ending == "dog";
}

}  // namespace

Verdict verdictOf(std::string_view recordingBytes) {
    Verdict verdict;
    recording::Recording rec;
    // Only a RecordingError becomes a refusal; other exceptions pass to the caller.
    try {
        rec = recording::readRecording(recordingBytes);
    } catch (const recording::RecordingError& error) {
        verdict.refusal = error.reason;
        return verdict;
    }
    const session::Replayed replayed = session::replay(rec);
    if (!replayed.refused.empty()) {
        verdict.refusal = replayed.refused;
        return verdict;
    }
    // One divergence refuses the whole recording, even the games that ended before it.
    if (!replayed.diverged.empty()) {
        verdict.refusal = "the replay left the recording " + replayed.diverged;
        return verdict;
    }
    // The board is named by the screens stored at the start; a game that read
    // others belongs on none.
    if (replayed.screensChanged) {
        verdict.refusal = "its screens changed as it went on, so no board holds its games";
        return verdict;
    }
    for (const session::GameResult& game : replayed.games) {
        if (!banked(game.ending)) continue;
        // The values go by position in Run's field order; score and screens are both ints, so
        // swapping them would still compile. All runs of a recording share one board.
        verdict.runs.push_back(Run{game.id, replayed.screens, boardName(game.name), game.score,
                                   game.screens, game.ending, game.graphics, game.seconds});
    }
    // The first reason that fits wins: a recording with one unbanked game that was also cut short
    // is told that none of its games ended with a score.
    if (verdict.runs.empty())
        verdict.refusal = !replayed.games.empty()
                              ? "none of its games ended with a score (Q banks nothing)"
                          : replayed.ending.stopped ? "it is a demo, stopped before its game ended"
                          : replayed.cutShort       ? "it was cut short before any game ended"
                                                    : "it holds no game that ended";
    return verdict;
}

// The length test also turns away empty text, which has no character outside the set.
bool isDigest(std::string_view text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string refusalSentence(const std::string& reason) {
    return "The recording was refused: " + reason + ".";
}

nlohmann::json runJson(const Run& run) {
    return {{"id", run.id},
            {"board", run.board},
            {"name", run.name},
            {"score", run.score},
            {"screens", run.screens},
            {"ending", run.ending},
            {"display", run.graphics ? "graphics" : "text"},
            {"seconds", run.seconds}};
}

// The refusal is written bare, as verdictFromJson puts it back unchanged; answerJson is the one
// that wraps it in a sentence.
nlohmann::json verdictJson(const Verdict& verdict) {
    if (verdict.runs.empty()) return {{"error", verdict.refusal}};
    nlohmann::json runs = nlohmann::json::array();
    for (const Run& run : verdict.runs) runs.push_back(runJson(run));
    return {{"runs", runs}};
}

nlohmann::json answerJson(const Verdict& verdict) {
    if (verdict.runs.empty()) return {{"error", refusalSentence(verdict.refusal)}};
    return verdictJson(verdict);
}

// An error wins over any runs beside it. A missing key or a value of the wrong type throws, and
// keys not named here are ignored.
Verdict verdictFromJson(const nlohmann::json& json) {
    Verdict verdict;
    if (json.contains("error")) {
        verdict.refusal = json.at("error").get<std::string>();
        return verdict;
    }
    for (const auto& run : json.at("runs")) {
        verdict.runs.push_back(Run{
            run.at("id").get<std::string>(), run.at("board").get<std::string>(),
            run.at("name").get<std::string>(), run.at("score").get<int>(),
            run.at("screens").get<int>(), run.at("ending").get<std::string>(),
            run.at("display").get<std::string>() == "graphics", run.at("seconds").get<double>()});
    }
    // Keeps the rule that a verdict without runs has a reason, even for an empty runs array.
    if (verdict.runs.empty()) verdict.refusal = "the verifier found no run and gave no reason";
    return verdict;
}

}  // namespace chart
