// SPDX-License-Identifier: GPL-2.0-or-later
// The store in PostgreSQL, for a chart that outgrows one machine: any number
// of servers on one database show one board, since nothing is kept in a
// process between calls.
#include <libpq-fe.h>

#include <utility>

#include "chart/pool.h"
#include "chart/store.h"
#include "device/backend/recording/sha256.h"
#include "device/backend/recording/writer.h"

namespace chart {

namespace {

// Two servers starting at once make the tables once: the schema is made
// under this lock (any number, the same in every server).
const char* const schemaLock = "SELECT pg_advisory_lock(5387021)";
// An advisory lock belongs to the session that took it, so this must run on the same connection as
// schemaLock and with the same number.
const char* const schemaUnlock = "SELECT pg_advisory_unlock(5387021)";

// Each server keeps at most this many connections, so several servers stay
// well inside what one PostgreSQL takes (100 unless it is told otherwise).
constexpr std::size_t mostConnections = 16;

// IF NOT EXISTS leaves a table that is already there as it is, so a column changed here does not
// reach an existing database. The index has the order of runsByRank: best score first, and among
// equal scores the lowest seq.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS recordings (
    digest TEXT PRIMARY KEY,
    bytes BYTEA NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
    seq BIGSERIAL PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    board TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    screens INTEGER NOT NULL,
    ending TEXT NOT NULL,
    display TEXT NOT NULL,
    seconds DOUBLE PRECISION NOT NULL,
    sent TEXT NOT NULL,
    recording TEXT NOT NULL REFERENCES recordings (digest)
);
CREATE INDEX IF NOT EXISTS runs_by_rank ON runs (board, score DESC, seq);
)";

// A run's columns, in the order rowRun reads them: by rank on a board, and by
// its id.
const char* const runsByRank =
    "SELECT seq, id, board, name, score, screens, ending, display, seconds::text, sent "
    "FROM runs WHERE board = $1 ORDER BY score DESC, seq LIMIT $2 OFFSET $3";
const char* const runById =
    "SELECT seq, id, board, name, score, screens, ending, display, seconds::text, sent "
    "FROM runs WHERE id = $1";

