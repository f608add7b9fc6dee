// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/screen_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/picture.h"

namespace {

// The 80x25 text display is 640x400 in the font, centred on the 4:3 screen.
constexpr int textTop = (ScreenPicture::height - 25 * 16) / 2;

// Blinking cells change every 0.47 s, the cursor twice as often, as on a PC.
constexpr int blinkMs = 470;
constexpr int cursorBlinkMs = 235;

// Periods are counted from clock time 0 and the even ones are on: with a period of 470, 500 ms
// falls in period 1, which is off.
bool phaseOn(double nowMs, int period) {
    return std::int64_t(std::floor(nowMs / period)) % 2 == 0;
}

// Rounded up, so that a wait of this length doesn't end just before the change: at 500 ms with a
// period of 470, 30 ms have passed and 440 remain.
int msToNextPhase(double nowMs, int period) {
    double into = std::fmod(nowMs, double(period));
    return std::max(1, int(std::ceil(period - into)));
}

bool rowBlinks(const TextScreen& text, int row) {
    for (int col = 1; col <= TextScreen::columns; ++col)
        if (text.cell(row, col).blink) return true;
    return false;
}

bool hasBlink(const TextScreen& text) {
    for (int row = 1; row <= text.rows(); ++row)
        if (rowBlinks(text, row)) return true;
    return false;
}

// The pixel rows of a text row of the display on screen.
int firstPixelRow(bool graphics, int row) {
    // textTop is (480 - 400) / 2 = 40, so row 2 begins at pixel row 56 on the text display and at
    // 16 on the graphics display.
    return (graphics ? 0 : textTop) + (row - 1) * 16;
}

}  // namespace

// The buffers get their full size here and are not resized later, so the pointer colours() gives
// stays good from one composing to the next.
ScreenPicture::ScreenPicture()
    : colours_(std::size_t(width * height), 0),
      before_(colours_.size(), 0),
      planes_(std::size_t(4 * PlanarScreen::planeSize), 0),
      changed_(std::size_t(height), false) {}

ScreenPicture::Rect ScreenPicture::compose(const Displays& d, double nowMs) {
    const TextScreen& text = d.console();
    Shown shown;
    shown.graphics = d.graphicsSelected;
    shown.version = d.graphicsSelected ? d.planar.version() : d.text.version();
    // The cells are searched for a blink only when the text display's version has moved, not at
    // each composing.
    if (d.text.version() != blinkVersion_) {
        blinkVersion_ = d.text.version();
        blinkFound_ = hasBlink(d.text);
    }
    // This flag and caretShown_ are set before the early return below, so msToNextChange answers
    // for the current displays even when nothing is drawn.
    blinkShown_ = !d.graphicsSelected && blinkFound_;
    shown.blinkOn = blinkShown_ && phaseOn(nowMs, blinkMs);
    caretShown_ = d.caret.visible;
    shown.caret = d.caret;
    shown.cursorOn = d.caret.visible && phaseOn(nowMs, cursorBlinkMs);
    const Caret& caret = d.caret;
    // A caret outside the grid has no cell to read; its colour stays 0 and drawCursor leaves it
    // out.
    if (caret.row >= 1 && caret.row <= text.rows() && caret.col >= 1 &&
        caret.col <= TextScreen::columns)
        shown.cursorColour = text.cell(caret.row, caret.col).fg;
    if (composedOnce_ && shown == shown_) return {};

    findChangedRows(shown, d);
    // The old picture must be saved before a row is drawn over, as changedRect compares the two.
    std::copy(colours_.begin(), colours_.end(), before_.begin());
    for (int y = 0; y < height; ++y) {
        if (!changed_[std::size_t(y)]) continue;
        // A text row is drawn whole at its first pixel row, y = 56 for row 2, and its other
        // fifteen are passed over. This needs text rows to be marked sixteen at a time, as
        // markTextRow does. Above and below the text the picture is colour 0.
        std::uint8_t* row = &colours_[std::size_t(y * width)];
        if (shown.graphics)
            planarRow(d.planar, y, row);
        else if (y >= textTop && y < textTop + 25 * 16 && (y - textTop) % 16 == 0)
            textRow(d.text, (y - textTop) / 16 + 1, shown.blinkOn, row);
        else if (y < textTop || y >= textTop + 25 * 16)
            std::fill_n(row, width, 0);
    }
    // The cursor comes last, since composing its row would wipe it out.
    drawCursor(shown);
    // Replaced only now: findChangedRows needs what the previous composing showed. The planes are
    // kept below for the same comparison next time; while the text display is shown they may go
    // stale, as switching back marks all rows.
    shown_ = shown;
    composedOnce_ = true;
    if (shown.graphics)
        for (int k = 0; k < 4; ++k)
            std::memcpy(&planes_[std::size_t(k * PlanarScreen::planeSize)], d.planar.plane(k),
                        PlanarScreen::planeSize);
    return changedRect();
}

