// SPDX-License-Identifier: GPL-2.0-or-later
#include "scores/chart_format.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "device/devices.h"
#include "device/error.h"
#include "device/files.h"
#include "failure/fatal.h"
#include "failure/rule.h"
#include "items/item_value.h"
#include "scores/high_scores.h"
#include "state/state.h"

namespace {

// Reads the chart's items one after another, as the game's line input reads a
// typed line: blanks before an item are skipped, a quoted name runs to the next
// quote, and items are separated by a comma or a line end (CR LF). The file
// ends at its physical end or at the first byte 26. An item is kept whole
// however long it is; the file's bound keeps what it costs small.
class ChartReader {
  public:
    explicit ChartReader(ByteStream& in) : in_(in) {}

    std::string readName() {
        startItem();
        std::string text;
        if (peek() == '"') {
            skip();
            while (!atEnd() && peek() != '"') text += take();
            if (!atEnd()) skip();
            skipBlanks();
            separator();
            return text;
        }
        while (!atEnd() && peek() != ',' && peek() != '\r') takeInto(text);
        text.erase(text.find_last_not_of(' ') + 1);
        separator();
        return text;
    }

    std::int64_t readScore() {
        startItem();
        std::string text;
        while (!atEnd() && peek() != ',' && peek() != ' ' && peek() != '\r') takeInto(text);
        if (!atEnd() && peek() == ' ') skipBlanks();
        separator();
        return wholeNumber(text);
    }

  private:
    bool atEnd() { return in_.atEnd() || in_.peek() == '\x1a'; }
    char peek() { return atEnd() ? '\0' : in_.peek(); }
    char take() { return in_.take(); }
    void skip() { in_.take(); }
    void skipBlanks() {
        while (!atEnd() && peek() == ' ') skip();
    }

    void startItem() {
        skipBlanks();
        if (atEnd()) throw GameError{error::inputPastEnd};
    }

    // A LF belongs to the item and drops a CR right after it; NUL bytes are
    // dropped.
    void takeInto(std::string& text) {
        char c = take();
        if (c == '\0') return;
        text += c;
        if (c == '\n' && peek() == '\r') skip();
    }

    void separator() {
        if (peek() == ',') {
            skip();
        } else if (peek() == '\r') {
            skip();
            if (peek() == '\n') skip();
        }
    }

    // Read as a screen file's header numbers are, in 16 bits.
    static std::int64_t wholeNumber(std::string_view item) {
        double value = itemValue(item);
        if (!(value >= -32768.0 && value <= 32767.0)) throw GameError{error::overflow};
        return std::int64_t(value);
    }

    ByteStream& in_;
};

}  // namespace

std::size_t rankFor(const HighScoreTable& table, Int16 score) {
    std::size_t rank = 0;
    while (rank < 3 && table[rank].score >= score) ++rank;
    return rank;
}

void placeAt(HighScoreTable& table, std::size_t rank, const HighScoreEntry& entry) {
    for (std::size_t row = 2; row > rank; --row) table[row] = table[row - 1];
    table[rank] = entry;
}

std::string storableName(std::string name) {
    std::replace(name.begin(), name.end(), '"', '\'');
    return name;
}

std::string chartRecords(const HighScoreTable& table) {
    std::string out;
    for (const HighScoreEntry& entry : table) {
        out += '"';
        out += storableName(entry.name);
        out += "\",";
        out += std::to_string(std::int64_t(entry.score));
        out += "\r\n";
    }
    return out;
}

HighScoreTable chartTable(ByteStream& in) {
    ChartReader reader(in);
    HighScoreTable table;
    for (HighScoreEntry& entry : table) {
        entry.name = reader.readName();
        entry.score = reader.readScore();
    }
    return table;
}

void loadHighScores() {
    const bool firstGame = state.firstGame;
    // A failure of the first game's load is skipped by the start-up fallback;
    // a later game's is reported under the chart's own name.
    auto failed = [&](const GameError& error) {
        if (firstGame) {
            handleFailure(error);
            return;
        }
        fileErrorHandler(error.number, chartFile);
    };
    std::optional<FileStream> stream;
    std::optional<ChartReader> file;
    try {
        // A chart reached through a link is never read: it could show, and a
        // save would keep, any file of the player's as a name.
        stream.emplace(devices().machine.readFile(chartFile, FileWay::noLink), machineBlockCheck());
        file.emplace(*stream);
    } catch (const GameError& error) {
        // Later games keep the chart they have when the file has gone.
        if (!firstGame && error.number == error::fileNotFound) return;
        failed(error);
    }
    // Under the start-up fallback every item is a step of its own: a failed read
    // is skipped and leaves its entry as it was.
    auto step = [&](const std::function<void()>& read) {
        try {
            if (!file) throw GameError{error::badFileNameOrNumber};
            read();
        } catch (const GameError& error) {
            failed(error);
        }
    };
    for (HighScoreEntry& entry : state.highScores) {
        step([&] { entry.name = file->readName(); });
        step([&] { entry.score = file->readScore(); });
    }
}
