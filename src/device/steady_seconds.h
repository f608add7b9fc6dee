// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Seconds on a clock that never jumps (not with summer time, not when the
// network sets the time), for pacing and for waits with a deadline. Only the
// difference of two readings means anything.
double steadySeconds();
