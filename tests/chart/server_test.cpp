// SPDX-License-Identifier: GPL-2.0-or-later
// The HTTP interface on 127.0.0.1, on both stores: a real game sent, stored,
// ranked, listed and downloaded; tampered recordings refused with their
// reasons and the board unchanged; the requests it refuses.

#include "chart/server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "../support.h"
#include "chart_stores.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/screens_digest.h"
#include "device/backend/recording/sha256.h"
#include "played_games.h"
#include "postgres_cluster.h"
#include "state/state.h"
#include "tamper.h"

namespace {

using nlohmann::json;
using played::Game;

// Taken from the build folder, so the tests start the programs built with them and not ones found
// on the PATH.
const std::string verifierProgram = std::string(GARVOLK_BINARY_DIR) + "/garvolk-chart-verifier";
const std::string hogProgram = std::string(GARVOLK_BINARY_DIR) + "/tests/chart/garvolk_chart_hog";
constexpr int memoryLimit = GARVOLK_VERIFY_MEMORY_MB;

// Every test runs once for each Side, on a fresh database. SetUp() only prepares the folder and
// the database; the test calls start() itself, since it chooses the limits, the proxies and the
// verifying program.
class Server : public ::testing::TestWithParam<Side> {
  protected:
    void SetUp() override {
        // The small screen has to be in place before the digest is taken, because the digest is
        // that of the current folder and the tests expect the runs' board to equal it.
        played::smallScreenHere();
        GARVOLK_FRESH_DATABASE(GetParam(), dir.path(), url);
        shipped = recording::folderScreensDigest(".");
    }
    void TearDown() override {
        // stop() comes first because the thread sits in run(), and a join before it would wait for
        // ever. Both are checked since a test can fail before start() has made them, and a thread
        // still joinable when destroyed ends the whole program.
        if (server) server->stop();
        if (serving.joinable()) serving.join();
        resetState();
    }
    // With the defaults no test here expects a 429: the tampering test sends eight submissions in
    // a row at rate 0.
    void start(int rate = 0, std::vector<std::string> proxies = {}, int mostSubmissions = 96,
               const std::string& program = verifierProgram, int wallSeconds = 30) {
        store = chart::openStore(url);
        verifier = std::make_unique<chart::Verifier>(
            program, chart::Limits{10, memoryLimit, wallSeconds}, 4);
        chart::ServerOptions options;
        // Port 0 lets the system pick a free one, so that tests running side by side do not
        // collide; bind() returns the number picked.
        options.port = 0;
        options.ratePerMinute = rate;
        options.trustedProxies = std::move(proxies);
        options.shippedBoard = shipped;
        options.threads = 8;
        options.mostSubmissions = mostSubmissions;
        // Read from the field here and not again, so a test that wants another deadline sets
        // bodySeconds before it calls start().
        options.bodySeconds = bodySeconds;
        // A stand of two small files for the web edition, which the server answers under /play/.
        std::filesystem::create_directory(dir.path() / "site");
        dir.write("site/index.html", "<!DOCTYPE html><title>the web edition</title>");
        dir.write("site/manifest.webmanifest", "{}");
        options.site = (dir.path() / "site").string();
        server = std::make_unique<chart::ChartServer>(*store, *verifier, options);
        // Bound before the thread starts, so the port is known when the client is made and no
        // other thread writes it.
        port = server->bind();
        serving = std::thread([this] { server->run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        // Longer than the verifier's usual 30 s, so a slow verification ends in an answer to check
        // and not in the client giving up.
        client->set_read_timeout(60);
    }
    httplib::Result post(const std::string& body, const std::string& query = "",
                         const httplib::Headers& headers = {}) {
        // The query is joined to the path as it stands: it brings its own question mark and is
        // already percent-encoded.
        return client->Post(("/api/runs" + query).c_str(), headers, body,
                            "application/octet-stream");
    }
    // Sends the head of a submission and as much noise as a server reading
    // 1 MiB needs to refuse it, and reads the answer: what a client whose
    // body is too large is told before it has sent it all.
    std::string rawAnswer(const std::string& lengthHeader) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An empty answer holds no status line, so the caller's search for one fails the test.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return "";
        }
        // After 30 s without a byte recv() returns -1, which ends the loop below, so a server that
        // never answers fails the test and does not hang it.
        const timeval patience = {30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        // lengthHeader is set between two other headers, so it must end with its own line break.
        std::string request = "POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\n" + lengthHeader +
                              "Content-Type: application/octet-stream\r\n\r\n";
        const bool chunked = lengthHeader.find("chunked") != std::string::npos;
        // 1052672 bytes: 4096 more than 1 MiB, yet about half of the 2097152 that the caller
        // announces as the length.
        const std::string noise((1 << 20) + 4096, 'Z');
        if (chunked) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", noise.size());
            // The chunk's size goes before it in hexadecimal, here 101000. The empty chunk that
            // would close the body is never sent, so the answer has to come from the size already
            // read.
            request += size + noise + "\r\n";
        } else {
            request += noise;
        }
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string answer;
        char buffer[4096];
        // The blank line after the headers is looked for before each recv(); once it has come,
        // another read could wait out the whole patience for nothing.
        for (ssize_t n; answer.find("\r\n\r\n") == std::string::npos &&
                        (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, std::size_t(n));
        ::close(fd);
        return answer;
    }
    // EXPECT and not ASSERT, which needs a function returning void. Without an answer the result
    // is a null value, and a body that is not JSON makes parse() throw, which fails the test.
    json getJson(const std::string& path) {
        auto res = client->Get(path.c_str());
        EXPECT_TRUE(res) << path;
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return json::parse(res->body);
    }

    // Members go in the reverse of this order, so the client and the server are gone before the
    // verifier and the store the server was made from, and the folder goes last.
    WorkingDirectory dir;
    std::string url, shipped;
    std::unique_ptr<chart::Store> store;
    std::unique_ptr<chart::Verifier> verifier;
    std::unique_ptr<chart::ChartServer> server;
    std::thread serving;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
    int bodySeconds = 60;
};

TEST_P(Server, ARealGameIsSentStoredRankedListedAndDownloaded) {
    start();
    const std::string bytes = played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}});
    auto sent = post(bytes);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 201) << sent->body;
    const json answer = json::parse(sent->body);
    // The size is asserted before the first run is taken, because indexing a const JSON array past
    // its end is not checked.
    ASSERT_EQ(answer["runs"].size(), 1u);
    const json run = answer["runs"][0];
    EXPECT_EQ(run["name"], "Ann");
    EXPECT_EQ(run["board"], shipped);
    EXPECT_EQ(run["ending"], "completed");
    EXPECT_EQ(run["screens"], 1);
    EXPECT_EQ(run["display"], "text");
    EXPECT_EQ(run["rank"], 1);
    EXPECT_GT(run["score"].get<int>(), 0);
    EXPECT_EQ(answer["page"], "/");
    const std::string id = run["id"];

    // The same recording again is the same runs, already kept.
    auto again = post(bytes);
    ASSERT_TRUE(again);
    // 201 is for a recording that brought a new run, 200 for one whose runs were all there before.
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json::parse(again->body)["runs"], answer["runs"]);

    const json boards = getJson("/api/boards");
    ASSERT_EQ(boards["boards"].size(), 1u);
    EXPECT_EQ(boards["boards"][0]["id"], shipped);
    EXPECT_EQ(boards["boards"][0]["title"], "shipped screens");
    EXPECT_EQ(boards["boards"][0]["runs"], 1);
    EXPECT_EQ(boards["boards"][0]["best"], run["score"]);

    const json listed = getJson("/api/boards/" + shipped + "/runs?limit=10&offset=0");
    ASSERT_EQ(listed["runs"].size(), 1u);
    EXPECT_EQ(listed["runs"][0]["id"], id);
    EXPECT_EQ(listed["runs"][0]["rank"], 1);

    auto recording = client->Get(("/runs/" + id + ".rec").c_str());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->status, 200);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the binary bytes.
    EXPECT_TRUE(recording->body == bytes) << "the recording comes back byte for byte";

    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // What follows the # stays in the browser and is not sent with the request, so the play page
    // reads the recording's address itself.
    EXPECT_NE(page->body.find("/play/index.html#watch=/runs/" + id + ".rec"), std::string::npos);
    EXPECT_NE(page->body.find("cannot tell whether a person or a program"), std::string::npos);
    // The watch link's page is the web edition's, served beside the board.
    auto play = client->Get("/play/index.html");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->status, 200);
    EXPECT_NE(play->body.find("the web edition"), std::string::npos);
    auto manifest = client->Get("/play/manifest.webmanifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->get_header_value("Content-Type"), "application/manifest+json");
}

