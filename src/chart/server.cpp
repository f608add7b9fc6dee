// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/server.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <stdexcept>

#include "chart/board_page.h"
#include "chart/names.h"

namespace chart {

namespace {

// Answers the chart's HTTP requests. The constructor registers the handlers through routes(), and
// bind() must succeed before run() starts listening. A submission is checked for its name, its
// sender's rate and the number in progress before its body is read; submit() then has the verifier
// replay it and the store keep it. The reading handlers go to the store directly. JSON answers and
// errors share sendJson and sendError, and guarded() turns a failing store or verifier into a 503.
constexpr const char* jsonType = "application/json";
// The refusal sentence for a bad limit names this same 1000, so the two change together.
constexpr std::int64_t mostListed = 1000;
// Serves both as the default limit of the JSON list and as the length of an HTML page.
constexpr std::int64_t pageRuns = 100;

void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", jsonType);
}

void sendError(httplib::Response& res, int status, const std::string& sentence) {
    sendJson(res, status, {{"error", sentence}});
}

nlohmann::json storedJson(const StoredRun& stored) {
    nlohmann::json json = runJson(stored.run);
    json["rank"] = stored.rank;
    json["date"] = stored.date;
    return json;
}

// A whole number from 0 to most in a query parameter, or fallback when absent.
std::optional<std::int64_t> number(const httplib::Request& req, const char* name,
                                   std::int64_t fallback, std::int64_t most) {
    // The fallback is returned as given, without a check against most.
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The parse must reach the end of the text, so "12x", " 12" and the empty string are refused,
    // as is a number too large for 64 bits. With most at 1000, "1000" passes and "1001" gives
    // nullopt, which callers answer with 400.
    if (ec != std::errc() || end != text.data() + text.size() || n < 0 || n > most)
        return std::nullopt;
    return n;
}

}  // namespace

// rate_ reads options_, not the parameter, which has been moved from by then; this relies on
// options_ being declared before rate_. The routes come last because they need http_ to exist, and
// their handlers keep this pointer for the server's life.
ChartServer::ChartServer(Store& store, Verifier& verifier, ServerOptions options)
    : store_(store),
      verifier_(verifier),
      options_(std::move(options)),
      rate_(options_.ratePerMinute),
      http_(std::make_unique<httplib::Server>()) {
    routes();
}

// Defined here because the header only declares httplib::Server, and destroying the unique_ptr
// needs the whole type.
ChartServer::~ChartServer() = default;

int ChartServer::bind() {
    // Both ways of binding end in one number: the port bound, or a negative value on failure. Port
    // 0 returns the port the system chose, which the caller could not know otherwise.
    const int port = options_.port == 0
                         ? http_->bind_to_any_port(options_.host)
                         : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port < 0)
        throw std::runtime_error(options_.host + ":" + std::to_string(options_.port) +
                                 ": the address cannot be listened on");
    return port;
}

bool ChartServer::run() {
    // Blocks the calling thread until the server ends, so stop() has to come from another thread
    // or a handler.
    return http_->listen_after_bind();
}

void ChartServer::stop() {
    http_->stop();
}

