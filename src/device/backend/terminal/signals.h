// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The signals that end the program. INT, TERM, HUP and every other signal
// whose default is to end the program without a core (USR1, USR2, PIPE, ALRM,
// the timers, XCPU, the real-time signals, ...) only set a flag, which the
// machine reads at its next poll or idle, so the program ends through the same
// path as Q and the terminal is restored on the way out. XFSZ is ignored: a
// write past the file-size limit fails as a full disk does. A crash (SEGV,
// ABRT, BUS, FPE, ILL, TRAP, SYS, QUIT) cannot go on: its handler runs the
// given repair, which must be async-signal-safe, and lets the signal take its
// course.

void catchEndingSignals();
// The number of an ending signal that arrived, or 0.
int endingSignal();
// Whether the program catches the signal as an ending one.
bool isEndingSignal(int number);
void repairOnCrash(void (*repair)());
// What a crash keeps besides the terminal: keep runs before the repair (it
// writes what would be lost), tell after it, on the terminal given back (it
// says what was kept). Both must be async-signal-safe; nullptr for none.
void keepOnCrash(void (*keep)(), void (*tell)());
