// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/brushes.h"

#include "screens/glyph_classes.h"

namespace {

// Names map glyphs for the editor, by exact byte first and then by the group groupOf() puts them
// in, and finds the brush that a typed key picks.
constexpr std::uint8_t spillGlyph = 224;
constexpr std::uint8_t emptiedBin = 61;
constexpr std::uint8_t emptiedLiner = 129;

enum class BrushGroup { blank, obstacle, item, walkable, dog, spill };

// The first match decides, so a glyph that passes several tests takes the earliest group; whatever
// passes none is walkable.
BrushGroup groupOf(std::uint8_t glyph) {
    if (glyph == ' ') return BrushGroup::blank;
    if (isDog(glyph)) return BrushGroup::dog;
    if (isObstacle(glyph)) return BrushGroup::obstacle;
    if (isItem(glyph)) return BrushGroup::item;
    if (glyph == spillGlyph) return BrushGroup::spill;
    return BrushGroup::walkable;
}

}  // namespace

std::string glyphClassName(std::uint8_t glyph) {
    switch (glyph) {
        case 219:
            return "wall";
        case binGlyph:
            return "bin";
        case linerGlyph:
            return "liner";
        case emptiedBin:
            return "emptied bin";
        case emptiedLiner:
            return "emptied liner";
        default:
            break;
    }
    switch (groupOf(glyph)) {
        case BrushGroup::blank:
            return "blank";
        case BrushGroup::dog:
            return "dog";
        case BrushGroup::obstacle:
            return "obstacle";
        case BrushGroup::spill:
            return "spill";
        default:
            return "walkable";
    }
}

const Brush* brushOfKey(char32_t key) {
    for (const Brush& b : brushes)
        if (char32_t(b.key) == key) return &b;
    return nullptr;
}
