// SPDX-License-Identifier: GPL-2.0-or-later
// A thousand submissions from fifty clients at once, a tenth of them
// tampered, to garvolk-chart serve as it runs for real; the server killed
// with SIGKILL in the middle and started again on the same database. Every
// run answered 201 is there, every honest run once, every tampered one
// refused; on PostgreSQL two servers share the work and show one board.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "../support.h"
#include "chart_stores.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/screens_digest.h"
#include "device/backend/recording/sha256.h"
#include "played_games.h"
#include "postgres_cluster.h"
#include "programs.h"
#include "state/state.h"
#include "tamper.h"

namespace {

using nlohmann::json;

constexpr int submissions = 1000;
constexpr int clients = 50;
constexpr auto longestWait = std::chrono::seconds(90);

struct Submission {
    std::string bytes;
    bool honest = true;
    int status = 0;
    std::string runId;
};

class Load : public ::testing::TestWithParam<Side> {
  protected:
    void SetUp() override {
        played::smallScreenHere();
        GARVOLK_FRESH_DATABASE(GetParam(), dir.path(), url);
        board = recording::folderScreensDigest(".");
        // Each honest game played at another moment of the day: another run.
        for (int i = 0; i < submissions; ++i) {
            Submission s;
            s.honest = i % 10 != 9;
            s.bytes = played::record({played::Game{{"RRLL"}, 1.0 / 3, "P" + std::to_string(i)}},
                                     30000.0 + 7.0 * i);
            if (!s.honest) {
                recording::Recording rec = recording::readRecording(s.bytes);
                rec.ending->last.counters[1] += 100;
                s.bytes = tamper::encode(rec);
            }
            work.push_back(std::move(s));
        }
        resetState();
    }
    WorkingDirectory dir;
    std::string url, board;
    std::vector<Submission> work;
};

// The runs a server lists on the board, by id, each as often as listed.
std::multiset<std::string> listed(int port, const std::string& board) {
    httplib::Client client("127.0.0.1", port);
    std::multiset<std::string> ids;
    for (int offset = 0; offset <= submissions; offset += 500) {
        auto res = client.Get(
            ("/api/boards/" + board + "/runs?limit=500&offset=" + std::to_string(offset)).c_str());
        if (!res || res->status != 200) throw std::runtime_error("the board cannot be read");
        const json page = json::parse(res->body);
        for (const auto& run : page["runs"]) ids.insert(run["id"]);
    }
    return ids;
}

TEST_P(Load, EveryRunAnsweredIsKeptThroughAKillAndTwoServersShowOneBoard) {
    const std::string screens = dir.path().string();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    servers.push_back(std::make_unique<ServerProcess>(url, screens));
    // On PostgreSQL a second server shares the database and the clients.
    if (GetParam() == Side::postgresql)
        servers.push_back(std::make_unique<ServerProcess>(url, screens));

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ports;
    for (auto& s : servers) ports.push_back(s->port());
    int generation = 0;  // how many times a server was started again
    std::atomic<int> next{0}, answered{0};
    const auto deadline = std::chrono::steady_clock::now() + longestWait;

    auto client = [&](int number) {
        std::map<int, std::unique_ptr<httplib::Client>> connections;
        for (int i; (i = next++) < submissions;) {
            Submission& s = work[std::size_t(i)];
            // A submission the kill cut off is sent again to the server
            // started after it, as a player would send it again.
            while (s.status == 0 && std::chrono::steady_clock::now() < deadline) {
                int port = 0, seen = 0;
                {
                    std::lock_guard lock(mutex);
                    port = ports[std::size_t(number) % ports.size()];
                    seen = generation;
                }
                auto& c = connections[port];
                if (!c) {
                    c = std::make_unique<httplib::Client>("127.0.0.1", port);
                    c->set_read_timeout(60);
                }
                auto res = c->Post("/api/runs", s.bytes, "application/octet-stream");
                if (res) {
                    s.status = res->status;
                    const json body = json::parse(res->body, nullptr, false);
                    if (body.contains("runs")) s.runId = body["runs"][0]["id"];
                    ++answered;
                    changed.notify_all();
                } else {
                    // Refused at the door (the server killed, or a kept
                    // connection it closed): tried again at the next start, or
                    // soon.
                    std::unique_lock lock(mutex);
                    changed.wait_for(lock, std::chrono::milliseconds(50),
                                     [&] { return generation != seen; });
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) threads.emplace_back(client, i);

    {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, deadline, [&] { return answered >= submissions / 2; });
    }
    ASSERT_GE(answered, submissions / 2) << "half the submissions were never answered";
    servers[0]->killHard();
    servers[0] = std::make_unique<ServerProcess>(url, screens);
    {
        std::lock_guard lock(mutex);
        ports[0] = servers[0]->port();
        ++generation;
    }
    changed.notify_all();
    for (auto& t : threads) t.join();

    std::set<std::string> honestRuns;
    for (const Submission& s : work) {
        if (s.honest) {
            EXPECT_TRUE(s.status == 201 || s.status == 200) << s.status;
            honestRuns.insert(s.runId);
        } else {
            EXPECT_EQ(s.status, 422);
        }
    }
    EXPECT_EQ(honestRuns.size(), std::size_t(submissions - submissions / 10));
    const std::multiset<std::string> kept = listed(servers[0]->port(), board);
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), honestRuns);
    EXPECT_EQ(kept.size(), honestRuns.size()) << "a run is listed twice";
    if (servers.size() == 2) {
        EXPECT_EQ(listed(servers[1]->port(), board), kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, Load, ::testing::Values(Side::sqlite, Side::postgresql), sideName);

}  // namespace
