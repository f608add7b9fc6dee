// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/canvas_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/cp437.h"
#include "device/palette.h"
#include "device/picture.h"

namespace {

// The 80x25 text display is 640x400 in the font, centred on the 4:3 screen.
constexpr int textTop = (CanvasPicture::height - 25 * 16) / 2;

// Blinking cells change every 0.47 s, the cursor twice as often, as on a PC.
constexpr int blinkMs = 470;
constexpr int cursorBlinkMs = 235;

bool phaseOn(double nowMs, int period) {
    return std::int64_t(std::floor(nowMs / period)) % 2 == 0;
}

int msToNextPhase(double nowMs, int period) {
    double into = std::fmod(nowMs, double(period));
    return std::max(1, int(std::ceil(period - into)));
}

bool hasBlink(const TextScreen& text) {
    for (int row = 1; row <= text.rows(); ++row)
        for (int col = 1; col <= TextScreen::columns; ++col)
            if (text.cell(row, col).blink) return true;
    return false;
}

void setPixel(std::uint8_t* at, int colour) {
    const Rgb& c = palette[std::size_t(colour)];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 0xFF;
}

}  // namespace

CanvasPicture::CanvasPicture()
    : pixels_(std::size_t(width * height * 4), 0), previous_(pixels_.size(), 0) {
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = previous_[i] = 0xFF;
}

CanvasPicture::Rect CanvasPicture::draw(const Displays& d, double nowMs) {
    const TextScreen& text = d.graphicsSelected ? d.grid : d.text;
    Shown shown;
    shown.graphics = d.graphicsSelected;
    shown.version = d.graphicsSelected ? d.planar.version() : d.text.version();
    blinkShown_ = !d.graphicsSelected && hasBlink(d.text);
    shown.blinkOn = blinkShown_ && phaseOn(nowMs, blinkMs);
    caretShown_ = d.caret.visible;
    shown.caret = d.caret;
    shown.cursorOn = d.caret.visible && phaseOn(nowMs, cursorBlinkMs);
    const Caret& caret = d.caret;
    if (caret.row >= 1 && caret.row <= text.rows() && caret.col >= 1 &&
        caret.col <= TextScreen::columns)
        shown.cursorColour = text.cell(caret.row, caret.col).fg;
    if (shown == shown_) return {};
    shown_ = shown;
    return paint(shown, d);
}

CanvasPicture::Rect CanvasPicture::paint(const Shown& shown, const Displays& d) {
    Picture p = shown.graphics ? planarPicture(d.planar) : textPicture(d.text, shown.blinkOn);
    const int top = shown.graphics ? 0 : textTop;
    previous_.swap(pixels_);
    for (int y = 0; y < height; ++y) {
        int py = y - top;
        std::uint8_t* row = &pixels_[std::size_t(y * width * 4)];
        for (int x = 0; x < width; ++x)
            setPixel(row + x * 4, py >= 0 && py < p.height ? p.at(x, py) : 0);
    }
    // The line editor's cursor: an underline in the colour of its cell.
    const Caret& caret = shown.caret;
    if (shown.cursorOn && caret.row >= 1 && caret.row <= p.height / 16 && caret.col >= 1 &&
        caret.col <= TextScreen::columns) {
        for (int line = 14; line < 16; ++line) {
            int y = top + (caret.row - 1) * 16 + line;
            for (int x = (caret.col - 1) * 8; x < caret.col * 8; ++x)
                setPixel(&pixels_[std::size_t((y * width + x) * 4)], shown.cursorColour);
        }
    }
    const std::size_t rowBytes = std::size_t(width * 4);
    int first = -1, last = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* now = &pixels_[std::size_t(y) * rowBytes];
        const std::uint8_t* was = &previous_[std::size_t(y) * rowBytes];
        if (std::memcmp(now, was, rowBytes) == 0) continue;
        if (first < 0) first = y;
        last = y;
        int x = 0;
        while (std::memcmp(now + x * 4, was + x * 4, 4) == 0) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (std::memcmp(now + x * 4, was + x * 4, 4) == 0) --x;
        right = std::max(right, x);
    }
    if (first < 0) return {};
    return {left, first, right - left + 1, last - first + 1};
}

int CanvasPicture::msToNextChange(double nowMs) const {
    int ms = -1;
    auto sooner = [&ms](int candidate) { ms = ms < 0 ? candidate : std::min(ms, candidate); };
    if (caretShown_) sooner(msToNextPhase(nowMs, cursorBlinkMs));
    if (blinkShown_) sooner(msToNextPhase(nowMs, blinkMs));
    return ms;
}

std::string screenText(const TextScreen& screen) {
    std::string out;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= TextScreen::columns; ++col) {
            out += cp437ToUtf8(screen.cell(row, col).glyph);
        }
        out += '\n';
    }
    return out;
}
