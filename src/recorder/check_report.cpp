// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder/check_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "device/cp437.h"
#include "device/printable.h"

namespace session {

namespace {

// Converts byte by byte, as each code page 437 byte is one character, and only then calls
// printable, which so sees UTF-8 rather than the raw bytes.
std::string pictures(const std::string& name) {
    std::string out;
    for (char byte : name) out += cp437ToUtf8(std::uint8_t(byte));
    return printable(out);
}

// The words tested here are those GameTally gives. Any other ending, the "" of an unfinished game
// among them, falls through to "still in play", so a new ending word needs its own line here.
std::string endingWords(const GameResult& game) {
    if (game.ending == "completed") return "completed the game";
    if (game.ending == "too slow") return "too slow for the next screen";
    if (game.ending == "dog") return "savaged by a dog";
    if (game.ending == "quit") return "ended at Q";
    if (game.ending == "fatal")
        return game.message.empty() ? "a fatal error" : "a fatal error: " + printable(game.message);
    return "still in play";
}

// Game 2 on the text display, with one screen cleared, a score of 350 and the ending "dog", gives
// "game 2 (text display): 1 screen cleared, final score 350; savaged by a dog".
std::string gameLine(int number, const GameResult& game) {
    std::string line = "game " + std::to_string(number) +
                       (game.graphics ? " (in the window): " : " (text display): ") +
                       std::to_string(game.screens) +
                       (game.screens == 1 ? " screen cleared, " : " screens cleared, ") +
                       (game.ending.empty() ? "score so far " : "final score ") +
                       std::to_string(game.score) + "; " + endingWords(game);
    if (!game.name.empty()) line += "; named \"" + pictures(game.name) + "\"";
    return line;
}

// The ending goes in as it is, being one of a fixed set of words, while message and name can hold
// arbitrary bytes and are made printable. Seconds are rounded to hundredths, the unit GameTally
// counts in.
nlohmann::json gameJson(int number, const GameResult& game) {
    return {{"game", number},
            {"screens", game.screens},
            {"score", game.score},
            {"ending", game.ending},
            {"message", printable(game.message)},
            {"name", pictures(game.name)},
            {"display", game.graphics ? "graphics" : "text"},
            {"seconds", std::round(game.seconds * 100) / 100},
            {"id", game.id}};
}

// Without a known digest nothing counts as shipped. Nor do screens that changed during the replay,
// even when the digest matches, since it covers only what they were at the start.
bool isShipped(const Replayed& replayed, const std::string& shippedDigest) {
    return !shippedDigest.empty() && !replayed.screensChanged && replayed.screens == shippedDigest;
}

// How the program ended, as a word for programs.
std::string endedAs(const Replayed& replayed) {
    // The first match wins, so what became of the replay comes before how the game ended. A replay
    // both cut short and diverged is called cut short, the same precedence programEnding keeps.
    if (replayed.watcherEnded) return "replay ended";
    if (replayed.cutShort) return "cut short";
    if (!replayed.diverged.empty()) return "left the recording";
    const recording::Ending& ending = replayed.ending;
    if (ending.stopped) return "stopped";
    if (replayed.machineEnded)
        return ending.status == 0   ? "window closed"
               : ending.status == 1 ? "display lost"
                                    : "signal";
    return ending.status == 0 ? "player" : ending.status == 1 ? "fatal" : "status";
}

}  // namespace

std::string screensPlayed(const Replayed& replayed, const std::string& shippedDigest) {
    if (replayed.screensChanged)
        return "screens that changed as it went on (of digest " + replayed.screens +
               " at its start)";
    return isShipped(replayed, shippedDigest) ? "the shipped screens"
                                              : "the screens of digest " + replayed.screens;
}

std::vector<std::string> checkLines(const std::string& path, const Replayed& replayed,
                                    const std::string& shippedDigest) {
    const std::string where = printable(path) + ": ";
    std::vector<std::string> lines = {where + "played on " +
                                      screensPlayed(replayed, shippedDigest)};
    // Unfinished play takes the number after the last ended game: with three ended games it is
    // game 4.
    int number = 0;
    for (const GameResult& game : replayed.games) lines.push_back(where + gameLine(++number, game));
    if (replayed.unfinished) lines.push_back(where + gameLine(++number, *replayed.unfinished));
    // programEnding puts the reason for a refusal or a divergence in unescaped, so the whole text
    // is made printable here.
    lines.push_back(where + "then " + printable(programEnding(replayed)));
    return lines;
}

std::string checkJson(const std::string& path, const Replayed& replayed,
                      const std::string& shippedDigest) {
    // Made an array explicitly, because a default json value is null and a replay without games
    // would otherwise print null instead of [].
    nlohmann::json games = nlohmann::json::array();
    int number = 0;
    for (const GameResult& game : replayed.games) games.push_back(gameJson(++number, game));
    const std::string ended = endedAs(replayed);
    // True when the program came to an end of its own. Otherwise status is null and message empty.
    // The words compared must stay the same as those endedAs returns.
    const bool over = ended != "replay ended" && ended != "cut short" &&
                      ended != "left the recording" && ended != "stopped";
    const int status = replayed.ending.status;
    // A signal's number is the status less 128, so status 143 gives signal 15. An empty json()
    // prints as null.
    nlohmann::json program = {
        {"ended", ended},
        {"status", over ? nlohmann::json(status) : nlohmann::json()},
        {"signal", ended == "signal" ? nlohmann::json(status - 128) : nlohmann::json()},
        {"message", over ? printable(replayed.ending.message) : ""},
        {"said", printable(programEnding(replayed))}};
    nlohmann::json report = {
        {"recording", printable(path)},
        {"screens",
         {{"digest", replayed.screens},
          {"shipped", isShipped(replayed, shippedDigest)},
          {"changed", replayed.screensChanged}}},
        {"games", games},
        {"unfinished",
         replayed.unfinished ? gameJson(number + 1, *replayed.unfinished) : nlohmann::json()},
        {"program", program},
        {"same", replayed.diverged.empty()},
        {"exit_status", replayed.exitStatus()}};
    // Prints on one line. With the replace handler, invalid UTF-8 becomes the replacement
    // character, where the default handler would throw.
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace session
