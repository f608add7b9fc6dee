// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/canvas_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/font.h"
#include "device/palette.h"

namespace {

// The 80x25 text display is 640x400 in the font, centred on the 4:3 screen.
constexpr int textTop = (CanvasPicture::height - 25 * 16) / 2;

// Blinking cells change every 0.47 s, the cursor twice as often, as on a PC.
constexpr int blinkMs = 470;
constexpr int cursorBlinkMs = 235;

// Even periods are on, odd ones off: with 470, on from 0 up to 470, then off up to 940.
bool phaseOn(double nowMs, int period) {
    return std::int64_t(std::floor(nowMs / period)) % 2 == 0;
}

// Rounded up, so that a wait of this length does not end before the phase turns: at 1000 with 470,
// 60 ms have passed and 410 remain. Exactly on a turn it gives the whole period.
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
    return (graphics ? 0 : textTop) + (row - 1) * 16;
}

}  // namespace

CanvasPicture::CanvasPicture()
    : colours_(std::size_t(width * height), 0),
      before_(colours_.size(), 0),
      pixels_(std::size_t(width * height * 4), 0),
      planes_(std::size_t(4 * PlanarScreen::planeSize), 0),
      changed_(std::size_t(height), false) {
    // The fourth byte of each pixel is set once here; draw writes only the other three.
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

// Works in colour numbers first: the rows that may differ are drawn again in colours_, compared
// with before_, and only the rectangle that really differs is turned into pixels_. An empty
// rectangle means there is nothing new to show.
CanvasPicture::Rect CanvasPicture::draw(const Displays& d, double nowMs) {
    const TextScreen& text = d.graphicsSelected ? d.grid : d.text;
    Shown shown;
    shown.graphics = d.graphicsSelected;
    shown.version = d.graphicsSelected ? d.planar.version() : d.text.version();
    // Looking for blinking cells reads the whole text screen, so the answer is kept until the
    // text's version changes.
    if (d.text.version() != blinkVersion_) {
        blinkVersion_ = d.text.version();
        blinkFound_ = hasBlink(d.text);
    }
    blinkShown_ = !d.graphicsSelected && blinkFound_;
    // Stays false when nothing blinks, so the passing of time alone does not make shown differ
    // from shown_.
    shown.blinkOn = blinkShown_ && phaseOn(nowMs, blinkMs);
    caretShown_ = d.caret.visible;
    shown.caret = d.caret;
    shown.cursorOn = d.caret.visible && phaseOn(nowMs, cursorBlinkMs);
    const Caret& caret = d.caret;
    // A caret outside the screen has no cell to take a colour from; drawCursor leaves it out as
    // well.
    if (caret.row >= 1 && caret.row <= text.rows() && caret.col >= 1 &&
        caret.col <= TextScreen::columns)
        shown.cursorColour = text.cell(caret.row, caret.col).fg;
    if (drawnOnce_ && shown == shown_) return {};

    // Must come before shown_ is replaced below: it compares the new state with the one last
    // drawn.
    findChangedRows(shown, d);
    std::copy(colours_.begin(), colours_.end(), before_.begin());
    for (int y = 0; y < height; ++y) {
        if (!changed_[std::size_t(y)]) continue;
        if (shown.graphics) {
            drawPlanarRow(d.planar, y);
        } else if (y >= textTop && y < textTop + 25 * 16 && (y - textTop) % 16 == 0) {
            // A text row is drawn whole when its first pixel row comes up. Its other 15 rows match
            // no branch and need none, since rows of text are marked 16 at a time.
            drawTextRow(d.text, (y - textTop) / 16 + 1, shown.blinkOn);
        } else if (y < textTop || y >= textTop + 25 * 16) {
            std::fill_n(&colours_[std::size_t(y * width)], width, 0);
        }
    }
    // Last, because drawing the rows would cover the underline.
    drawCursor(shown);
    shown_ = shown;
    drawnOnce_ = true;
    if (shown.graphics)
        for (int k = 0; k < 4; ++k)
            std::memcpy(&planes_[std::size_t(k * PlanarScreen::planeSize)], d.planar.plane(k),
                        PlanarScreen::planeSize);

    // The rectangle of pixels that differ, handed over in red, green, blue.
    int first = -1, last = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* now = &colours_[std::size_t(y * width)];
        const std::uint8_t* was = &before_[std::size_t(y * width)];
        // A marked row can come out as it was, for instance when a cell is rewritten with the same
        // content. Skipping it also guarantees that the two searches below meet a pixel that
        // differs.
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
    for (int y = first; y <= last; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb& c = palette[colours_[std::size_t(y * width + x)]];
            std::uint8_t* at = &pixels_[std::size_t((y * width + x) * 4)];
            at[0] = c.r;
            at[1] = c.g;
            at[2] = c.b;
        }
    // Both edges belong to the rectangle, hence the + 1: columns 8 to 15 are 8 wide.
    return {left, first, right - left + 1, last - first + 1};
}

void CanvasPicture::findChangedRows(const Shown& shown, const Displays& d) {
    // The first picture and a switch between text and graphics redraw everything, so the
    // comparisons below can count on shown_ being of the same mode.
    const bool all = !drawnOnce_ || shown.graphics != shown_.graphics;
    std::fill(changed_.begin(), changed_.end(), all);
    auto markTextRow = [&](bool graphics, int row) {
        int top = firstPixelRow(graphics, row);
        // A caret may lie outside the picture; such a row is left out rather than marked beyond
        // the end of changed_.
        if (row < 1 || top < 0 || top + 16 > height) return;
        std::fill_n(changed_.begin() + top, 16, true);
    };
    if (!all && shown.graphics) {
        // The planes are compared with the copy draw kept of the last graphics picture, and a row
        // is settled by the first plane that differs.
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
        // A row is due when it changed after the version last drawn, or when the blink phase
        // turned and it holds a blinking cell.
        for (int row = 1; row <= text.rows(); ++row)
            if (text.rowVersion(row) > shown_.version ||
                (shown.blinkOn != shown_.blinkOn && rowBlinks(text, row)))
                markTextRow(false, row);
    }
    // The caret's old and new places are drawn again, beneath it and with it.
    if (!(shown.caret == shown_.caret && shown.cursorOn == shown_.cursorOn &&
          shown.cursorColour == shown_.cursorColour)) {
        markTextRow(shown_.graphics, shown_.caret.row);
        markTextRow(shown.graphics, shown.caret.row);
    }
}

// In the off phase a blinking cell is filled with its background colour alone. The highest bit of
// a glyph's byte is its leftmost pixel.
void CanvasPicture::drawTextRow(const TextScreen& text, int row, bool blinkOn) {
    const int top = firstPixelRow(false, row);
    for (int col = 1; col <= TextScreen::columns; ++col) {
        const Cell& cell = text.cell(row, col);
        const std::uint8_t* glyph = fontGlyph(cell.glyph);
        const bool shown = blinkOn || !cell.blink;
        for (int line = 0; line < 16; ++line) {
            std::uint8_t* at = &colours_[std::size_t((top + line) * width + (col - 1) * 8)];
            for (int bit = 0; bit < 8; ++bit)
                at[bit] = shown && (glyph[line] & (0x80 >> bit)) ? cell.fg : cell.bg;
        }
    }
}

// Each plane gives one bit of the colour number, plane 0 the lowest: a pixel set in planes 0 and 2
// only has colour 1 + 4 = 5.
void CanvasPicture::drawPlanarRow(const PlanarScreen& screen, int y) {
    std::uint8_t* row = &colours_[std::size_t(y * width)];
    for (int byte = 0; byte < PlanarScreen::bytesPerRow; ++byte) {
        const int at = y * PlanarScreen::bytesPerRow + byte;
        const int p0 = screen.plane(0)[at], p1 = screen.plane(1)[at];
        const int p2 = screen.plane(2)[at], p3 = screen.plane(3)[at];
        for (int bit = 0; bit < 8; ++bit) {
            const int mask = 0x80 >> bit;
            row[byte * 8 + bit] = std::uint8_t((p0 & mask ? 1 : 0) | (p1 & mask ? 2 : 0) |
                                               (p2 & mask ? 4 : 0) | (p3 & mask ? 8 : 0));
        }
    }
}

// The line editor's cursor: an underline in the colour of its cell.
void CanvasPicture::drawCursor(const Shown& shown) {
    const Caret& caret = shown.caret;
    // Graphics rows start at the top of the picture, text rows below the margin, so the caret has
    // 30 rows of 16 pixels in one and 25 in the other.
    const int rows = shown.graphics ? 30 : 25;
    if (!shown.cursorOn || caret.row < 1 || caret.row > rows || caret.col < 1 ||
        caret.col > TextScreen::columns)
        return;
    const int top = firstPixelRow(shown.graphics, caret.row);
    // The underline takes the bottom two of the cell's 16 pixel rows.
    for (int line = 14; line < 16; ++line)
        std::fill_n(&colours_[std::size_t((top + line) * width + (caret.col - 1) * 8)], 8,
                    std::uint8_t(shown.cursorColour));
}

// Relies on what the last draw noted about caret and blinking, and gives the nearer of their
// turns: at 1000 the cursor turns in 175 ms and the cells in 410, so 175. With neither on show it
// is -1.
int CanvasPicture::msToNextChange(double nowMs) const {
    int ms = -1;
    auto sooner = [&ms](int candidate) { ms = ms < 0 ? candidate : std::min(ms, candidate); };
    if (caretShown_) sooner(msToNextPhase(nowMs, cursorBlinkMs));
    if (blinkShown_) sooner(msToNextPhase(nowMs, blinkMs));
    return ms;
}
