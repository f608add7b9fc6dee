// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// A PostgreSQL of the tests' own: Debian's initdb and pg_ctl in a temporary
// folder, on a port of its own, on 127.0.0.1 only; run as an unprivileged
// user when the tests run as root. One a process, made on first use and
// ended when the process ends.
namespace pgtest {

// The address of a new, empty database in the cluster, or "" with why set
// when no cluster can be had here.
std::string freshDatabase(std::string& why);

// Whether a missing PostgreSQL fails the tests (in CI) instead of skipping.
bool required();

}  // namespace pgtest

// Skips the test, or fails it where PostgreSQL is required, when there is no
// cluster; else sets uri to a fresh database.
#define GARVOLK_FRESH_POSTGRES(uri)                                               \
    do {                                                                          \
        std::string why_;                                                         \
        uri = pgtest::freshDatabase(why_);                                        \
        if (uri.empty()) {                                                        \
            if (pgtest::required()) FAIL() << "PostgreSQL is required: " << why_; \
            GTEST_SKIP() << "PostgreSQL skipped: " << why_;                       \
        }                                                                         \
    } while (0)
