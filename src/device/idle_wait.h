// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <initializer_list>

// The longest one idle pass of a machine sleeps: a clock set back or forward
// (summer time, the network) is noticed within a second.
constexpr int longestIdleMs = 1000;

// How long one idle pass may sleep, in milliseconds: until the clock, which
// shows hundredths, shows until or later (now is the same clock, seconds since
// midnight), or until the first of the other moments something changes by
// itself (a blink, a sound to feed; -1 for one that never comes), whichever is
// sooner, and never longer than longestIdleMs.
int idleWaitMs(double until, double now, std::initializer_list<int> changes);