void ChartServer::routes() {
    httplib::Server& http = *http_;
    const unsigned threads = options_.threads;
    // The library calls this when it starts to listen and owns the pool it gets. The thread count
    // is captured by value, so the factory does not refer back to the options.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(largestSubmission);
    // An answer goes out as soon as it is written, not after the peer's
    // delayed acknowledgement of its headers.
    http.set_tcp_nodelay(true);
    // These seconds bound each wait on the socket, not a whole request; the submission handler
    // keeps its own deadline for the whole body.
    http.set_read_timeout(30);
    http.set_write_timeout(30);

    // A body the library would unpack before the handler sees it could be
    // any size: a submission is sent as it is.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A missing header and "identity" both go on to the routes. Handled ends the request here
        // with the 415 already written.
        if (req.has_header("Content-Encoding") &&
            req.get_header_value("Content-Encoding") != "identity") {
            sendError(res, 415, "A recording is sent as it is, with no Content-Encoding.");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // A client that asks first (curl does for a large body) is told at once.
    http.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
        // A missing Content-Length reads as 0 and is told to go on; the handler's own count still
        // bounds the body. A length of exactly 1048576 is accepted, 1048577 is not.
        if (req.get_header_value<std::uint64_t>("Content-Length") <= largestSubmission) return 100;
        sendError(res, 413, "The recording is larger than 1 MiB.");
        return 413;
    });

    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Errors written by the handlers already have a body and stay as they are. Only those the
        // library raises itself, such as an unmatched path, get a sentence here.
        if (!res.body.empty()) return;
        const char* sentence = res.status == 404   ? "There is nothing at this address."
                               : res.status == 413 ? "The recording is larger than 1 MiB."
                               : res.status == 405 ? "This address does not take that method."
                                                   : "The request could not be answered.";
        sendError(res, res.status, sentence);
    });

    // Taking a ContentReader means the body is still unread when the handler starts, so the early
    // refusals cost no memory for it.
    http.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
        std::string name;
        if (req.has_param("name")) {
            name = req.get_param_value("name");
            if (!acceptableName(name))
                return sendError(res, 400, "A name is 1 to 32 printable characters of UTF-8.");
        }
        // Admission counts the submission at once, so one refused further down still uses up a
        // place in its minute. A bad name was turned away earlier and uses none.
        if (const int wait = rate_.admit(clientOf(req)); wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            return sendError(res, 429,
                             "Too many submissions from this address: try again in " +
                                 std::to_string(wait) + " s.");
        }
        // Lowers the count on every way out of the handler, by return or by exception. The refusal
        // just below depends on it too: with a limit of 96, the 97th raises the count to 97, is
        // refused, and leaves it at 96. The count is held through submit(), so verifying and
        // storing are included.
        struct Taken {
            std::atomic<int>& count;
            ~Taken() { --count; }
        } taken{submitting_};
        if (++submitting_ > options_.mostSubmissions) {
            res.set_header("Retry-After", "1");
            return sendError(res, 503,
                             "The chart is verifying as many runs as it takes at once: try "
                             "again in a second.");
        }
        // The length said is believed only to refuse at once; the bytes
        // read are counted whatever it said.
        const std::uint64_t said = req.get_header_value<std::uint64_t>("Content-Length");
        bool tooLarge = said > largestSubmission;
        bool tooSlow = false;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(options_.bodySeconds);
        std::string body;
        // Called for each piece that arrives; returning false makes the reader stop and report
        // failure. The size is tested before appending, so body never grows past the limit. The
        // deadline is looked at only when a piece comes; a client that sends nothing at all is
        // ended by the read timeout.
        const bool read = !tooLarge && reader([&](const char* data, std::size_t length) {
            if (body.size() + length > largestSubmission) {
                tooLarge = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        // These flags are tested before read, which is also false when the lambda stopped the
        // transfer; the other order would answer every such case with 400. The status is 413
        // already when the library's own payload limit struck.
        if (tooLarge || res.status == 413)
            return sendError(res, 413, "The recording is larger than 1 MiB.");
        if (tooSlow)
            return sendError(res, 408,
                             "The recording took longer than " +
                                 std::to_string(options_.bodySeconds) + " s to arrive.");
        if (!read) return sendError(res, 400, "The recording could not be read whole.");
        submit(body, name, res);
    });

    http.Get("/api/boards", [this](const httplib::Request&, httplib::Response& res) {
        guarded(res, [&] {
            nlohmann::json boards = nlohmann::json::array();
            for (const Board& board : store_.boards())
                boards.push_back({{"id", board.id},
                                  {"title", boardTitle(board.id, options_.shippedBoard)},
                                  {"runs", board.runs},
                                  {"best", board.best}});
            sendJson(res, 200, {{"boards", boards}});
        });
    });

    http.Get("/api/boards/([0-9a-f]{64})/runs", [this](const httplib::Request& req,
                                                       httplib::Response& res) {
        // A limit of 0 is valid and gives an empty list. The bound of 2^40 on offset leaves ample
        // room for adding row numbers to it in 64 bits.
        const auto limit = number(req, "limit", pageRuns, mostListed);
        const auto offset = number(req, "offset", 0, std::int64_t(1) << 40);
        if (!limit || !offset)
            return sendError(res, 400, "limit is a whole number up to 1000, offset one from 0.");
        guarded(res, [&] {
            nlohmann::json runs = nlohmann::json::array();
            // A board without runs gives an empty array and 200, not 404.
            for (const StoredRun& stored : store_.runs(req.matches[1], *limit, *offset))
                runs.push_back(storedJson(stored));
            sendJson(res, 200, {{"board", std::string(req.matches[1])}, {"runs", runs}});
        });
    });

    http.Get(
        "/runs/([0-9a-f]{64})\\.rec", [this](const httplib::Request& req, httplib::Response& res) {
            guarded(res, [&] {
                const auto bytes = store_.recordingOf(req.matches[1]);
                if (!bytes) return sendError(res, 404, "There is no such run.");
                // The route lets through only 64 hexadecimal digits, so the file name can hold no
                // quote that would end the header's value early.
                res.set_header("Content-Disposition",
                               "attachment; filename=\"" + std::string(req.matches[1]) + ".rec\"");
                res.set_content(*bytes, "application/octet-stream");
            });
        });

    http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        page(req, options_.shippedBoard, res);
    });
    http.Get("/boards/([0-9a-f]{64})", [this](const httplib::Request& req, httplib::Response& res) {
        page(req, req.matches[1], res);
    });

    // What an operator's probe wants: that it answers, and how many
    // submissions it is taking now.
    http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        // Asks neither the store nor the verifier, so it answers even while the database is down.
        sendJson(res, 200, {{"ok", true}, {"submissions", submitting_.load()}});
    });

    // The web edition's manifest by its own type, so the page installs.
    http.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    // An empty site leaves /play unmounted. A folder that does not exist throws out of the
    // constructor, so the server does not start without it.
    if (!options_.site.empty() && !http.set_mount_point("/play", options_.site))
        throw std::runtime_error(options_.site + ": no such folder to serve under /play/");
}