TEST_P(Server, ANameAskedForIsTheRunsNameAndShownAsText) {
    start();
    auto sent = post(played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}}),
                     "?name=%3Cscript%3EZo%C3%AB%3C/script%3E");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 201) << sent->body;
    // The name in the query replaces Ann, the one typed in the game. %C3%AB is the two bytes of
    // one letter, and the JSON carries the brackets unescaped.
    EXPECT_EQ(json::parse(sent->body)["runs"][0]["name"], "<script>Zo\xc3\xab</script>");
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("&lt;script&gt;Zo\xc3\xab&lt;/script&gt;"), std::string::npos);
    // This looks at the whole page, so a bare script tag of the page's own would fail it too.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
}

TEST_P(Server, TamperedRecordingsAreRefusedWithTheirReasonsAndTheBoardUnchanged) {
    start();
    const std::string honest = played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}});
    // One honest run is stored first, so that the comparison at the end is with a board that has
    // something to lose.
    ASSERT_EQ(post(honest)->status, 201);
    const json before = getJson("/api/boards");
    const recording::Recording rec = recording::readRecording(honest);
    auto changed = [&](const std::function<void(recording::Recording&)>& change) {
        return tamper::changed(rec, change);
    };
    // Each of these is small enough to be taken in and judged, hence 422; the two sent by
    // rawAnswer() below are refused for their size, hence 413.
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"a key changed", changed([](recording::Recording& r) {
             // The length is given because the key begins with a zero byte, at which a string made
             // from the literal alone would end, empty.
             tamper::firstKeyBecomes(r, std::string("\0M", 2), std::string("\0H", 2));
         }),
         422},
        {"the score's counter changed",
         changed([](recording::Recording& r) { r.ending->last.counters[1] += 1000; }), 422},
        {"not a recording", "GARVOLK recording?\n", 422},
        {"a zlib bomb", tamper::zlibBomb(60, recording::largestFile), 422},
        {"a wait for ever", tamper::endlessWait(), 422},
    };
    for (const auto& c : cases) {
        auto res = post(c.bytes);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        const json error = json::parse(res->body);
        EXPECT_TRUE(error["error"].is_string()) << c.what;
        // More than 20 characters: a reason someone can read, not just a code word.
        EXPECT_GT(error["error"].get<std::string>().size(), 20u) << c.what;
    }
    // 2 MiB of noise is refused before it is read whole: the answer comes
    // while most of it is still unsent.
    EXPECT_NE(rawAnswer("Content-Length: 2097152\r\n").find("HTTP/1.1 413"), std::string::npos);
    // No length is announced here, so the server can only find the body too large by counting what
    // arrives.
    EXPECT_NE(rawAnswer("Transfer-Encoding: chunked\r\n").find("HTTP/1.1 413"), std::string::npos);
    EXPECT_EQ(getJson("/api/boards"), before);
}

