// SPDX-License-Identifier: GPL-2.0-or-later
// The store in one SQLite file, in WAL mode, so reads go on beside a write
// and several processes on one machine may share it.
#include <sqlite3.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>

#include "chart/pool.h"
#include "chart/store.h"
#include "device/backend/recording/sha256.h"
#include "device/backend/recording/writer.h"

namespace chart {

namespace {

// Connections kept open at most: reads beyond them wait for one.
constexpr std::size_t mostConnections = 32;

// Run at every opening, so each statement must leave existing tables as they are. seq grows with
// each insertion and settles equal scores in favour of the earlier run. The unique id is what lets
// a repeated insert be ignored. Several runs may point to one recording. The index has the same
// order as runsByRank, so a page of a board is read without sorting.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS recordings (
    digest TEXT PRIMARY KEY,
    bytes BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    board TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    screens INTEGER NOT NULL,
    ending TEXT NOT NULL,
    display TEXT NOT NULL,
    seconds REAL NOT NULL,
    sent TEXT NOT NULL,
    recording TEXT NOT NULL REFERENCES recordings (digest)
);
CREATE INDEX IF NOT EXISTS runs_by_rank ON runs (board, score DESC, seq);
)";

// A run's columns, in the order rowRun reads them: by rank on a board, and by
// its id.
const char* const runsByRank =
    "SELECT seq, id, board, name, score, screens, ending, display, seconds, sent "
    "FROM runs WHERE board = ?1 ORDER BY score DESC, seq LIMIT ?2 OFFSET ?3";
// Needs the same columns in the same order as runsByRank, since rowRun reads both by position.
const char* const runById =
    "SELECT seq, id, board, name, score, screens, ending, display, seconds, sent "
    "FROM runs WHERE id = ?1";

