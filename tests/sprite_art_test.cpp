// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "state/state.h"
#include "support.h"

namespace {

// Runs garvolk-sprites and garvolk-title as separate processes and checks the bytes they write,
// the messages they print and whether they succeed. A test writes its source into a working
// directory, passes relative names to runTool and reads the result back through the decoders
// below, pixel by pixel. The last test of each compiler reads the game's own output from play in
// the build directory instead, so that has to be built before these tests run.
constexpr std::size_t sheetSize = spriteSlotSize * spriteSlots;  // 22,568

struct ToolRun {
    int status;
    std::string output;
};

ToolRun runTool(const std::string& tool, const std::string& source, const std::string& out) {
    // Standard error joins the pipe, so a refusal can be searched for in run.output. The shell
    // splits the command at spaces, so the names passed must be plain words.
    const std::string command =
        std::string(GARVOLK_BINARY_DIR) + "/" + tool + " " + source + " " + out + " 2>&1";
    ToolRun run{0, ""};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    run.status = pclose(pipe);
    return run;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view colourKey = ".bgcrmnldBGCRMyW";

// The colour of one pixel of a planar image record.
int recordPixel(const std::string& sheet, std::size_t recordAt, int x, int y) {
    // A record is a 4-byte head, then for each row four planes of two bytes, plane p giving bit p
    // of the colour. Pixel (9, 1) in plane 2 lies at 4 + (1 * 4 + 2) * 2 + 1 = 17 under mask 0x40.
    const int rowBytes = 2;
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::size_t at = recordAt + 4 + std::size_t((y * 4 + plane) * rowBytes + x / 8);
        if (std::uint8_t(sheet[at]) & (0x80 >> (x % 8))) colour |= 1 << plane;
    }
    return colour;
}

// Neighbouring pixels, rows and slots differ, so a shift by one in any of them shows. Slot 4 at
// (9, 7) gives (4 + 9 + 21) % 16 = 2.
int artColour(int slot, int x, int y) {
    return (slot + x + 3 * y) % 16;
}

// 31 slots whose pixels run through every colour; rows can be spoiled by slot.
std::string artSource(int spoilSlot = 0, int spoilRow = 0, const std::string& spoiled = "") {
    std::string text = "; test art\n\n";
    for (int slot = 1; slot <= 31; ++slot) {
        text += "slot " + std::to_string(slot) + " picture\n";
        for (int y = 0; y < 18; ++y) {
            std::string row;
            for (int x = 0; x < 10; ++x) row += colourKey[std::size_t(artColour(slot, x, y))];
            // Slots start at 1, so the default spoilSlot of 0 matches none and the art stays
            // whole.
            text += (slot == spoilSlot && y == spoilRow ? spoiled : row) + "\n";
        }
        text += "\n";
    }
    return text;
}

// The line of row y of a slot in artSource: two lines of head, 20 a slot.
int artLine(int slot, int y) {
    return 2 + (slot - 1) * 20 + 2 + y;
}

TEST(SpriteCompiler, ArtRoundTripsThroughTheSheet) {
    WorkingDirectory dir;
    dir.write("art.txt", artSource());
    const ToolRun run = runTool("garvolk-sprites", "art.txt", "sprite.grf");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string sheet = dir.read("sprite.grf");
    ASSERT_EQ(sheet.size(), sheetSize);
    for (int slot = 1; slot <= 31; ++slot) {
        SCOPED_TRACE(slot);
        const std::size_t at = std::size_t(slot - 1) * spriteSlotSize;
        // Width 10 and height 18 as little-endian words. The length 4 is given because a plain C
        // string would end at the first zero byte.
        EXPECT_EQ(sheet.substr(at, 4), std::string("\x0a\x00\x12\x00", 4));
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(recordPixel(sheet, at, x, y), artColour(slot, x, y)) << x << "," << y;
        // Ten pixels fill one byte and the top two bits of the next, so the low six bits of that
        // second byte must stay 0.
        for (int y = 0; y < 18; ++y)
            for (int plane = 0; plane < 4; ++plane)
                EXPECT_EQ(std::uint8_t(sheet[at + 4 + std::size_t((y * 4 + plane) * 2 + 1)]) & 0x3F,
                          0)
                    << "bits past the width";
        // The record ends after 4 + 18 * 8 = 148 bytes and zeros fill the rest of the slot. The
        // next byte that is not 0 is then the width of the following slot, or there is none after
        // the last.
        EXPECT_EQ(sheet.find_first_not_of('\0', at + 148),
                  at + spriteSlotSize == sheetSize ? std::string::npos : at + spriteSlotSize);
    }
}

TEST(SpriteCompiler, RefusesBadArtWithItsLine) {
    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* says;
    };
    // Without slot 31 the source ends at the blank line after slot 30, and the error is expected
    // there: artLine(30, 17) + 1 = 602.
    const std::vector<Case> cases = {
        {"row too short", artSource(4, 7, "........."), artLine(4, 7), "characters"},
        {"row too long", artSource(31, 17, "..........."), artLine(31, 17), "characters"},
        {"unknown colour", artSource(9, 0, "....x....."), artLine(9, 0), "'x'"},
        {"slot missing", artSource().substr(0, artSource().find("slot 31")), artLine(30, 17) + 1,
         "31"},
        {"slot out of order",
         [] {
             std::string art = artSource();
             return art.replace(art.find("slot 2 "), 6, "slot 3");
         }(),
         artLine(2, 0) - 1, "where slot 2 belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingDirectory dir;
        dir.write("art.txt", c.source);
        const ToolRun run = runTool("garvolk-sprites", "art.txt", "sprite.grf");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find("art.txt:" + std::to_string(c.line) + ":"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "sprite.grf"));
    }
}