// libpq ends its messages with a line break, which would otherwise land inside the StoreError
// text.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Owns one PGresult. A moved-from Result holds null, which PQclear accepts, so the result is freed
// exactly once.
class Result {
  public:
    explicit Result(PGresult* r) : r_(r) {}
    Result(Result&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}
    Result& operator=(Result&&) = delete;
    ~Result() { PQclear(r_); }
    int rows() const { return PQntuples(r_); }
    std::string text(int row, int column) const {
        // The length is asked for rather than found by a zero byte, so a binary recording with
        // zeros in it comes back whole.
        return std::string(PQgetvalue(r_, row, column), std::size_t(PQgetlength(r_, row, column)));
    }
    // stoll throws on empty text, which is what a NULL column would give. The columns read this
    // way are declared NOT NULL, or are a COUNT or a MAX over a group with at least one row.
    std::int64_t integer(int row, int column) const { return std::stoll(text(row, column)); }
    double real(int row, int column) const { return std::stod(text(row, column)); }
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

class Connection {
  public:
    explicit Connection(const std::string& uri) : pg_(PQconnectdb(uri.c_str())) {
        // PQconnectdb gives null only when memory runs out; a failed connection is still an object
        // to be freed. The destructor does not run when the constructor throws, so PQfinish is
        // called here, after the message that lives inside the connection has been copied.
        if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
            std::string why = pg_ ? PQerrorMessage(pg_) : "out of memory";
            PQfinish(pg_);
            throw StoreError("the chart's PostgreSQL database: " + trimmed(why));
        }
        // Notices (a table that is there already) are not for the server's log.
        PQsetNoticeProcessor(
            pg_, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(pg_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // PQstatus reports what libpq last noticed and sends nothing to the server, so this is worth
    // asking after a statement has failed, not before.
    bool broken() const { return PQstatus(pg_) != CONNECTION_OK; }

    // One statement, its parameters bound apart from the SQL, as text; the
    // parameter at index bytes (if any) goes as binary.
    Result run(const std::string& sql, const std::vector<std::string>& params = {},
               int bytes = -1) {
        // These point into params, which outlives the call. libpq reads a text parameter up to its
        // zero byte and uses the length only for a binary one.
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (std::size_t i = 0; i < params.size(); ++i) {
            values.push_back(params[i].data());
            lengths.push_back(int(params[i].size()));
            // With bytes = 1, the parameters {digest, recordingBytes} get the formats {0, 1}.
            formats.push_back(int(i) == bytes ? 1 : 0);
        }
        // The null leaves the parameter types for the server to work out from the SQL, and the
        // final 0 asks for the answer as text, which integer and real parse.
        Result result(PQexecParams(pg_, sql.c_str(), int(params.size()), nullptr, values.data(),
                                   lengths.data(), formats.data(), 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError("the chart's PostgreSQL database: " +
                             trimmed(PQresultErrorMessage(result.get())));
        return result;
    }
    // Statements with no parameters at all, as the schema is.
    void script(const char* sql) {
        // PQexec takes several statements in one string, which PQexecParams refuses, and runs them
        // as one transaction unless they say otherwise.
        Result result(PQexec(pg_, sql));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw StoreError("the chart's PostgreSQL database: " +
                             trimmed(PQresultErrorMessage(result.get())));
    }
    // The same, its answer's first column as bytes.
    std::optional<std::string> firstBytes(const std::string& sql,
                                          const std::vector<std::string>& params) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::string& p : params) {
            values.push_back(p.data());
            lengths.push_back(int(p.size()));
        }
        // The final 1 asks for a binary answer, so a BYTEA column arrives as its raw bytes and not
        // as escaped text.
        Result result(PQexecParams(pg_, sql.c_str(), int(params.size()), nullptr, values.data(),
                                   lengths.data(), nullptr, 1));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw StoreError("the chart's PostgreSQL database: " +
                             trimmed(PQresultErrorMessage(result.get())));
        // No row is told apart from a row whose value is empty.
        if (result.rows() == 0) return std::nullopt;
        return result.text(0, 0);
    }

  private:
    PGconn* pg_;
};

// Column 0, the seq, is left for addIn to read itself. The rank is not a column: runs works it out
// from the offset, addIn by counting.
StoredRun rowRun(const Result& r, int row) {
    StoredRun stored;
    stored.run = Run{r.text(row, 1),
                     r.text(row, 2),
                     r.text(row, 3),
                     int(r.integer(row, 4)),
                     int(r.integer(row, 5)),
                     r.text(row, 6),
                     r.text(row, 7) == "graphics",
                     r.real(row, 8)};
    stored.date = r.text(row, 9);
    return stored;
}

class PostgresStore : public Store {
    Pool<Connection> pool_;

    // A connection the database dropped (a restart) is not kept for the next
    // call; this one fails with the reason.
    template <class F>
    auto withConnection(F work) {
        // The lease gives the connection back when it leaves scope, on a throw too, so the work
        // must copy out whatever it needs before returning.
        auto c = pool_.take();
        try {
            return work(*c);
        } catch (const StoreError&) {
            // After discard the lease hands back nothing, the pool lowers its count, and a later
            // take may open a new connection in that place.
            if (c->broken()) c.discard();
            throw;
        }
    }

  public:
    explicit PostgresStore(const std::string& uri)
        : pool_([uri] { return std::make_unique<Connection>(uri); }, mostConnections) {
        // Opening the first connection here makes an unreachable database fail at construction and
        // not at the first call. Lock, schema and unlock share this one lease because the lock is
        // tied to its session.
        auto c = pool_.take();
        c->run(schemaLock);
        try {
            c->script(schema);
        } catch (...) {
            // The connection goes back to the pool still open, so the lock would stay held and
            // block other servers if it were not released here.
            c->run(schemaUnlock);
            throw;
        }
        c->run(schemaUnlock);
    }

    // One transaction covers the recording and its runs: either all of them are kept or none.
    Added add(const std::string& recordingBytes, const std::vector<Run>& runs) override {
        return withConnection([&](Connection& c) {
            c.run("BEGIN");
            try {
                Added added = addIn(c, recordingBytes, runs);
                c.run("COMMIT");
                return added;
            } catch (...) {
                // A lost connection has no transaction left to roll back, and a ROLLBACK failing
                // on it would throw in place of the first error.
                if (!c.broken()) c.run("ROLLBACK");
                throw;
            }
        });
    }

    std::vector<Board> boards() override {
        return withConnection([&](Connection& c) {
            // Boards with equally many runs are ordered by their id, so the list does not shuffle
            // between calls. A board appears only once it has a run.
            Result r = c.run(
                "SELECT board, COUNT(*), MAX(score) FROM runs GROUP BY board "
                "ORDER BY COUNT(*) DESC, board");
            std::vector<Board> out;
            for (int i = 0; i < r.rows(); ++i)
                out.push_back(Board{r.text(i, 0), r.integer(i, 1), r.integer(i, 2)});
            return out;
        });
    }

    std::vector<StoredRun> runs(const std::string& board, std::int64_t limit,
                                std::int64_t offset) override {
        return withConnection([&](Connection& c) {
            Result r = c.run(runsByRank, {board, std::to_string(limit), std::to_string(offset)});
            std::vector<StoredRun> out;
            for (int i = 0; i < r.rows(); ++i) {
                out.push_back(rowRun(r, i));
                // The first row at offset 100 has rank 101. Equal scores still get different
                // ranks, in the order of seq, as addIn counts them.
                out.back().rank = offset + i + 1;
            }
            return out;
        });
    }

    std::optional<std::string> recordingOf(const std::string& runId) override {
        return withConnection([&](Connection& c) {
            return c.firstBytes(
                "SELECT recordings.bytes FROM runs JOIN recordings "
                "ON recordings.digest = runs.recording WHERE runs.id = $1",
                {runId});
        });
    }

  private:
    Added addIn(Connection& c, const std::string& recordingBytes, const std::vector<Run>& runs) {
        Added added;
        // Pointers into runs, valid for as long as the caller's vector is. When every id is known
        // already this stays empty, and neither the recording nor a run is written.
        std::vector<const Run*> fresh;
        for (const Run& run : runs)
            if (c.run("SELECT 1 FROM runs WHERE id = $1", {run.id}).rows() == 0)
                fresh.push_back(&run);
        if (!fresh.empty()) {
            const std::string digest = recording::sha256Hex(recordingBytes);
            // The recording goes in before its runs, because runs.recording refers to its digest.
            // One that is there already is kept as it is.
            c.run(
                "INSERT INTO recordings (digest, bytes) VALUES ($1, $2) "
                "ON CONFLICT (digest) DO NOTHING",
                {digest, recordingBytes}, 1);
            const std::string sent = recording::utcNow();
            for (const Run* run : fresh) {
                Result inserted = c.run(
                    "INSERT INTO runs (id, board, name, score, screens, ending, display, "
                    "seconds, sent, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
                    "ON CONFLICT (id) DO NOTHING RETURNING seq",
                    {run->id, run->board, run->name, std::to_string(run->score),
                     std::to_string(run->screens), run->ending, run->graphics ? "graphics" : "text",
                     std::to_string(run->seconds), sent, digest});
                // RETURNING gives a row only for a real insert. If another server added the same
                // id after the check above, or the id stands twice in runs, the insert does
                // nothing and does not count as new.
                if (inserted.rows() > 0) added.anyNew = true;
            }
        }
        // Each run is read back, known ones too, so the answer carries the name and date the
        // database holds, which may differ from those just sent.
        for (const Run& run : runs) {
            Result r = c.run(runById, {run.id});
            if (r.rows() == 0) throw StoreError("a run just kept is not in the database");
            StoredRun stored = rowRun(r, 0);
            // Counts the runs that stand higher: with scores 500, 300, 300, the later 300 has two
            // above it and gets rank 3. The order must stay that of runsByRank, or the rank given
            // here would differ from the one on the board.
            Result above = c.run(
                "SELECT COUNT(*) FROM runs WHERE board = $1 AND "
                "(score > $2 OR (score = $2 AND seq < $3))",
                {stored.run.board, std::to_string(stored.run.score), r.text(0, 0)});
            stored.rank = above.integer(0, 0) + 1;
            added.runs.push_back(std::move(stored));
        }
        return added;
    }
};

}  // namespace

// Throws StoreError if the database cannot be reached or the schema cannot be made, so a returned
// store has its tables.
std::unique_ptr<Store> openPostgresStore(const std::string& uri) {
    return std::make_unique<PostgresStore>(uri);
}

}  // namespace chart
