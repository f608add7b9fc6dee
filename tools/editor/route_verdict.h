// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "screens/screen_parser.h"

// What the route finder says of a screen, for the editor's panel.
struct RouteVerdict {
    bool fits = false;  // a route exists and fits the time limit
    std::string text;   // "route of 92 steps, 30.7 s: fits the limit of 126 s"
};

using RouteJudge = std::function<RouteVerdict(const ScreenText&)>;
