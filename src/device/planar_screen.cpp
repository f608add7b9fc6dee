// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/planar_screen.h"

#include <algorithm>
#include <utility>

#include "device/error.h"
#include "device/font.h"

namespace {

constexpr int glyphHeight = 16;

bool onScreen(int x, int y) {
    return x >= 0 && x < PlanarScreen::width && y >= 0 && y < PlanarScreen::height;
}

// Pixel (10, 2) is in byte 2 * 80 + 1 = 161, under the bitAt mask 0x20. There is no range check
// here, so callers must pass a pixel on the screen.
std::size_t byteAt(int x, int y) {
    return std::size_t(y) * PlanarScreen::bytesPerRow + std::size_t(x / 8);
}

std::uint8_t bitAt(int x) {
    return std::uint8_t(0x80 >> (x & 7));
}

int readLe16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

}  // namespace

void PlanarScreen::clear() {
    // fillBytes skips a plane that is already zero, so clearing a black screen leaves the version
    // as it was.
    for (auto& plane : planes_) fillBytes(plane.data(), plane.data() + planeSize, 0);
}

int PlanarScreen::pixel(int x, int y) const {
    if (!onScreen(x, y)) throw GameError{error::illegalFunctionCall};
    int colour = 0;
    for (int k = 0; k < 4; ++k)
        if (planes_[std::size_t(k)][byteAt(x, y)] & bitAt(x)) colour |= 1 << k;
    return colour;
}

void PlanarScreen::setPixel(int x, int y, int colour) {
    if (!onScreen(x, y)) throw GameError{error::illegalFunctionCall};
    for (int k = 0; k < 4; ++k) {
        std::uint8_t& byte = planes_[std::size_t(k)][byteAt(x, y)];
        // Planes whose colour bit is 0 are cleared as well, or the old colour would show through
        // the new one.
        setByte(byte, colour >> k & 1 ? byte | bitAt(x) : byte & ~bitAt(x));
    }
}

void PlanarScreen::box(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // One pattern position per pixel of every side, corners included; a pixel
    // beyond the screen is not drawn but still uses up its position.
    int step = 0;
    auto plot = [&](int x, int y) {
        // Style 0xF0F0 draws four pixels and skips four; after 16 positions the pattern starts
        // again.
        bool on = style & (0x8000 >> (step % 16));
        ++step;
        if (on && onScreen(x, y)) setPixel(x, y, colour);
    };
    // Corners are visited more than once. A 0 bit leaves the pixel alone, so a corner is drawn if
    // any of its visits meets a 1 bit.
    for (int x = x1; x <= x2; ++x) plot(x, y2);
    for (int x = x1; x <= x2; ++x) plot(x, y1);
    for (int y = y1; y <= y2; ++y) plot(x2, y);
    for (int y = y1; y <= y2; ++y) plot(x1, y);
}

std::vector<std::uint8_t> PlanarScreen::get(int x1, int y1, int x2, int y2) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!onScreen(x1, y1) || !onScreen(x2, y2)) throw GameError{error::illegalFunctionCall};
    int w = x2 - x1 + 1;
    int h = y2 - y1 + 1;
    int rowBytes = (w + 7) / 8;
    // Rows are padded to whole bytes: a 10 x 3 rectangle has 2 bytes per row and plane, so 4 + 4 *
    // 2 * 3 = 28 bytes. The zeros matter, as the loop below only sets bits.
    std::vector<std::uint8_t> record(4 + std::size_t(4 * rowBytes * h), 0);
    record[0] = std::uint8_t(w & 0xFF);
    record[1] = std::uint8_t(w >> 8);
    record[2] = std::uint8_t(h & 0xFF);
    record[3] = std::uint8_t(h >> 8);
    std::size_t out = 4;
    // The four planes of one pixel row follow each other before the next row begins; put reads in
    // the same order.
    for (int y = y1; y <= y2; ++y)
        for (int k = 0; k < 4; ++k) {
            const auto& plane = planes_[std::size_t(k)];
            for (int i = 0; i < w; ++i)
                if (plane[byteAt(x1 + i, y)] & bitAt(x1 + i))
                    record[out + std::size_t(i / 8)] |= bitAt(i);
            out += std::size_t(rowBytes);
        }
    return record;
}

