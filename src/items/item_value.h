// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

// The items of a file, as the screen and the chart are read: an item runs to
// its comma, blank or line end, and its text gives a number.

// The number an item's text gives (blanks, tabs, LFs and CRs ignored; sign,
// point, E or D exponent; &H hexadecimal, &O or & and a digit octal; no digits
// gives 0), rounded to the nearest whole number, an exact half to the even one.
// Not range-checked.
double itemValue(std::string_view text);
