// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/screen_parser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "device/files.h"
#include "screens/glyph_classes.h"

namespace {

constexpr char endOfFile = 26;

// A screen file's bytes up to its end: the physical end or the first byte 26,
// whichever comes first. It knows the place of the next byte.
class Reader {
  public:
    explicit Reader(ByteStream& in) : in_(in) {}

    bool atEnd() { return in_.atEnd() || in_.peek() == endOfFile; }
    char peek() const { return in_.peek(); }
    bool next(char c) { return !atEnd() && peek() == c; }
    char take() {
        char c = in_.take();
        ++place_.offset;
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else {
            ++place_.column;
        }
        return c;
    }
    void skip() { take(); }
    const FilePlace& place() const { return place_; }

    [[noreturn]] void fail(int number, const FilePlace& place, std::string reason) const {
        throw ScreenFileError{{number}, place, std::move(reason)};
    }

  private:
    ByteStream& in_;
    FilePlace place_;
};

struct Item {
    std::string text;
    FilePlace begin;
    FilePlace end;
};

// One header item: leading blanks skipped, the text up to a comma, blank or CR
// (a LF is taken into the text and a CR right after it is dropped; NULs are
// dropped), then what follows its end is consumed as the item's ending says.
// Of the text only what can carry the number is kept, all of it however long:
// a number may be written with any count of leading zeros.
Item readItem(Reader& in) {
    while (in.next(' ')) in.skip();
    if (in.atEnd()) in.fail(62, in.place(), "the file ends before the fourth header number");
    Item item{{}, in.place(), in.place()};
    bool afterLineFeed = false;
    char endedBy = 0;
    while (!in.atEnd()) {
        char c = in.peek();
        if (c == ',' || c == ' ') {
            endedBy = c;
            break;
        }
        if (c == '\r' && !afterLineFeed) {
            endedBy = c;
            break;
        }
        in.skip();
        if (c == '\0') continue;
        if (c == '\r') {
            afterLineFeed = false;
            continue;
        }
        if (c != '\n' && c != '\t') item.text += c;
        afterLineFeed = c == '\n';
    }
    item.end = in.place();
    if (endedBy == ',') {
        in.skip();
    } else if (endedBy == ' ') {
        while (in.next(' ')) in.skip();
        if (in.next(',')) {
            in.skip();
        } else if (in.next('\r')) {
            in.skip();
            if (in.next('\n')) in.skip();
        }
    } else if (endedBy == '\r') {
        in.skip();
        if (in.next('\n')) in.skip();
    }
    return item;
}

// One header number in the range of its field; error 6 outside it.
std::int64_t readField(Reader& in, Item& item, double low, double high) {
    item = readItem(in);
    double value = itemValue(item.text);
    if (!(value >= low && value <= high))
        in.fail(6, item.end, "a header number out of range for its field");
    return static_cast<std::int64_t>(value);
}

template <typename Narrow>
std::int64_t readField(Reader& in, Item& item) {
    return readField(in, item, std::numeric_limits<Narrow>::min(),
                     std::numeric_limits<Narrow>::max());
}

// One map row: the text up to the next CR, which ends it together with a LF
// right after it. A LF elsewhere belongs to the row, and so does a CR right
// after such a LF; NULs are dropped. The row keeps its first characters only.
std::string readRow(Reader& in, int number, FilePlace& textEnd) {
    if (in.atEnd()) in.fail(62, in.place(), "the file ends before row " + std::to_string(number));
    std::string row;
    bool afterLineFeed = false;
    while (!in.atEnd()) {
        textEnd = in.place();
        char c = in.take();
        if (c == '\r' && !afterLineFeed) {
            if (in.next('\n')) in.skip();
            return row;
        }
        if (c == '\0') continue;
        if (row.size() < keptRowLength) row += c;
        afterLineFeed = c == '\n';
    }
    textEnd = in.place();
    return row;
}

}  // namespace

ScreenText parseScreen(ByteStream& bytes) {
    Reader in(bytes);
    ScreenText screen;
    Item item;
    screen.header.checksum = readField<std::int32_t>(in, item);
    screen.checksumBegin = item.begin.offset;
    screen.checksumEnd = item.end.offset;
    screen.itemPlace[0] = item.begin;
    screen.header.dumpRow = readField<std::int16_t>(in, item);
    screen.itemPlace[1] = item.begin;
    screen.header.dumpCol = readField<std::int16_t>(in, item);
    screen.itemPlace[2] = item.begin;
    screen.header.timeLimit = readField<std::int16_t>(in, item);
    screen.itemPlace[3] = item.begin;
    for (int row = 1; row <= mapRows; ++row) screen.map[row] = readRow(in, row, screen.rowEnd[row]);
    return screen;
}

ScreenText parseScreen(std::string_view bytes) {
    MemoryStream in(bytes);
    return parseScreen(in);
}

std::int32_t mapSum(const ScreenText& screen) {
    Int32 sum = 0;
    for (int row = 1; row <= mapRows; ++row) {
        const std::string& text = screen.map[row];
        if (text.size() < summedCols)
            throw ScreenFileError{{5},
                                  screen.rowEnd[row],
                                  "row " + std::to_string(row) + " has only " +
                                      std::to_string(text.size()) + " characters"};
        for (int col = 0; col < summedCols; ++col)
            sum += static_cast<unsigned char>(text[col]) + checksumAddend;
    }
    return static_cast<std::int32_t>(sum);
}

void checkDumpPoint(const ScreenText& screen) {
    if (screen.header.dumpRow < 1 || screen.header.dumpRow > mapRows)
        throw ScreenFileError{{5}, screen.itemPlace[1], "the dump point's row is outside the map"};
    if (screen.header.dumpCol < 0 || screen.header.dumpCol >= mapCols)
        throw ScreenFileError{
            {5}, screen.itemPlace[2], "the dump point's column is outside the map"};
}

int itemCount(const ScreenMap& map) {
    int count = 0;
    for (int row = 1; row <= mapRows; ++row) {
        const std::string& text = map[row];
        for (std::size_t col = 0; col < mapCols && col < text.size(); ++col)
            if (isItem(static_cast<std::uint8_t>(text[col]))) ++count;
    }
    return count;
}