class Connection {
  public:
    // NOMUTEX leaves out SQLite's own lock on the connection, so it must be used by one thread at
    // a time; the pool lends it out for that.
    explicit Connection(const std::string& path) {
        const int opened = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (opened != SQLITE_OK) {
            // A failed open can still leave a handle. Its message is copied before closing,
            // because closing frees it, and the close happens here since a constructor that throws
            // gets no destructor call.
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
            sqlite3_close(db_);
            throw StoreError(path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        // A run answered as kept is on the disk: every commit is synced.
        // Each connection keeps a small page cache: the board's first runs are
        // all a read needs, and many connections are open at once.
        exec(
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; "
            "PRAGMA cache_size = -512;");
    }
    // sqlite3_close refuses while statements are unfinalized, so every Statement must be gone
    // before its Connection.
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs fixed SQL, possibly several statements in one string. It takes no parameters, so values
    // from a submission go through Statement instead.
    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errmsg(db_);
            // SQLite allocated the message; it is copied into why first and freed before the
            // throw.
            sqlite3_free(message);
            throw StoreError("the chart's database: " + why);
        }
    }
    sqlite3* db() { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// One statement, its parameters bound by number, never written into the SQL.
class Statement {
  public:
    // On a failed prepare stmt_ stays null, so nothing leaks although the destructor will not run.
    Statement(Connection& c, const char* sql) : db_(c.db()) {
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
    // SQLite copy the text, so a temporary string may be passed. Returning the statement lets the
    // calls be chained.
    Statement& bind(int i, const std::string& text) {
        check(sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& blob(int i, const std::string& bytes) {
        check(sqlite3_bind_blob(stmt_, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // A plain int converts equally well to this overload and the one for double, and the call
    // would not compile; callers therefore widen to std::int64_t first.
    Statement& bind(int i, std::int64_t n) {
        check(sqlite3_bind_int64(stmt_, i, n));
        return *this;
    }
    Statement& bind(int i, double x) {
        check(sqlite3_bind_double(stmt_, i, x));
        return *this;
    }
    // Whether a row came.
    bool step() {
        // A statement that yields no rows, such as an INSERT, runs to its end in one call and
        // returns false. Columns may be read only after true, and until the next step.
        const int stepped = sqlite3_step(stmt_);
        if (stepped == SQLITE_ROW) return true;
        if (stepped != SQLITE_DONE) fail();
        return false;
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    double real(int column) { return sqlite3_column_double(stmt_, column); }
    std::string text(int column) {
        // Reads text and blobs alike, by length, so recordings with zero bytes come back whole.
        // The pointer is null for NULL and for an empty value; both become an empty string. It is
        // fetched before the length, the order SQLite asks for.
        const void* bytes = sqlite3_column_blob(stmt_, column);
        return bytes ? std::string(static_cast<const char*>(bytes),
                                   std::size_t(sqlite3_column_bytes(stmt_, column)))
                     : std::string();
    }

  private:
    void check(int result) {
        if (result != SQLITE_OK) fail();
    }
    [[noreturn]] void fail() {
        // The message is that of the connection's latest failed call, so this must run right after
        // the failure.
        throw StoreError(std::string("the chart's database: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A transaction that is rolled back unless committed.
class Transaction {
  public:
    // When BEGIN itself fails the constructor throws, the destructor does not run, and no rollback
    // is tried for a transaction that never started.
    Transaction(Connection& c, const char* begin) : c_(c) { c_.exec(begin); }
    ~Transaction() {
        // Calls SQLite directly and ignores the result, because Connection::exec would throw out
        // of a destructor.
        if (!done_) sqlite3_exec(c_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        c_.exec("COMMIT");
        // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
        done_ = true;
    }

  private:
    Connection& c_;
    bool done_ = false;
};

// Turns the current row into a run; step() must have returned true just before. Column 0, seq, is
// left for storedWithRank to read, and rank is left for the callers to fill in.
StoredRun rowRun(Statement& row) {
    StoredRun stored;
    stored.run = Run{row.text(1),
                     row.text(2),
                     row.text(3),
                     int(row.integer(4)),
                     int(row.integer(5)),
                     row.text(6),
                     row.text(7) == "graphics",
                     row.real(8)};
    stored.date = row.text(9);
    return stored;
}

class SqliteStore : public Store {
  public:
    // The path is captured by value because the pool may open connections long after this
    // constructor. Taking one at once to lay out the tables makes a bad path fail here, not at the
    // first request.
    explicit SqliteStore(const std::string& path)
        : pool_([path] { return std::make_unique<Connection>(path); }, mostConnections) {
        auto c = pool_.take();
        c->exec(schema);
    }

    // The submissions that arrive while one commit is on its way to the disk
    // are kept together in the next: one sync for them all, and each answered
    // only once its runs are on the disk.
    Added add(const std::string& recordingBytes, const std::vector<Run>& runs) override {
        // Lives on this thread's stack while others hold its address. That works because add()
        // does not leave before done is set, and the committer lets go of it by then.
        Pending mine{&recordingBytes, &runs, {}, {}, false};
        std::unique_lock lock(groupMutex_);
        waiting_.push_back(&mine);
        while (!mine.done) {
            // One thread commits at a time, and the rest wait. Say A is committing when B, C and D
            // arrive: once A is finished, one of the three wakes first, takes all three in one
            // commit, and the other two find themselves done.
            if (committing_) {
                groupDone_.wait(lock);
                continue;
            }
            committing_ = true;
            std::vector<Pending*> group;
            // Emptying the queue under the lock and then releasing it lets later submissions line
            // up for the next group during the slow sync. This thread's own entry is always in the
            // group it takes.
            group.swap(waiting_);
            lock.unlock();
            commitTogether(group);
            lock.lock();
            // done is set with the lock held again, after the results are written, so an owner
            // that sees it also sees its added or failure. No entry may be touched once the lock
            // is released, as its owner may have returned.
            for (Pending* p : group) p->done = true;
            committing_ = false;
            // Wakes all of them, since the waiters want different things: some are done, and one
            // of the others must become the next committer.
            groupDone_.notify_all();
        }
        // Raised in the thread that sent the submission, whichever thread met the failure.
        if (mine.failure) std::rethrow_exception(mine.failure);
        return std::move(mine.added);
    }

  private:
    struct Pending {
        const std::string* bytes;
        const std::vector<Run>* runs;
        Added added;
        std::exception_ptr failure;
        bool done = false;
    };

    // Each submission of the group in a savepoint of its own, so one that
    // fails leaves the others whole.
    void commitTogether(const std::vector<Pending*>& group) {
        try {
            auto c = pool_.take();
            // IMMEDIATE takes the write lock at the start, so waiting for another process happens
            // here and not halfway, when a read would have to turn into a write. Declared after c,
            // the transaction ends before the connection goes back to the pool.
            Transaction transaction(*c, "BEGIN IMMEDIATE");
            for (Pending* p : group) {
                c->exec("SAVEPOINT submission");
                try {
                    p->added = addIn(*c, *p->bytes, *p->runs);
                    c->exec("RELEASE submission");
                } catch (const StoreError&) {
                    p->failure = std::current_exception();
                    // ROLLBACK TO undoes the changes but keeps the savepoint open, so the RELEASE
                    // after it is needed to remove it.
                    c->exec("ROLLBACK TO submission");
                    c->exec("RELEASE submission");
                }
            }
            transaction.commit();
        } catch (const StoreError&) {
            // When the connection, BEGIN or COMMIT fails, nothing of the group is kept, so
            // submissions that had gone well fail too. One with a failure of its own keeps that
            // more exact reason.
            for (Pending* p : group)
                if (!p->failure) p->failure = std::current_exception();
        }
    }

    Added addIn(Connection& connection, const std::string& recordingBytes,
                const std::vector<Run>& runs) {
        Connection* c = &connection;
        Added added;
        std::vector<const Run*> fresh;
        for (const Run& run : runs) {
            // The write lock is already held, so no other connection can add the run between this
            // look and the insert. A known run is left untouched, with its first name and date.
            Statement known(*c, "SELECT 1 FROM runs WHERE id = ?1");
            if (!known.bind(1, run.id).step()) fresh.push_back(&run);
        }
        if (!fresh.empty()) {
            const std::string digest = recording::sha256Hex(recordingBytes);
            // The recording goes in before the runs because their foreign key needs it. The same
            // bytes give the same digest, so a recording already there is ignored. It is written
            // only when some run is new.
            Statement(*c, "INSERT OR IGNORE INTO recordings (digest, bytes) VALUES (?1, ?2)")
                .bind(1, digest)
                .blob(2, recordingBytes)
                .step();
            const std::string sent = recording::utcNow();
            for (const Run* run : fresh) {
                // An id that occurs twice in one submission passes the look above both times; OR
                // IGNORE then drops the second row.
                Statement(*c,
                          "INSERT OR IGNORE INTO runs (id, board, name, score, screens, ending, "
                          "display, seconds, sent, recording) VALUES "
                          "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                    .bind(1, run->id)
                    .bind(2, run->board)
                    .bind(3, run->name)
                    .bind(4, std::int64_t(run->score))
                    .bind(5, std::int64_t(run->screens))
                    .bind(6, run->ending)
                    .bind(7, std::string(run->graphics ? "graphics" : "text"))
                    .bind(8, run->seconds)
                    .bind(9, sent)
                    .bind(10, digest)
                    .step();
            }
            added.anyNew = true;
        }
        // Ranks are read after all the inserts, so the runs of one submission count each other.
        // Known runs are listed too, in the order given.
        for (const Run& run : runs) added.runs.push_back(storedWithRank(*c, run.id));
        return added;
    }

  public:
    std::vector<Board> boards() override {
        auto c = pool_.take();
        Statement rows(*c,
                       "SELECT board, COUNT(*), MAX(score) FROM runs GROUP BY board "
                       "ORDER BY COUNT(*) DESC, board");
        std::vector<Board> out;
        while (rows.step()) out.push_back(Board{rows.text(0), rows.integer(1), rows.integer(2)});
        return out;
    }

    std::vector<StoredRun> runs(const std::string& board, std::int64_t limit,
                                std::int64_t offset) override {
        auto c = pool_.take();
        Statement rows(*c, runsByRank);
        rows.bind(1, board).bind(2, limit).bind(3, offset);
        std::vector<StoredRun> out;
        while (rows.step()) {
            out.push_back(rowRun(rows));
            // The size already includes the row just added: with offset 100 the first row gets
            // rank 101.
            out.back().rank = offset + std::int64_t(out.size());
        }
        return out;
    }

    std::optional<std::string> recordingOf(const std::string& runId) override {
        auto c = pool_.take();
        Statement row(*c,
                      "SELECT recordings.bytes FROM runs JOIN recordings "
                      "ON recordings.digest = runs.recording WHERE runs.id = ?1");
        if (!row.bind(1, runId).step()) return std::nullopt;
        // text() copies by length, so it serves for the recording's bytes too.
        return row.text(0);
    }

  private:
    StoredRun storedWithRank(Connection& c, const std::string& id) {
        Statement row(c, runById);
        if (!row.bind(1, id).step()) throw StoreError("a run just kept is not in the database");
        StoredRun stored = rowRun(row);
        // Counts the runs ahead in the order of runsByRank; the two must agree or the rank told
        // would differ from the board. With scores 900, 700 (seq 3) and 700 (seq 5), the last has
        // two ahead and rank 3.
        Statement above(c,
                        "SELECT COUNT(*) FROM runs WHERE board = ?1 AND "
                        "(score > ?2 OR (score = ?2 AND seq < ?3))");
        // COUNT(*) gives exactly one row, even when it is 0, so the result of step() needs no
        // look.
        above.bind(1, stored.run.board)
            .bind(2, std::int64_t(stored.run.score))
            .bind(3, row.integer(0))
            .step();
        stored.rank = above.integer(0) + 1;
        return stored;
    }

    Pool<Connection> pool_;
    // Guards waiting_, committing_ and the done flag of each Pending.
    std::mutex groupMutex_;
    std::condition_variable groupDone_;
    std::vector<Pending*> waiting_;
    bool committing_ = false;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no parent and ec stays clear. A folder that exists already is no error.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw StoreError(parent.string() + ": the folder cannot be made: " + ec.message());
    return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<Store> openStore(const std::string& url) {
    // rfind with position 0 tests only the start of the text. The prefix is 7 characters long, so
    // "sqlite:data/chart.db" opens "data/chart.db".
    if (url.rfind("sqlite:", 0) == 0) return openSqliteStore(url.substr(7));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return openPostgresStore(url);
    // The address is not repeated: it may hold a password.
    throw StoreError("the database is neither sqlite:PATH nor a postgresql:// address");
}

}  // namespace chart