void PlanarScreen::put(int x, int y, const std::uint8_t* record, std::size_t available) {
    // The size fields can be read only if the four header bytes are there.
    if (available < 4) throw GameError{error::illegalFunctionCall};
    int w = readLe16(record);
    int h = readLe16(record + 2);
    if (w == 0 || h == 0) throw GameError{error::illegalFunctionCall};
    // All checks come before the first write, so a refused record leaves the screen untouched.
    // This one also bounds w and h by the screen, which keeps the size computed below small.
    if (x < 0 || y < 0 || x + w > width || y + h > height)
        throw GameError{error::illegalFunctionCall};
    int rowBytes = (w + 7) / 8;
    if (4 + std::size_t(4 * rowBytes * h) > available) throw GameError{error::illegalFunctionCall};
    const std::uint8_t* in = record + 4;
    for (int row = 0; row < h; ++row)
        for (int k = 0; k < 4; ++k) {
            auto& plane = planes_[std::size_t(k)];
            for (int i = 0; i < w; ++i) {
                std::uint8_t& byte = plane[byteAt(x + i, y + row)];
                setByte(byte, in[i / 8] & bitAt(i) ? byte | bitAt(x + i) : byte & ~bitAt(x + i));
            }
            in += rowBytes;
        }
}

void PlanarScreen::loadRaw(std::string_view bytes, int offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Computed in 64 bits so that a large offset plus i cannot overflow an int.
        long long at = offset + static_cast<long long>(i);
        if (at >= planeSize) break;
        // Bytes that fall before the screen are skipped, and the rest still land at their places.
        if (at < 0) continue;
        // All planes get the same bits, so the pixels become colour 0 or 15.
        for (auto& plane : planes_) setByte(plane[std::size_t(at)], std::uint8_t(bytes[i]));
    }
}

void PlanarScreen::cellWritten(int row, int col, const Cell& cell) {
    const std::uint8_t* glyph = fontGlyph(cell.glyph);
    int top = (row - 1) * glyphHeight;
    for (int line = 0; line < glyphHeight; ++line) {
        // A text column is eight pixels wide and starts on a byte boundary, so one byte per plane
        // replaces a whole glyph line. The cell's background and blink are not used.
        std::size_t at = byteAt((col - 1) * 8, top + line);
        for (int k = 0; k < 4; ++k)
            setByte(planes_[std::size_t(k)][at], cell.fg >> k & 1 ? glyph[line] : 0);
    }
}

void PlanarScreen::scrolledUp(int top, int bottom) {
    std::size_t textRowBytes = std::size_t(bytesPerRow * glyphHeight);
    for (auto& plane : planes_) {
        // Text rows count from 1, so this is the start of row top + 1. For rows 1 to 25, bytes
        // 1280 to 31999 move up by 1280.
        std::uint8_t* from = plane.data() + std::size_t(top) * textRowBytes;
        std::uint8_t* to = plane.data() + std::size_t(bottom) * textRowBytes;
        if (!std::equal(from, to, from - textRowBytes)) {
            // The ranges overlap; a forward copy is right because the destination starts before
            // the source.
            std::copy(from, to, from - textRowBytes);
            ++version_;
        }
        fillBytes(to - textRowBytes, to, 0);
    }
}

void PlanarScreen::rowsCleared(int top, int bottom) {
    std::size_t textRowBytes = std::size_t(bytesPerRow * glyphHeight);
    for (auto& plane : planes_)
        fillBytes(plane.data() + std::size_t(top - 1) * textRowBytes,
                  plane.data() + std::size_t(bottom) * textRowBytes, 0);
}

void PlanarScreen::setByte(std::uint8_t& byte, int value) {
    auto written = std::uint8_t(value);
    if (byte == written) return;
    byte = written;
    ++version_;
}

// One fill raises the version by one however many bytes change, and by nothing when they all hold
// the value already.
void PlanarScreen::fillBytes(std::uint8_t* from, std::uint8_t* to, std::uint8_t value) {
    if (std::all_of(from, to, [value](std::uint8_t b) { return b == value; })) return;
    std::fill(from, to, value);
    ++version_;
}
