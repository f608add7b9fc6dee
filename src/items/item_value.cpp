// SPDX-License-Identifier: GPL-2.0-or-later
#include "items/item_value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Turns an item's text into a whole-valued double. itemValue strips blanks, picks the base from an
// & prefix and hands the rest to radixValue or decimalValue. Both stop at the first character that
// does not fit, so a trailing rest is ignored rather than refused. The 99 that digitValue gives
// for a non-digit exceeds either base, which is what ends radixValue's loop.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A whole number in base 16 or 8, as far as its digits go.
double radixValue(std::string_view digits, int base) {
    // A double does not wrap: &HFFFF gives 65535, and very long digit runs lose precision instead
    // of overflowing.
    double value = 0;
    for (char c : digits) {
        int d = digitValue(c);
        // Also stops at a digit too large for the base: &O19 gives 1.
        if (d >= base) break;
        value = value * base + d;
    }
    return value;
}

double decimalValue(std::string_view t) {
    std::size_t i = 0;
    std::string number;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) number += t[i++];
    bool anyDigit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            anyDigit = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += t[i];
    }
    // A lone sign or point gives 0 without reaching strtod.
    if (!anyDigit) return 0;
    if (i < t.size() && (upper(t[i]) == 'E' || upper(t[i]) == 'D')) {
        // strtod knows no D exponent, so either letter becomes E: 1.5D2 is read as 1.5E2, which is
        // 150.
        std::string exponent = "E";
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponent += t[i++];
        bool expDigit = false;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            exponent += t[i];
            expDigit = true;
        }
        // An exponent letter without digits is dropped: 3E+ gives 3.
        if (expDigit) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double itemValue(std::string_view text) {
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
    double value;
    if (t.size() >= 2 && t[0] == '&' && upper(t[1]) == 'H')
        value = radixValue(std::string_view(t).substr(2), 16);
    else if (t.size() >= 2 && t[0] == '&' && upper(t[1]) == 'O')
        value = radixValue(std::string_view(t).substr(2), 8);
    else if (t.size() >= 2 && t[0] == '&' && isDigit(t[1]))
        value = radixValue(std::string_view(t).substr(1), 8);
    else
        value = decimalValue(t);
    return std::nearbyint(value);
}
