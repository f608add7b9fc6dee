// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The keyboard's codes: ordinary keys as one byte, extended keys as 0 and the
// PC scan code.
constexpr int keyBackspace = 8;
constexpr int keyTab = 9;
constexpr int keyEnter = 13;
constexpr int keyEscape = 27;

constexpr int scanCtrlAt = 3;  // Ctrl+@, the key that types NUL
constexpr int scanShiftTab = 15;
constexpr int scanF1 = 59;  // F1..F10 are 59..68
constexpr int scanHome = 71;
constexpr int scanUp = 72;
constexpr int scanPageUp = 73;
constexpr int scanLeft = 75;
constexpr int scanKeypadCentre = 76;  // the keypad's 5 without Num Lock
constexpr int scanRight = 77;
constexpr int scanEnd = 79;
constexpr int scanDown = 80;
constexpr int scanPageDown = 81;
constexpr int scanInsert = 82;
constexpr int scanDelete = 83;
constexpr int scanShiftF1 = 84;  // Shift+F1..F10 are 84..93
constexpr int scanF11 = 133;
constexpr int scanF12 = 134;
// A key the PC keyboard has no code for, still delivered as an extended key.
constexpr int scanUnknown = 255;
