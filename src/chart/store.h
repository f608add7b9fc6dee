// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/verdict.h"

// Where the board's runs and their recordings are kept: one interface, with
// a SQLite side for one machine and a PostgreSQL side for several servers on
// one database. Every call is one transaction, committed before it returns;
// nothing is kept in the process between calls.
namespace chart {

struct StoredRun {
    Run run;
    std::string date;  // when it was first sent, UTC, ISO 8601
    std::int64_t rank = 0;
};

struct Board {
    std::string id;
    std::int64_t runs = 0;
    std::int64_t best = 0;
};

struct Added {
    std::vector<StoredRun> runs;  // each run as stored, the new and the known
    bool anyNew = false;
};

// A store that cannot do what it was asked: its database is gone or refuses.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
  public:
    virtual ~Store() = default;

    // Keeps the runs of one recording, and the recording with them; a run
    // already kept stays as it was, name and recording and all.
    virtual Added add(const std::string& recordingBytes, const std::vector<Run>& runs) = 0;
    // Every board with at least one run, the most runs first.
    virtual std::vector<Board> boards() = 0;
    // A board's runs by score, highest first, equal scores in the order sent.
    virtual std::vector<StoredRun> runs(const std::string& board, std::int64_t limit,
                                        std::int64_t offset) = 0;
    // The recording a run came from, as it was sent.
    virtual std::optional<std::string> recordingOf(const std::string& runId) = 0;
};

// sqlite:PATH or a postgresql:// (or postgres://) connection URI.
std::unique_ptr<Store> openStore(const std::string& url);

std::unique_ptr<Store> openSqliteStore(const std::string& path);
std::unique_ptr<Store> openPostgresStore(const std::string& uri);

}  // namespace chart