TEST(SpriteCompiler, TheGamesArtGivesThirtyOneDistinctFullCells) {
    const std::string sheet =
        readAll(std::filesystem::path(GARVOLK_BINARY_DIR) / "play/sprite.grf");
    ASSERT_EQ(sheet.size(), sheetSize);
    for (int a = 0; a < 31; ++a) {
        const std::string record = sheet.substr(std::size_t(a) * spriteSlotSize, 148);
        EXPECT_EQ(record.substr(0, 4), std::string("\x0a\x00\x12\x00", 4)) << "slot " << a + 1;
        for (int b = 0; b < a; ++b)
            EXPECT_NE(record, sheet.substr(std::size_t(b) * spriteSlotSize, 148))
                << "slots " << b + 1 << " and " << a + 1;
    }
}

// Bytes of a raw picture as the screen gets them: data byte i at offset 265 + i.
bool screenBit(const std::string& picture, int x, int y) {
    // Offset 265 is 3 * 80 + 200 / 8, so the data starts at pixel 200 of row 3. Pixels before it
    // or past the end of the data read as unset, which lets a caller scan the whole screen.
    const int offset = y * 80 + x / 8 - 265;
    return offset >= 0 && std::size_t(offset) + 7 < picture.size() &&
           (std::uint8_t(picture[7 + std::size_t(offset)]) & (0x80 >> (x % 8)));
}

int count(const std::string& picture) {
    return std::uint8_t(picture[5]) | std::uint8_t(picture[6]) << 8;
}

TEST(TitleCompiler, PlacesThePictureFromRow3Pixel200) {
    WorkingDirectory dir;
    // Two rows of 16 pixels at (200, 3): a set pixel at each end of the first.
    dir.write("title.txt", "; test\nat 200 3\n#..............#\n.#..............\n");
    const ToolRun run = runTool("garvolk-title", "title.txt", "garvolk");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string picture = dir.read("garvolk");
    ASSERT_GE(picture.size(), 7u);
    // The data runs to the end of row 4, the last of the picture: 55 bytes of row 3 and 80 of row
    // 4 make 135.
    EXPECT_EQ(count(picture), 5 * 80 - 265);
    EXPECT_EQ(picture.size(), 7u + std::size_t(count(picture)));
    EXPECT_EQ(std::uint8_t(picture[7]), 0x80);  // the first byte covers pixels 200..207 of row 3
    EXPECT_TRUE(screenBit(picture, 215, 3));
    EXPECT_TRUE(screenBit(picture, 201, 4));
    EXPECT_FALSE(screenBit(picture, 200, 4));
}

TEST(TitleCompiler, RefusesBadArtWithItsLine) {
    struct Case {
        const char* what;
        std::string source;
        std::string where;
    };
    // Pixel 0 of row 3 is offset 240, before the load at 265, so the "at" line itself is refused.
    // Nine pixels from 632 would reach 641 on a screen 640 wide, and there the row is at fault.
    const std::vector<Case> cases = {
        {"above the load", "at 0 3\n#.\n", ":1:"},
        {"ragged row", "at 0 8\n##\n#.#\n", ":3:"},
        {"unknown pixel", "; art\nat 0 8\n#x\n", ":3:"},
        {"past the right edge", "at 632 8\n#........\n", ":2:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingDirectory dir;
        dir.write("title.txt", c.source);
        const ToolRun run = runTool("garvolk-title", "title.txt", "garvolk");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find("title.txt" + c.where), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "garvolk"));
    }
}

TEST(TitleCompiler, TheGamesTitleEndsAboveTheCreditLine) {
    const std::string picture = readAll(std::filesystem::path(GARVOLK_BINARY_DIR) / "play/garvolk");
    ASSERT_GE(picture.size(), 7u);
    EXPECT_EQ(picture.size(), 7u + std::size_t(count(picture)));
    EXPECT_LE(265 + count(picture), 330 * 80);
    int lit = 0;
    for (int y = 3; y < 330; ++y)
        for (int x = 0; x < 640; ++x) lit += screenBit(picture, x, y);
    EXPECT_GT(lit, 10000);
}

}  // namespace