void ScreenPicture::findChangedRows(const Shown& shown, const Displays& d) {
    const bool all = !composedOnce_ || shown.graphics != shown_.graphics;
    std::fill(changed_.begin(), changed_.end(), all);
    auto markTextRow = [&](bool graphics, int row) {
        int top = firstPixelRow(graphics, row);
        // A caret row off the picture marks nothing: row 31 of the graphics display would begin at
        // 480.
        if (row < 1 || top < 0 || top + 16 > height) return;
        std::fill_n(changed_.begin() + top, 16, true);
    };
    if (!all && shown.graphics) {
        // The planar screen has one version for the whole of it, so the rows are found by
        // comparing their 80 bytes in each plane with the copy, stopping at the first plane that
        // differs.
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < 4 && !changed_[std::size_t(y)]; ++k)
                if (std::memcmp(d.planar.plane(k) + y * PlanarScreen::bytesPerRow,
                                &planes_[std::size_t(k * PlanarScreen::planeSize +
                                                     y * PlanarScreen::bytesPerRow)],
                                PlanarScreen::bytesPerRow) != 0)
                    changed_[std::size_t(y)] = true;
    }
    if (!all && !shown.graphics) {
        const TextScreen& text = d.text;
        // Both composings showed the text display here, so shown_.version is a text version and
        // can be compared with a row's. A change of blink phase marks only the rows that hold a
        // blinking cell.
        for (int row = 1; row <= text.rows(); ++row)
            if (text.rowVersion(row) > shown_.version ||
                (shown.blinkOn != shown_.blinkOn && rowBlinks(text, row)))
                markTextRow(false, row);
    }
    // The caret's old and new places are composed again, beneath it and with
    // it.
    if (!(shown.caret == shown_.caret && shown.cursorOn == shown_.cursorOn &&
          shown.cursorColour == shown_.cursorColour)) {
        markTextRow(shown_.graphics, shown_.caret.row);
        markTextRow(shown.graphics, shown.caret.row);
    }
}

// The line editor's cursor: an underline on the cell's two lowest pixel rows,
// in the colour of its cell.
void ScreenPicture::drawCursor(const Shown& shown) {
    const Caret& caret = shown.caret;
    // 480 / 16 = 30 rows fill the graphics display.
    const int rows = shown.graphics ? 30 : 25;
    if (!shown.cursorOn || caret.row < 1 || caret.row > rows || caret.col < 1 ||
        caret.col > TextScreen::columns)
        return;
    const int top = firstPixelRow(shown.graphics, caret.row);
    // For row 1 of the text display these are pixel rows 54 and 55.
    for (int line = 14; line < 16; ++line)
        std::fill_n(&colours_[std::size_t((top + line) * width + (caret.col - 1) * 8)], 8,
                    std::uint8_t(shown.cursorColour));
}

// The smallest rectangle holding every pixel that differs from the picture
// composed before; empty when none does.
ScreenPicture::Rect ScreenPicture::changedRect() const {
    int first = -1, last = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* now = &colours_[std::size_t(y * width)];
        const std::uint8_t* was = &before_[std::size_t(y * width)];
        // Rows not marked were not drawn and cannot differ. Past this test the row has a differing
        // pixel, which is what stops both scans below inside it.
        if (!changed_[std::size_t(y)] || std::memcmp(now, was, width) == 0) continue;
        if (first < 0) first = y;
        last = y;
        int x = 0;
        while (now[x] == was[x]) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (now[x] == was[x]) --x;
        right = std::max(right, x);
    }
    if (first < 0) return {};
    // A cursor appearing at row 1, column 1 of the text display gives {0, 54, 8, 2}, if its colour
    // differs from what was there.
    return {left, first, right - left + 1, last - first + 1};
}

// Relies on the flags of the latest compose. With both blinks shown at 100 ms, the cursor changes
// in 135 ms and the cells in 370, so the answer is 135.
int ScreenPicture::msToNextChange(double nowMs) const {
    int ms = -1;
    auto sooner = [&ms](int candidate) { ms = ms < 0 ? candidate : std::min(ms, candidate); };
    if (caretShown_) sooner(msToNextPhase(nowMs, cursorBlinkMs));
    if (blinkShown_) sooner(msToNextPhase(nowMs, blinkMs));
    return ms;
}
