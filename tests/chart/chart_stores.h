// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chart/verdict.h"

// The tests every store side passes alike, named by the side.
enum class Side { sqlite, postgresql };

std::string sideName(const ::testing::TestParamInfo<Side>& info);

// A run as a verdict gives it, for a store to keep.
chart::Run someRun(const std::string& id, int score, const std::string& board = "b1",
                   const std::string& name = "Ann");

// A fresh database of the side: a file in folder, or a database of the
// tests' PostgreSQL. Skips the test (or fails it where PostgreSQL is
// required) when there is none.
#define GARVOLK_FRESH_DATABASE(side, folder, url)               \
    do {                                                        \
        if ((side) == Side::sqlite) {                           \
            url = "sqlite:" + ((folder) / "chart.db").string(); \
        } else {                                                \
            GARVOLK_FRESH_POSTGRES(url);                        \
        }                                                       \
    } while (0)