TEST_P(Server, ReadsAreAnsweredWhileARunIsVerified) {
    // A verifier that takes its whole time, 2 s, and is ended.
    start(0, {}, 1, hogProgram, 2);
    std::atomic<bool> verified{false};
    std::thread slow([&] {
        // A client of its own, since the main thread goes on using the fixture's while this
        // request waits for its answer.
        httplib::Client other("127.0.0.1", port);
        other.set_read_timeout(60);
        auto res = other.Post("/api/runs", "sleep", "application/octet-stream");
        verified = true;
        EXPECT_TRUE(res);
        if (res) {
            // A verification ended at its time limit is answered like a recording that was
            // refused.
            EXPECT_EQ(res->status, 422) << res->body;
        }
    });
    // Once the server says it is taking the slow one, one more is turned
    // away at once, while the board is answered all the while.
    bool taken = false;
    // Also stops when the slow request has ended, since the count could then no longer reach 1.
    for (int looks = 0; looks < 10000 && !taken && !verified; ++looks)
        taken = getJson("/healthz")["submissions"] == 1;
    ASSERT_TRUE(taken);
    auto turnedAway = post(played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}}));
    ASSERT_TRUE(turnedAway);
    // start() allowed one submission at a time and the slow one holds that place, so even an
    // honest recording is turned away.
    EXPECT_EQ(turnedAway->status, 503) << turnedAway->body;
    EXPECT_EQ(turnedAway->get_header_value("Retry-After"), "1");
    EXPECT_FALSE(verified) << "the slow verification ended before another was turned away";
    const json boards = getJson("/api/boards");
    EXPECT_TRUE(boards["boards"].is_array());
    // The thread uses the flag above by reference, so it must end before the test returns.
    slow.join();
    EXPECT_EQ(getJson("/healthz")["ok"], true);
}

