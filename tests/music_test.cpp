// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/music.h"

#include <gtest/gtest.h>

#include <cctype>
#include <numeric>
#include <ostream>
#include <string>

#include "device/error.h"

namespace {

// Checks how parseMusic turns a music string into steps, each with a pitch in Hz, a length in
// seconds and the part of that length which sounds. Tempo, octave and note length live in a
// MusicSettings that the caller passes in and the parser updates, so a test starts from a new one
// unless it checks what carries over. The tests cover a whole tune, single notes, settings kept
// between strings, and strings that are refused with a GameError.
TEST(MusicString, CompletionTuneStepByStep) {
    MusicSettings settings;
    // The two literals join without a blank, so the parser meets "E-P24" and must end the note at
    // the P.
    const auto steps = parseMusic(
        "T180 o2 P2 P8 L8 GGG L2 E-"
        "P24 P8 L8 FFF L2 D",
        settings);
    struct Expected {
        int hz;
        double seconds;
    };
    // At T180 a quarter note lasts 60/180 = 1/3 s, which makes an eighth 1/6 s and a half 2/3 s.
    // P24 is a sixth of a quarter, 1/18 s.
    const double eighth = 1.0 / 6, half = 2.0 / 3;
    const Expected expected[] = {{0, half},     {0, eighth},   {392, eighth}, {392, eighth},
                                 {392, eighth}, {311, half},   {0, 1.0 / 18}, {0, eighth},
                                 {349, eighth}, {349, eighth}, {349, eighth}, {294, half}};
    // The loop indexes both lists by the length of steps, so unequal sizes must end the test here.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].hz, expected[i].hz);
        EXPECT_NEAR(steps[i].seconds, expected[i].seconds, 1e-9);
        // A note sounds for 7/8 of its length and is silent for the rest, so a half note of 2/3 s
        // sounds for 7/12 s. A pause has pitch 0 and sounds for no time.
        EXPECT_NEAR(steps[i].sounding, expected[i].hz ? expected[i].seconds * 7 / 8 : 0, 1e-9);
    }
    const double total =
        std::accumulate(steps.begin(), steps.end(), 0.0,
                        [](double t, const MusicStep& s) { return t + s.seconds; });
    EXPECT_NEAR(total, 61.0 / 18, 1e-9);  // about 3.4 s
}

struct NoteCase {
    const char* music;
    int hz;
    double seconds;
};

// A failure shows the case as it reads in the table.
void PrintTo(const NoteCase& c, std::ostream* out) {
    *out << '"' << c.music << "\" " << c.hz << " Hz " << c.seconds << " s";
}

// Each case is named by its music string, spelt in the letters a test name
// may hold: "O2 C#" is O2_Csharp.
std::string caseName(const testing::TestParamInfo<NoteCase>& info) {
    // GoogleTest needs names that are unique within the suite, so signs are spelt out instead of
    // dropped: otherwise "O2 C#" and "O2 C" would both become O2_C.
    std::string name;
    for (const char* c = info.param.music; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (*c == ' ')
            name += '_';
        else if (*c == '#')
            name += "sharp";
        else if (*c == '+')
            name += "plus";
        else if (*c == '-')
            name += "minus";
        else
            ADD_FAILURE() << "no name for '" << *c << "' in " << info.param.music;
    }
    return name;
}

class FirstNote : public testing::TestWithParam<NoteCase> {};

TEST_P(FirstNote, PitchAndLength) {
    MusicSettings settings;
    const auto steps = parseMusic(GetParam().music, settings);
    ASSERT_FALSE(steps.empty());
    // Settings such as T60 or O2 give no step of their own, so the last step is the note or pause.
    EXPECT_EQ(steps.back().hz, GetParam().hz);
    EXPECT_NEAR(steps.back().seconds, GetParam().seconds, 1e-9);
}

// The lengths follow 240 / (tempo * length): T60 L1 gives 4 s and T32 P1 gives 7.5 s. A sharp or
// flat may cross the octave, so O2 B+ has the pitch of O3 C.
INSTANTIATE_TEST_SUITE_P(
    MusicString, FirstNote,
    testing::Values(
        NoteCase{"A", 1760, 0.5},  // T120 O4 L4 until a string says otherwise
        NoteCase{"O2 C", 262, 0.5}, NoteCase{"O2 D", 294, 0.5}, NoteCase{"O2 E-", 311, 0.5},
        NoteCase{"O2 F", 349, 0.5}, NoteCase{"O2 G", 392, 0.5}, NoteCase{"o2a", 440, 0.5},
        NoteCase{"O2 C#", 277, 0.5}, NoteCase{"O2 c+", 277, 0.5}, NoteCase{"O2 D-", 277, 0.5},
        NoteCase{"O2 C-", 247, 0.5}, NoteCase{"O2 B+", 523, 0.5}, NoteCase{"O3 C", 523, 0.5},
        NoteCase{"O0 C", 65, 0.5}, NoteCase{"O6 B", 7902, 0.5}, NoteCase{"T60 L1 O2 A", 440, 4.0},
        NoteCase{"t255 l64 O2 A", 440, 240.0 / (255 * 64)},
        NoteCase{"T 90 L 16 O1 A", 220, 240.0 / (90 * 16)}, NoteCase{"T32 P1", 0, 7.5}),
    caseName);

TEST(MusicString, SettingsCarryOverToTheNextString) {
    MusicSettings settings;
    EXPECT_TRUE(parseMusic("T180 O2 L8", settings).empty());
    const auto steps = parseMusic("A", settings);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].hz, 440);
    EXPECT_NEAR(steps[0].seconds, 1.0 / 6, 1e-9);
}

TEST(MusicString, UnknownElementOrNumberOutOfRangeIsError5) {
    // T31 and T256 lie just outside the accepted T32 and T255 of the table above. The long row of
    // digits is too big for the usual integer types and must be refused as well, not wrapped into
    // range.
    for (const char* music : {"X", "O2 H", "A;", "N10", ">", "T31", "T256", "T", "O7", "O", "L0",
                              "L65", "P0", "P65", "P", "T99999999999999999999", "O-1"}) {
        SCOPED_TRACE(music);
        MusicSettings settings;
        settings.tempo = 150;
        try {
            // The valid T200 in front is read before the bad element. The tempo must still be 150
            // afterwards, which shows that settings are not changed piece by piece as the string
            // is read.
            parseMusic(std::string("T200 ") + music, settings);
            ADD_FAILURE() << "accepted";
        } catch (const GameError& e) {
            EXPECT_EQ(e.number, error::illegalFunctionCall);
        }
        EXPECT_EQ(settings.tempo, 150);  // a refused string changes nothing
    }
}

}  // namespace
