// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/music.h"

#include <cctype>
#include <cmath>
#include <cstddef>

#include "device/error.h"

namespace {

// Semitones of A to G above C.
constexpr int noteSemitone[] = {9, 11, 0, 2, 4, 5, 7};

// Reads a music string left to right, skipping blanks.
class MusicReader {
  public:
    explicit MusicReader(std::string_view text) : text_(text) {}

    // Blanks go first, so a string that ends in blanks counts as finished. next() has no end check
    // of its own and relies on parseMusic calling this before it.
    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }
    char next() {
        skipBlanks();
        return char(std::toupper(static_cast<unsigned char>(text_[pos_++])));
    }
    // Consumes c only on a match. At the end of the text it returns false, so a note may be the
    // last element.
    bool accept(char c) {
        skipBlanks();
        if (pos_ == text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // The number after an element, which must lie in lo..hi.
    int number(int lo, int hi) {
        skipBlanks();
        if (pos_ == text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
            throw GameError{error::illegalFunctionCall};
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            // Growth stops once value exceeds hi, so a long run of digits cannot overflow but is
            // still consumed. With hi 255, 99999 stops at 999 and is refused below.
            if (value <= hi) value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (value < lo || value > hi) throw GameError{error::illegalFunctionCall};
        return int(value);
    }

  private:
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A note or silence of 1/n of a whole note lasts 240 / (T x n) seconds.
double lengthSeconds(int tempo, int n) {
    // At tempo 120 a quarter note (n = 4) lasts 240 / 480 = 0.5 seconds.
    return 240.0 / (double(tempo) * n);
}

}  // namespace

int notePitch(int octave, int semitone) {
    // Semitones from the A of octave 2, which gives 0 and so 440 Hz. C of octave 4 is 48 - 33 = 15
    // semitones above it, about 1047 Hz.
    const int fromA = octave * 12 + semitone - (2 * 12 + 9);
    return int(std::lround(440.0 * std::pow(2.0, fromA / 12.0)));
}

std::vector<MusicStep> parseMusic(std::string_view music, MusicSettings& settings) {
    // Elements change this copy, so an error thrown halfway leaves the caller's settings alone.
    MusicSettings s = settings;
    std::vector<MusicStep> steps;
    MusicReader in(music);
    while (!in.atEnd()) {
        const char c = in.next();
        switch (c) {
            case 'T':
                s.tempo = in.number(32, 255);
                break;
            case 'O':
                s.octave = in.number(0, 6);
                break;
            case 'L':
                s.length = in.number(1, 64);
                break;
            case 'P':
                // A pause carries its own length and leaves the L setting as it is; only the tempo
                // is shared with the notes.
                steps.push_back({0, 0.0, lengthSeconds(s.tempo, in.number(1, 64))});
                break;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                // The table starts at A. C- becomes -1 and B# becomes 12, which notePitch carries
                // into the neighbouring octave.
                int semitone = noteSemitone[c - 'A'];
                if (in.accept('-'))
                    --semitone;
                else if (in.accept('#') || in.accept('+'))
                    ++semitone;
                // A note sounds for the first 7/8 of its length.
                const double seconds = lengthSeconds(s.tempo, s.length);
                steps.push_back({notePitch(s.octave, semitone), seconds * 7.0 / 8.0, seconds});
                break;
            }
            default:
                throw GameError{error::illegalFunctionCall};
        }
    }
    settings = s;
    return steps;
}
