#include "scores/chart_format.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/error.h"
#include "device/files.h"
#include "game/failure.h"
#include "game/state.h"
#include "scores/high_scores.h"
#include "screens/screen_parser.h"

namespace {

// Reads the chart's items one after another, as the game's line input reads a
// typed line: blanks before an item are skipped, a quoted name runs to the next
// quote, and items are separated by a comma or a line end (CR LF).
class ChartReader {
  public:
    explicit ChartReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string readName() {
        startItem();
        std::string text;
        if (peek() == '"') {
            ++pos_;
            while (!atEnd() && peek() != '"') text += take();
            if (!atEnd()) ++pos_;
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
    bool atEnd() const { return pos_ >= bytes_.size(); }
    char peek() const { return atEnd() ? '\0' : bytes_[pos_]; }
    char take() { return bytes_[pos_++]; }
    void skipBlanks() {
        while (!atEnd() && peek() == ' ') ++pos_;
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
        if (c == '\n' && peek() == '\r') ++pos_;
    }

    void separator() {
        if (peek() == ',') {
            ++pos_;
        } else if (peek() == '\r') {
            ++pos_;
            if (peek() == '\n') ++pos_;
        }
    }

    // Read as a screen file's header numbers are, in 16 bits.
    static std::int64_t wholeNumber(std::string_view item) {
        double value = itemValue(item);
        if (!(value >= -32768.0 && value <= 32767.0)) throw GameError{error::overflow};
        return std::int64_t(value);
    }

    std::string bytes_;
    std::size_t pos_ = 0;
};

// The chart file ends at its physical end or at the first byte 26.
std::string chartBytes() {
    std::string bytes = readWholeFile(chartFile);
    bytes.resize(std::min(bytes.size(), bytes.find('\x1a')));
    return bytes;
}

}  // namespace

std::string storableName(std::string name) {
    std::replace(name.begin(), name.end(), '"', '\'');
    return name;
}

std::string chartRecords() {
    std::string out;
    for (const HighScoreEntry& entry : state.highScores) {
        out += '"';
        out += storableName(entry.name);
        out += "\",";
        out += std::to_string(std::int64_t(entry.score));
        out += "\r\n";
    }
    return out;
}

void loadHighScores() {
    bool firstGame = ruleInForce() == FailureRule::fallbackHandler;
    std::optional<ChartReader> file;
    try {
        file.emplace(chartBytes());
    } catch (const GameError& error) {
        // Later games keep the chart they have when the file has gone.
        if (!firstGame && error.number == error::fileNotFound) return;
        handleFailure(error);
    }
    // Under the start-up fallback every item is a step of its own: a failed read
    // is skipped and leaves its entry as it was.
    for (HighScoreEntry& entry : state.highScores) {
        runStep([&] {
            if (!file) throw GameError{error::badFileNameOrNumber};
            entry.name = file->readName();
        });
        runStep([&] {
            if (!file) throw GameError{error::badFileNameOrNumber};
            entry.score = file->readScore();
        });
    }
}
