#include "scores/high_scores.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/console.h"
#include "device/error.h"
#include "device/files.h"
#include "game/failure.h"
#include "game/state.h"
#include "screens/screen_parser.h"

namespace {

constexpr const char* chartFile = "highscr.dat";
// The new chart is written beside the old one and renamed over it only when it
// is whole on the disk.
constexpr const char* newChartFile = "highscr.tmp";

// The error number of a failed save. A chart that cannot be created is never
// "File not found": under the game's handler that number completes the game.
[[noreturn]] void fail(int err) {
    int number = errnoToErrorNumber(err);
    throw GameError{number == error::fileNotFound ? error::pathNotFound : number};
}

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

// The record layout has no room for a double quote inside a name: it would end
// the name early when the chart is read back.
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

// 0 when every byte is written, otherwise the errno of the failed write.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(put));
    }
    return 0;
}

// A failed save leaves no half-written chart behind.
[[noreturn]] void abandonNewChart(int fd, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(newChartFile);
    fail(err);
}

}  // namespace

void loadHighScores() {
    std::optional<ChartReader> file;
    try {
        file.emplace(chartBytes());
    } catch (const GameError& error) {
        // Later games keep the chart they have when the file has gone.
        if (!state.firstGame && error.number == error::fileNotFound) return;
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

void saveHighScores() {
    int fd = ::open(newChartFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) abandonNewChart(-1, errno);
    if (int err = writeAll(fd, chartRecords())) abandonNewChart(fd, err);
    if (::fsync(fd) != 0) abandonNewChart(fd, errno);
    if (::close(fd) != 0) abandonNewChart(-1, errno);
    if (::rename(newChartFile, chartFile) != 0) abandonNewChart(-1, errno);
}

void showHighScoreChart() {
    cls();
    screenText();
    locate(3, 40);
    printLine("HIGH SCORE CHART");
    locate(5, 30);
    printLine("\xd5" + std::string(30, '\xcd') + "\xb8");
    for (int rank = 1; rank <= 3; ++rank) {
        const HighScoreEntry& entry = state.highScores[std::size_t(rank - 1)];
        locate(5 + rank, 30);
        printGlyph(179);
        tab(32);
        printNumber(rank);
        print(".");
        tab(37);
        printNumber(double(entry.score));
        tab(45);
        print(entry.name);
        tab(61);
        printGlyph(179);
    }
    locate(9, 30);
    print("\xd4" + std::string(30, '\xcd') + "\xbe");
    locate(11, 33);
    printLine("Press any key to continue");
    waitKey();
}

void enterHighScore() {
    HighScoreTable& table = state.highScores;
    std::size_t rank = 0;
    while (rank < 3 && table[rank].score >= state.totalScore) ++rank;
    if (rank == 3) {
        showHighScoreChart();
        return;
    }
    for (std::size_t row = 2; row > rank; --row) table[row] = table[row - 1];
    table[rank].score = state.totalScore;
    table[rank].name = storableName(lineInput("What is your name", true));
    showHighScoreChart();
    runStep(saveHighScores);
}
