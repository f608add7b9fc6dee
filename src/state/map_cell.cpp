// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/map_cell.h"

#include "device/error.h"
#include "state/state.h"

namespace {

// Bounds check shared by the three accessors below. Index 0 exists in the array but is refused, so
// rows 1 to 32 reach a string.
std::string& row(int mapRow) {
    if (mapRow < 1 || mapRow >= int(state.map.size())) throw GameError{error::illegalFunctionCall};
    return state.map[mapRow];
}

}  // namespace

std::uint8_t mapGlyph(int mapRow, int col) {
    const std::string& r = row(mapRow);
    if (col < 0 || col >= int(r.size())) throw GameError{error::illegalFunctionCall};
    return std::uint8_t(r[col]);
}

// A bad row still throws, through row(); a column past the end gives an empty string.
std::string mapCell(int mapRow, int col) {
    const std::string& r = row(mapRow);
    if (col < 0 || col >= int(r.size())) return {};
    return r.substr(col, 1);
}

void setMapGlyph(int mapRow, int col, std::uint8_t glyph) {
    std::string& r = row(mapRow);
    if (col < 0 || col >= int(r.size())) throw GameError{error::illegalFunctionCall};
    r[col] = char(glyph);
}
