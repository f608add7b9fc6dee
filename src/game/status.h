// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Recomputes the time penalty and the screen score and rewrites every number
// of the status panel.
void updateStatus();
// The item box and the status bar with their labels, then updateStatus.
void drawStatusPanel();
