// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstdio>

#include "editor/brushes.h"
#include "editor/editor.h"
#include "editor/editor_layout.h"
#include "screens/glyph_classes.h"

// What the editor shows: the framed map, the panel, the code page table, the
// warnings and the message line, drawn afresh from the model on every call.

namespace {

using editor_layout::frameLeft;
using editor_layout::frameRight;
using editor_layout::keyFg;
using editor_layout::panelCol;
using editor_layout::viewRows;

// Colours: the frame and the map cells as the game draws them, and the
// editor's own marks.
constexpr int frameFg = 14, frameBg = 0;
// Used for the dashes that replace a horizontal frame edge when more of the map lies beyond it.
constexpr int dashFg = 3;
// Map cells use this pair, and so do the glyph samples in the panel, the palette and the picker,
// so a glyph looks the same wherever it is shown.
constexpr int cellFg = 14, cellBg = 2;
constexpr int cursorFg = 0, cursorBg = 7;
constexpr int dumpFg = 15, dumpBg = 5;
constexpr int markFg = 0, markBg = 3;
// Marks control glyphs, and the frame cells beside rows that are too short or too long in the
// file.
constexpr int alarmFg = 15, alarmBg = 4;
constexpr int textFg = 7, labelFg = 11, goodFg = 10, badFg = 12, offFg = 8;

// Words of a text in lines of at most width characters.
std::vector<std::string> wrap(const std::string& text, int width) {
    // The width must be at least 1: with 0 the chopping loop below would take nothing off the line
    // and never end.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The 1 is the space that would join the word to the line. With width 5, "one three" would
        // need 3 + 1 + 5 = 9, so "one" is closed and "three" starts the next line.
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // A word wider than a whole line is chopped. With width 4, "abcdefghij" gives "abcd" and
        // "efgh", and "ij" stays in line so that the next word can still join it.
        while (int(line.size()) > width) {
            lines.push_back(line.substr(0, std::size_t(width)));
            line.erase(0, std::size_t(width));
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The first of the texts, longest first, that fits in width; where none
// does, the last cut after its last whole word that fits, and "..." added.
std::string fitted(const std::vector<std::string>& forms, int width) {
    // Empty forms are passed over, because an empty text would fit any width and hide the briefer
    // ones after it.
    for (const std::string& form : forms)
        if (!form.empty() && int(form.size()) <= width) return form;
    // Searching from the back picks the briefest form that has words. The text stays empty only
    // when all forms are, and then it is returned as it is.
    std::string text;
    for (auto it = forms.rbegin(); it != forms.rend() && text.empty(); ++it) text = *it;
    if (int(text.size()) <= width) return text;
    // Three columns are kept for the dots. The clamp stops a width below 3 from turning into a
    // huge unsigned number.
    const std::size_t room = std::size_t(std::max(width - 3, 0));
    // A space exactly at room counts too, since the text before it just fits. "Changed on disk" in
    // 13 columns has room 10 and a space at 10, giving "Changed on..."; in 12 columns the last
    // usable space is at 7, giving "Changed...".
    std::size_t cut = text.rfind(' ', room);
    if (cut == std::string::npos || cut == 0) cut = room;
    return text.substr(0, cut) + "...";
}

// Joins row numbers for a warning: 3 and 7 become "3, 7", and an empty list gives an empty text.
std::string rowList(const std::vector<int>& rows) {
    std::string out;
    for (int r : rows) out += (out.empty() ? "" : ", ") + std::to_string(r);
    return out;
}

}  // namespace

// Judging is repeated only when the content differs from what was judged last, so drawing after a
// mere cursor move reuses the old verdict. The cache members are mutable because render() is
// const. The reference returned is to verdict_ itself, which a later call may overwrite. Without a
// judge the verdict is a default one.
const RouteVerdict& Editor::verdict() const {
    if (!judged_ || *judged_ != content_) {
        verdict_ = judge_ ? judge_(screenText(content_)) : RouteVerdict{};
        judged_ = content_;
    }
    return verdict_;
}

// The whole map needs two rows more than it has, for the frame's top and bottom. One row of
// terminal less and the view falls back to 16 rows, which viewTop_ scrolls.
int Editor::shownRows() const {
    return height_ >= fullMapHeight ? mapRows : viewRows;
}

// Undoes the placing done in drawMap: map rows count from 1 and columns from 0, and the frame
// takes the first grid row and column. With viewTop_ at 4, grid cell (2, 2) is map row 5, column
// 0. Both outputs are set even when the result is false, so they mean something only after a true
// one.
bool Editor::mapCellAt(int gridRow, int gridCol, int& row, int& col) const {
    row = viewTop_ + gridRow - 1;
    col = gridCol - frameLeft - 1;
    return gridRow >= 2 && gridRow <= shownRows() + 1 && col >= 0 && col < mapCols;
}

// The order of drawing matters. drawMap places the terminal's cursor first, and the picker or the
// time prompt may move it afterwards, so the last one to place it wins. The picker takes the place
// of the panel, while the map, warnings and message line are drawn in every mode.
EditorGrid Editor::render() const {
    EditorGrid grid(width_, height_);
    // In a terminal that is too small nothing else is drawn, and the cursor stays hidden because
    // nothing places it.
    if (width_ < editorMinWidth || height_ < editorMinHeight) {
        grid.text(1, 1,
                  "the editor needs a terminal of at least 80x25 (this one is " +
                      std::to_string(width_) + "x" + std::to_string(height_) + ")",
                  textFg, 0);
        return grid;
    }
    drawMap(grid);
    if (mode_ == Mode::picker)
        drawPicker(grid);
    else
        drawPanel(grid);
    drawWarnings(grid);
    drawMessage(grid);
    return grid;
}

void Editor::drawMap(EditorGrid& grid) const {
    int shown = shownRows();
    int bottom = shown + 2;
    bool moreAbove = viewTop_ > 0;
    // viewTop_ is the number of map rows scrolled off above. With 16 rows shown of 32, a viewTop_
    // of 12 ends at row 28, so more follows; at 16 the view reaches the last row.
    bool moreBelow = viewTop_ + shown < mapRows;
    grid.put(1, frameLeft, 218, frameFg, frameBg);
    grid.put(1, frameRight, 191, frameFg, frameBg);
    grid.put(bottom, frameLeft, 192, frameFg, frameBg);
    grid.put(bottom, frameRight, 217, frameFg, frameBg);
    for (int c = 0; c < mapCols; ++c) {
        if (moreAbove)
            grid.put(1, frameLeft + 1 + c, '-', dashFg, frameBg);
        else
            grid.put(1, frameLeft + 1 + c, 196, frameFg, frameBg);
        if (moreBelow)
            grid.put(bottom, frameLeft + 1 + c, '-', dashFg, frameBg);
        else
            grid.put(bottom, frameLeft + 1 + c, 196, frameFg, frameBg);
    }
    auto listed = [](const std::vector<int>& rows, int r) {
        return std::find(rows.begin(), rows.end(), r) != rows.end();
    };
    // v counts the visible rows from 1. The map row adds what is scrolled off above, and the grid
    // row adds one for the top of the frame.
    for (int v = 1; v <= shown; ++v) {
        int row = viewTop_ + v;
        int gridRow = v + 1;
        grid.put(gridRow, frameLeft, 179, frameFg, frameBg);
        // A row of another length than 40 in the file is flagged on the frame.
        if (listed(opened_.shortRows, row))
            grid.put(gridRow, frameRight, 17, alarmFg, alarmBg);
        else if (listed(opened_.longRows, row))
            grid.put(gridRow, frameRight, 16, alarmFg, alarmBg);
        else
            grid.put(gridRow, frameRight, 179, frameFg, frameBg);
        for (int col = 0; col < mapCols; ++col) {
            std::uint8_t g = content_.at(row, col);
            // Each test below overrides the colours of the one before it: control glyph, dump
            // point, marked area, then cursor. Reordering them changes which one shows where they
            // share a cell.
            int fg = cellFg, bg = cellBg;
            if (isControlGlyph(g)) fg = alarmFg, bg = alarmBg;
            if (row == content_.dumpRow && col == content_.dumpCol) fg = dumpFg, bg = dumpBg;
            // The marked corner and the cursor are opposite corners of the area, in either
            // direction, hence min and max. A mark at row 5, column 10 with the cursor at row 3,
            // column 20 covers rows 3 to 5 and columns 10 to 20, edges included.
            if (mark_ && row >= std::min(mark_->first, cursorRow_) &&
                row <= std::max(mark_->first, cursorRow_) &&
                col >= std::min(mark_->second, cursorCol_) &&
                col <= std::max(mark_->second, cursorCol_))
                fg = markFg, bg = markBg;
            if (row == cursorRow_ && col == cursorCol_) {
                fg = cursorFg, bg = cursorBg;
                grid.placeCursor(gridRow, frameLeft + 1 + col);
            }
            grid.put(gridRow, frameLeft + 1 + col, g, fg, bg);
        }
    }
}

// Draws downwards with a running row. Every branch uses up the same number of rows, so the palette
// starts at row 13 and the key help fills rows 21 to 24 whatever the state. drawWarnings counts on
// this when it starts at row 25, so a row added here must be added there too.
void Editor::drawPanel(EditorGrid& grid) const {
    int last = width_;
    int width = last - panelCol + 1;
    int row = 1;
    auto line = [&](const std::string& label, const std::string& value, int fg) {
        grid.text(row, panelCol, label, labelFg, 0, last);
        grid.text(row, panelCol + int(label.size()), value, fg, 0, last);
        ++row;
    };
    // A name that is too long loses its beginning, not its end, so the last part of it stays
    // readable.
    std::string shownName = name_;
    if (int(shownName.size()) > width)
        shownName = "..." + shownName.substr(shownName.size() - std::size_t(width - 3));
    grid.text(row++, panelCol, shownName, 15, 0, last);
    // The file's state and the pen's share a row, a blank at least between.
    std::string mode = pen_ ? "pen down" : mark_ ? "corner marked" : "";
    // At 80 columns the panel is 37 wide. "corner marked" and its blank take 14, leaving 23, so a
    // new screen reads "new screen, not saved" (21) rather than the form ending in "yet" (25).
    int room = width - (mode.empty() ? 0 : int(mode.size()) + 1);
    std::vector<std::string> states = {"as saved"};
    // The order decides what is said: a file that does not load comes before anything else, and a
    // new screen that has been edited reads as unsaved changes.
    if (!opened_.loads)
        states = {"read-only: does not load", "read-only"};
    else if (modified())
        states = {"unsaved changes"};
    else if (!opened_.exists)
        states = {"new screen, not saved yet", "new screen, not saved", "new, not saved"};
    const std::string state = fitted(states, room);
    grid.text(row, panelCol, state, !opened_.loads ? badFg : modified() ? 14 : textFg, 0, last);
    // Set against the right edge. With no mode the text is empty and nothing is written.
    grid.text(row++, last - int(mode.size()) + 1, mode, 15, 0, last);
    if (!opened_.loads) {
        // The header of a file that does not load is not known.
        for (const char* label : {"Dump point ", "Time limit ", "Items      ", "Checksum   "})
            line(label, "unknown", offFg);
    } else {
        line("Dump point ",
             "row " + std::to_string(content_.dumpRow) + ", column " +
                 std::to_string(content_.dumpCol),
             textFg);
        line("Time limit ", std::to_string(content_.timeLimit) + " s", textFg);
        int bins = 0, liners = 0;
        for (const auto& cells : content_.cells)
            for (std::uint8_t g : cells) {
                // The comparison adds 1 or 0, so one pass over the cells counts both kinds.
                bins += g == binGlyph;
                liners += g == linerGlyph;
            }
        line("Items      ",
             std::to_string(bins + liners) + " (" + std::to_string(bins) +
                 (bins == 1 ? " bin, " : " bins, ") + std::to_string(liners) +
                 (liners == 1 ? " liner)" : " liners)"),
             textFg);
        std::int32_t sum = contentSum(content_);
        // The verdict on the file's own checksum holds only while the content equals what was
        // saved. For a new or edited screen the sum shown is the one for the present content.
        if (!opened_.exists || content_ != saved_)
            line("Checksum   ", std::to_string(sum) + ", written on save", textFg);
        else if (opened_.checksumMatches)
            line("Checksum   ", std::to_string(sum) + ", matches", goodFg);
        else
            line("Checksum   ", "wrong: signed on save", badFg);
    }
    if (opened_.loads) {
        const RouteVerdict& v = verdict();
        // The 11 columns taken off are those of the label. Only the first two lines are shown, and
        // both rows are used up even when one is enough, so what follows does not move.
        std::vector<std::string> lines = wrap(v.text, width - 11);
        grid.text(row, panelCol, "Route      ", labelFg, 0, last);
        for (std::size_t i = 0; i < 2; ++i, ++row)
            if (i < lines.size())
                grid.text(row, panelCol + 11, lines[i], v.fits ? goodFg : badFg, 0, last);
    } else {
        row += 2;
    }
    line("Cursor     ",
         "row " + std::to_string(cursorRow_) + ", column " + std::to_string(cursorCol_), textFg);
    // The glyph is drawn as a sample at offset 11, in alarm colours if it is a control glyph; its
    // number and class follow at offset 13, which leaves a blank between.
    std::uint8_t under = content_.at(cursorRow_, cursorCol_);
    grid.text(row, panelCol, "Under it   ", labelFg, 0, last);
    grid.put(row, panelCol + 11, under, isControlGlyph(under) ? alarmFg : cellFg,
             isControlGlyph(under) ? alarmBg : cellBg);
    grid.text(row, panelCol + 13, std::to_string(under) + " " + glyphClassName(under), textFg, 0,
              last);
    ++row;
    grid.text(row, panelCol, "Brush      ", labelFg, 0, last);
    grid.put(row, panelCol + 11, brush_, isControlGlyph(brush_) ? alarmFg : cellFg,
             isControlGlyph(brush_) ? alarmBg : cellBg);
    grid.text(row, panelCol + 13, std::to_string(brush_) + " " + glyphClassName(brush_), textFg, 0,
              last);
    row += 2;
    drawPalette(grid, row);
    // Seven palette rows and a blank one. A row added to the palette's table needs this number
    // raised.
    row += 8;
    static const char* const keys[] = {
        "arrows move  Space draw  x erase",
        "d pen  m mark  f fill  @ dump point",
        "t time  g any glyph  p play",
        "u undo  r redo  s save  q quit",
    };
    for (const char* k : keys) grid.text(row++, panelCol, k, textFg, 0, last);
}

// Each entry takes three columns: the key, its glyph, and a blank. A row with an empty label
// continues the group above it.
void Editor::drawPalette(EditorGrid& grid, int row) const {
    struct Line {
        const char* label;
        std::vector<char> keys;
    };
    static const std::vector<Line> lines = {
        {"Blank    ", {'0'}},
        {"Obstacle ", {'1', '2', '3', '4', '#', '(', ')'}},
        {"         ", {'[', ']', '$', '_'}},
        {"Item     ", {'B', 'L'}},
        {"Walkable ", {'<', '>', '^', '=', 'U'}},
        {"         ", {'Y', '{', '}', 'T', 'V'}},
        {"Dog      ", {'5', '6', '7', '8'}},
    };
    for (const Line& l : lines) {
        grid.text(row, panelCol, l.label, labelFg, 0, width_);
        int col = panelCol + 9;
        for (char k : l.keys) {
            // The result is used without a test for null, so each key in the table must be one
            // that brushOfKey knows.
            const Brush* b = brushOfKey(char32_t(k));
            bool chosen = b->glyph == brush_;
            grid.put(row, col, std::uint8_t(k), chosen ? 0 : keyFg, chosen ? 14 : 0);
            grid.put(row, col + 1, b->glyph, cellFg, cellBg);
            col += 3;
        }
        // The row that starts with key 5 is the dogs' row, which has space left for the spill
        // entry. After four keys col is 21 past panelCol, so the label starts at 22, its key
        // stands at 28 and its glyph at 29.
        if (l.keys.front() == '5') {
            grid.text(row, col + 1, "Spill ", labelFg, 0, width_);
            const Brush* b = brushOfKey(U'S');
            bool chosen = b->glyph == brush_;
            grid.put(row, col + 7, 'S', chosen ? 0 : keyFg, chosen ? 14 : 0);
            grid.put(row, col + 8, b->glyph, cellFg, cellBg);
        }
        ++row;
    }
}

// The table has the high hex digit down the side and the low one across the top, with a blank
// column between glyphs. Code 219 is 13 * 16 + 11, so it stands in row D, column B.
void Editor::drawPicker(EditorGrid& grid) const {
    int last = width_;
    grid.text(1, panelCol, "Any glyph: arrows, Enter, Esc", 15, 0, last);
    const char* hex = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c)
        grid.put(2, panelCol + 2 + 2 * c, std::uint8_t(hex[c]), labelFg, 0);
    for (int r = 0; r < 16; ++r) {
        grid.put(3 + r, panelCol, std::uint8_t(hex[r]), labelFg, 0);
        for (int c = 0; c < 16; ++c) {
            auto g = std::uint8_t(r * 16 + c);
            int fg = cellFg, bg = cellBg;
            std::uint8_t shown = g;
            if (isForbiddenGlyph(g)) shown = 250, fg = offFg, bg = 0;
            if (isControlGlyph(g) && !isForbiddenGlyph(g)) fg = alarmFg, bg = alarmBg;
            // Tested last so that the chosen cell shows the cursor's colours even on a forbidden
            // or control glyph. The terminal's cursor moves here from the map.
            if (g == pickerCode_) {
                fg = cursorFg, bg = cursorBg;
                grid.placeCursor(3 + r, panelCol + 2 + 2 * c);
            }
            grid.put(3 + r, panelCol + 2 + 2 * c, shown, fg, bg);
        }
    }
    auto g = std::uint8_t(pickerCode_);
    char code[16];
    std::snprintf(code, sizeof code, "%d (%02X): ", pickerCode_, pickerCode_);
    // Forbidden is tested before control, so a glyph that is both is described as forbidden and
    // gets no second line about the text cursor.
    std::string about = std::string(code) + (isForbiddenGlyph(g) ? "never in a screen file"
                                             : isControlGlyph(g) ? "control code"
                                                                 : glyphClassName(g));
    grid.text(20, panelCol, about, isForbiddenGlyph(g) || isControlGlyph(g) ? badFg : textFg, 0,
              last);
    if (isControlGlyph(g) && !isForbiddenGlyph(g))
        grid.text(21, panelCol, "moves the game's text cursor", badFg, 0, last);
}

// Built anew from the opened file and the present content. The order counts, because drawWarnings
// drops what does not fit at the end.
std::vector<std::string> Editor::warnings() const {
    std::vector<std::string> out;
    // For a file that does not load, the remaining checks are skipped, and only the failure and
    // the read-only notice are given.
    if (!opened_.loads) {
        out.push_back("Does not load: " + opened_.failure + ".");
        out.push_back("Shown read-only; the file is never written.");
        return out;
    }
    // The character in the brackets is code 17, the same mark drawMap puts on the frame beside
    // these rows; long rows use 16 in both places.
    if (!opened_.shortRows.empty())
        out.push_back("Short rows (\x11), padded on save: " + rowList(opened_.shortRows));
    if (!opened_.longRows.empty())
        out.push_back("Long rows (\x10), cut on save: " + rowList(opened_.longRows));
    if (opened_.bytesAfterMap > 0)
        out.push_back(std::to_string(opened_.bytesAfterMap) +
                      (opened_.bytesAfterMap > 1 ? " bytes" : " byte") +
                      " after row 32: dropped on save.");
    if (opened_.dumpOutside) out.push_back("The dump point lay outside the map: moved.");
    if (opened_.otherLayout)
        out.push_back("Another layout (header, line ends or NUL bytes): rewritten on save.");
    if (rewriteNeeded()) out.push_back("Saving asks before it changes these.");
    // Unlike the warnings about the file, these look at the content as edited, so they come and go
    // while drawing. The counter is raised only at a control glyph, and its old value of 0 picks
    // out the first one, going row by row.
    int controls = 0, firstRow = 0, firstCol = 0;
    for (int r = 1; r <= mapRows; ++r)
        for (int c = 0; c < mapCols; ++c)
            if (isControlGlyph(content_.at(r, c)) && controls++ == 0) firstRow = r, firstCol = c;
    if (controls > 0)
        out.push_back("Control codes (" + std::to_string(controls) + ", first at row " +
                      std::to_string(firstRow) + ", column " + std::to_string(firstCol) +
                      ") move the game's text cursor.");
    std::uint8_t dump = content_.at(content_.dumpRow, content_.dumpCol);
    if (isDog(dump)) out.push_back("The dump point stands on a dog.");
    if (isObstacle(dump)) out.push_back("The dump point stands on an obstacle.");
    return out;
}

void Editor::drawWarnings(EditorGrid& grid) const {
    // The frame's bottom edge is at shownRows() + 2, so this is the first free row under it. The
    // last row of the grid is left to the message.
    int top = shownRows() + 3;
    int bottom = height_ - 1;
    int left = 1, last = frameRight;
    // Fewer than two free rows count as no room. At height 36 the whole map is shown, top and
    // bottom are both 35, and the panel side is used; at 37 there are two rows and the warnings
    // stay under the map.
    if (bottom - top < 1) {
        // No room under the map: the warnings go under the panel's keys.
        top = 25;
        left = panelCol;
        last = width_;
    }
    int row = top;
    for (const std::string& w : warnings())
        for (const std::string& l : wrap(w, last - left + 1)) {
            // Whatever does not fit is dropped, even in the middle of a warning.
            if (row > bottom) return;
            grid.text(row++, left, l, badFg, 0, last);
        }
}

void Editor::drawMessage(EditorGrid& grid) const {
    const int row = height_;
    // When the frame's bottom edge falls on the last row, as at height 34 with the whole map
    // shown, the message moves under the panel so that it does not overwrite the frame.
    const int left = shownRows() + 2 >= height_ ? panelCol : 1;
    const int width = width_ - left + 1;
    std::vector<std::string> forms = {message_};
    forms.insert(forms.end(), briefer_.begin(), briefer_.end());
    std::string text = fitted(forms, width);
    int fg = messageProblem_ ? badFg : 14, bg = 0;
    if (mode_ == Mode::timeInput) {
        // What is typed stays whole; the words around it are shortened, the
        // message kept longest.
        const char* const prompts[] = {"Time limit in seconds (Enter, Esc): ", "Time limit (s): "};
        // For each form of the message both prompts are tried before a briefer message is, so the
        // prompt gives way first. The prompts alone come last, for when no message fits or there
        // is none.
        std::vector<std::string> lines;
        for (const std::string& said : forms)
            for (const char* prompt : prompts)
                if (!said.empty()) lines.push_back(said + "; " + prompt + typed_ + "_");
        for (const char* prompt : prompts) lines.push_back(prompt + typed_ + "_");
        text = fitted(lines, width);
        fg = 15, bg = 1;
    } else if (mode_ == Mode::question) {
        // The last text also serves as the fallback for any question other than the two tested
        // here.
        text = question_ == Question::quitUnsaved
                   ? fitted({"Unsaved changes. Save them? y saves and quits, n quits, Esc stays",
                             "Unsaved changes. Save? y/n, Esc stays"},
                            width)
               : question_ == Question::rewrite
                   ? fitted({"Saving rewrites what the warnings list. Save? y/n",
                             "Save, rewriting the warned? y/n"},
                            width)
                   : fitted({"The file changed on disk since it was read. Overwrite it? y/n",
                             "Changed on disk. Overwrite? y/n"},
                            width);
        fg = 15, bg = 1;
    }
    // The message is the whole line: nothing of another stays beside it.
    for (int col = left; col <= width_; ++col) grid.put(row, col, ' ', fg, bg);
    grid.text(row, left, text, fg, bg);
    // The time limit is typed at the end of its line.
    if (mode_ == Mode::timeInput) grid.placeCursor(row, left + int(text.size()) - 1);
}