TEST_P(Server, RequestsOutsideTheInterfaceAreRefusedInJson) {
    start(2, {"127.0.0.1"});
    const std::string bytes = played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}});
    // The requests are held as functions and sent in this order, which matters: the first one
    // accepted stores the run and gets 201, and later ones with the same recording get 200.
    const struct {
        const char* what;
        std::function<httplib::Result()> request;
        int status;
    } cases[] = {
        {"a name too long", [&] { return post(bytes, "?name=" + std::string(33, 'x')); }, 400},
        {"a name with a control", [&] { return post(bytes, "?name=a%07b"); }, 400},
        {"a packed body",
         [&] {
             // The recording is not really packed; the header alone has to bring the refusal.
             return post(bytes, "", {{"Content-Encoding", "gzip"}});
         },
         415},
        {"a limit not a number",
         [&] { return client->Get(("/api/boards/" + shipped + "/runs?limit=x").c_str()); }, 400},
        {"no such run", [&] { return client->Get(("/runs/" + shipped + ".rec").c_str()); }, 404},
        {"no such address", [&] { return client->Get("/api/nothing"); }, 404},
        // Two a minute from each client the proxy names; reads are not counted.
        {"first from one",
         [&] {
             return post(bytes, "", {{"X-Forwarded-For", "127.0.0.11"}});
         },
         201},
        {"second from one",
         [&] {
             return post(bytes, "", {{"X-Forwarded-For", "127.0.0.11"}});
         },
         200},
        {"third from one",
         [&] {
             // This recording is already kept and would get 200, so the 429 shows that repeats
             // count towards the two a minute as well.
             return post(bytes, "", {{"X-Forwarded-For", "127.0.0.11"}});
         },
         429},
        {"first from another",
         [&] {
             return post(bytes, "", {{"X-Forwarded-For", "127.0.0.66, 127.0.0.12"}});
         },
         200},
    };
    for (const auto& c : cases) {
        auto res = c.request();
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        EXPECT_TRUE(json::parse(res->body).is_object()) << c.what;
        if (c.status >= 400) {
            EXPECT_TRUE(json::parse(res->body)["error"].is_string()) << c.what;
        }
        if (c.status == 429) {
            // A missing header gives an empty string, on which stoi() throws, so that fails the
            // test too.
            EXPECT_GE(std::stoi(res->get_header_value("Retry-After")), 1);
        }
    }
}

TEST_P(Server, AForwardedAddressFromAPeerNotTrustedIsNotBelieved) {
    // One a minute and no proxy named: both requests count against 127.0.0.1. Were the header
    // believed, the second would be another client's and get 200.
    start(1);
    const std::string bytes = played::record({Game{{"RRLL"}, 1.0 / 3, "Ann"}});
    auto first = post(bytes, "", {{"X-Forwarded-For", "127.0.0.11"}});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201) << first->body;
    // Another address said is still the same connection's.
    auto second = post(bytes, "", {{"X-Forwarded-For", "127.0.0.12"}});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 429) << second->body;
}

TEST_P(Server, ABodyTrickledPastItsDeadlineIsRefusedAndItsThreadFreed) {
    bodySeconds = 1;
    start();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // 4096 bytes are announced and at most 200 follow, so the body is never complete and only the
    // one-second deadline can end the request.
    const std::string head =
        "POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4096\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
    // A byte every tenth of a second, far less than the body, until the
    // server answers or 20 s have passed.
    std::atomic<bool> answered{false};
    // Sent from a second thread, so that this one can wait in recv() for an answer that comes in
    // the middle of the body.
    std::thread trickle([&] {
        for (int bytes = 0; bytes < 200 && !answered; ++bytes) {
            // Once the server has closed the connection send() fails; MSG_NOSIGNAL makes that an
            // error to stop at and not a signal that ends the tests.
            if (::send(fd, "G", 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Longer than the 20 s the trickle can last, so the sending is over before the reading gives
    // up.
    const timeval patience = {30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; answer.find("\r\n\r\n") == std::string::npos &&
                    (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, std::size_t(n));
    // Set before the join so that the trickle stops early, and the socket is closed only after the
    // join so that the thread never writes to a descriptor closed under it.
    answered = true;
    trickle.join();
    ::close(fd);
    // Searching back from position 0 finds the text only at the very start of the answer.
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    // The refused request has given back its place among the submissions.
    EXPECT_EQ(getJson("/healthz")["submissions"], 0);
}

// sideName(), defined in store_test.cpp, ends each test's name with SQLite or PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Sides, Server, ::testing::Values(Side::sqlite, Side::postgresql),
                         sideName);

}  // namespace
