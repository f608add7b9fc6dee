// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A blocked step.
void beep();
// A cleared screen; returns when it has sounded.
void completionTune();
// The dog ending: sounds until a key is pressed, and takes that key.
void siren();
