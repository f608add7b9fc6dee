// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>
#include <vector>

// What one music string leaves set for the next: like a PC, the speaker keeps
// tempo, octave and note length from one string to the next.
struct MusicSettings {
    int tempo = 120;  // quarter notes a minute, 32..255
    int octave = 4;   // 0..6; octave 2 begins at middle C
    int length = 4;   // later notes last 1/length of a whole note, 1..64
};

// One note or silence of a music string.
struct MusicStep {
    int hz;           // 0 for a silence
    double sounding;  // seconds the note sounds, 0 for a silence
    double seconds;   // its whole length
};

// Reads a music string with the settings the strings before it left, and
// leaves its own. Error 5 for an element it does not know or a number out of
// its range; the settings then stay as they were.
std::vector<MusicStep> parseMusic(std::string_view music, MusicSettings& settings);

// The equal-tempered pitch in whole hertz of a semitone counted from C of an
// octave (-1 is the B below it, 12 the C above); octave 2 holds A = 440 Hz.
int notePitch(int octave, int semitone);