std::string ChartServer::clientOf(const httplib::Request& req) const {
    const std::string& peer = req.remote_addr;
    // The peer must equal an entry of the list letter for letter; from any other peer the header
    // is ignored.
    const bool trusted = std::find(options_.trustedProxies.begin(), options_.trustedProxies.end(),
                                   peer) != options_.trustedProxies.end();
    if (!trusted || !req.has_header("X-Forwarded-For")) return peer;
    // The proxy adds the address it saw last; what comes before it is the
    // client's own say.
    const std::string forwarded = req.get_header_value("X-Forwarded-For");
    const std::size_t comma = forwarded.rfind(',');
    // From "a, b" this takes " b", and the trimming below leaves "b".
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    // When only spaces are left, find_first_not_of gives npos and the whole text is erased; the
    // next line's npos + 1 is then 0, which is valid on an empty string. The connection's address
    // is used instead.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? peer : last;
}

void ChartServer::submit(const std::string& body, const std::string& name, httplib::Response& res) {
    guarded(res, [&] {
        // No runs in the verdict means the recording was refused, and the sentence for it goes out
        // with 422. Past this point there is at least one run, which front() below relies on.
        Verdict verdict = verifier_.verify(body);
        if (verdict.runs.empty()) return sendError(res, 422, refusalSentence(verdict.refusal));
        // A name sent with the request replaces the one in each run of the recording; without one,
        // the verdict's names stand.
        if (!name.empty())
            for (Run& run : verdict.runs) run.name = name;
        const Added added = store_.add(body, verdict.runs);
        nlohmann::json runs = nlohmann::json::array();
        for (const StoredRun& stored : added.runs) runs.push_back(storedJson(stored));
        const std::string& board = verdict.runs.front().board;
        // 201 means at least one run was new, 200 that all were kept before, so the same recording
        // can be sent again without harm. The page is that of the first run's board.
        sendJson(
            res, added.anyNew ? 201 : 200,
            {{"runs", runs}, {"page", board == options_.shippedBoard ? "/" : "/boards/" + board}});
    });
}

void ChartServer::page(const httplib::Request& req, const std::string& board,
                       httplib::Response& res) {
    const auto offset = number(req, "offset", 0, std::int64_t(1) << 40);
    if (!offset) return sendError(res, 400, "offset is a whole number from 0.");
    guarded(res, [&] {
        PageOfBoard page;
        page.board = board;
        page.title = boardTitle(board, options_.shippedBoard);
        page.shippedBoard = options_.shippedBoard;
        page.offset = *offset;
        // Asks for one run more than a page shows, to learn whether another page follows without
        // counting. With 101 rows more is set and the last is dropped; with exactly 100 there is
        // no next page.
        page.runs = store_.runs(board, pageRuns + 1, *offset);
        page.more = std::int64_t(page.runs.size()) > pageRuns;
        if (page.more) page.runs.pop_back();
        page.others = store_.boards();
        res.set_content(boardPage(page), "text/html; charset=utf-8");
    });
}

template <class F>
void ChartServer::guarded(httplib::Response& res, F work) {
    // The details go to stderr, while the client gets a general sentence. Exceptions of other
    // types pass through to the library. An error that work answers itself with sendError returns
    // normally and is left alone.
    try {
        work();
    } catch (const StoreError& error) {
        std::fprintf(stderr, "garvolk-chart: %s\n", error.what());
        sendError(res, 503, "The chart's database cannot be reached now.");
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "garvolk-chart: %s\n", error.what());
        sendError(res, 503, "The chart cannot verify a run now.");
    }
}

}  // namespace chart
