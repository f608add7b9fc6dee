// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/screen_document.h"

#include <algorithm>

#include "device/error.h"

namespace {

// Turns the bytes of a screen file into content the editor can change, and content back into
// bytes. Opening parses with the game's reader and notes beside the content what a save would
// alter; when parsing throws, a plain split into lines stands in. On the way back the cells are
// first rebuilt into the reader's form and summed, then header and rows are written, so the
// checksum in the bytes comes from the very cells beside it.
const std::string lineEnd = "\r\n";

// A file that does not load is still shown: its lines from the third on, cut
// at any line end, as rows.
ScreenContent visibleLines(std::string_view bytes) {
    ScreenContent content;
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    // Two header lines and the map rows are enough. A last line without a line end sets begin past
    // the size, which ends the loop; empty bytes give one empty line.
    while (begin <= bytes.size() && lines.size() < std::size_t(mapRows + 2)) {
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        begin = end + 1;
    }
    for (std::size_t i = 2; i < lines.size(); ++i)
        for (std::size_t col = 0; col < lines[i].size() && col < std::size_t(mapCols); ++col) {
            auto g = std::uint8_t(lines[i][col]);
            // Line index 2 is row 1, hence i - 1. A byte that no cell may hold is shown as a
            // blank.
            content.put(int(i - 1), int(col), isForbiddenGlyph(g) ? std::uint8_t{' '} : g);
        }
    return content;
}

std::string headerBytes(std::int64_t checksum, const ScreenContent& content) {
    return std::to_string(checksum) + lineEnd + std::to_string(content.dumpRow) + "," +
           std::to_string(content.dumpCol) + "," + std::to_string(content.timeLimit) + lineEnd;
}

}  // namespace

ScreenContent::ScreenContent() {
    for (auto& row : cells) row.fill(' ');
}

OpenedScreen openScreen(std::string_view bytes) {
    OpenedScreen opened;
    ScreenText text;
    try {
        text = parseScreen(bytes);
    } catch (const ScreenFileError& e) {
        opened.loads = false;
        opened.failure = "error " + std::to_string(e.number) + " (" + errorMessage(e.number) +
                         ") at line " + std::to_string(e.place.line) + ", column " +
                         std::to_string(e.place.column) + ": " + e.reason;
    } catch (const GameError& e) {
        opened.loads = false;
        opened.failure = "error " + std::to_string(e.number) + " (" + errorMessage(e.number) + ")";
    }
    if (!opened.loads) {
        opened.content = visibleLines(bytes);
        return opened;
    }
    opened.fileChecksum = std::int32_t(text.header.checksum);
    try {
        opened.checksumMatches = mapSum(text) == opened.fileChecksum;
    } catch (const GameError&) {
        // A row too short to be summed: the game fails on it, so the sum
        // cannot match; the editor pads the row.
        opened.checksumMatches = false;
    }
    ScreenContent& content = opened.content;
    content.dumpRow = int(text.header.dumpRow);
    content.dumpCol = int(text.header.dumpCol);
    try {
        // A failure here does not refuse the file: the point is clamped, so 0,45 becomes 1,39, and
        // dumpOutside tells of the move.
        checkDumpPoint(text);
    } catch (const GameError&) {
        opened.dumpOutside = true;
        content.dumpRow = std::clamp(content.dumpRow, 1, mapRows);
        content.dumpCol = std::clamp(content.dumpCol, 0, mapCols - 1);
    }
    content.timeLimit = int(text.header.timeLimit);
    for (int row = 1; row <= mapRows; ++row) {
        const std::string& glyphs = text.map[std::size_t(row)];
        if (glyphs.size() < std::size_t(mapCols)) opened.shortRows.push_back(row);
        if (glyphs.size() > std::size_t(mapCols)) opened.longRows.push_back(row);
        // Cells beyond a short row keep the blanks the constructor put there; glyphs beyond the
        // last column are dropped, and longRows records the row.
        for (std::size_t col = 0; col < std::min(glyphs.size(), std::size_t(mapCols)); ++col)
            content.put(row, int(col), std::uint8_t(glyphs[col]));
    }
    std::size_t mapEnd = text.rowEnd[mapRows].offset;
    // The last row's own line end belongs to the layout; anything after it
    // is never read by the game.
    if (bytes.substr(mapEnd, lineEnd.size()) == lineEnd) mapEnd += lineEnd.size();
    // The sizes are unsigned, so the minimum keeps the difference from wrapping when mapEnd passes
    // the end.
    opened.bytesAfterMap = bytes.size() - std::min(mapEnd, bytes.size());
    // The file's own checksum and unclamped dump numbers are used, so a wrong sum or a moved dump
    // point is not reported as another layout too.
    std::string header =
        std::to_string(opened.fileChecksum) + lineEnd + std::to_string(text.header.dumpRow) + "," +
        std::to_string(text.header.dumpCol) + "," + std::to_string(content.timeLimit) + lineEnd;
    // Whatever else the editor writes otherwise: the header's layout, NUL bytes
    // the reader drops, a last row without its line end.
    std::string asRead = header;
    for (int row = 1; row <= mapRows; ++row) asRead += text.map[std::size_t(row)] + lineEnd;
    opened.otherLayout = asRead != bytes.substr(0, mapEnd);
    return opened;
}

ScreenText screenText(const ScreenContent& content) {
    ScreenText text;
    text.header.dumpRow = content.dumpRow;
    text.header.dumpCol = content.dumpCol;
    text.header.timeLimit = content.timeLimit;
    for (int row = 1; row <= mapRows; ++row) {
        const auto& glyphs = content.cells[std::size_t(row - 1)];
        text.map[std::size_t(row)].assign(glyphs.begin(), glyphs.end());
    }
    // The map must be filled before it is summed. ScreenText counts rows from 1, the cells from 0.
    text.header.checksum = mapSum(text);
    return text;
}

std::int32_t contentSum(const ScreenContent& content) {
    return std::int32_t(screenText(content).header.checksum);
}

std::string screenBytes(const ScreenContent& content) {
    std::string bytes = headerBytes(contentSum(content), content);
    for (const auto& glyphs : content.cells) {
        bytes.append(glyphs.begin(), glyphs.end());
        bytes += lineEnd;
    }
    return bytes;
}
