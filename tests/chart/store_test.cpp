// SPDX-License-Identifier: GPL-2.0-or-later
// The store, on SQLite and on PostgreSQL with the same cases: runs kept once,
// ranked as the game's chart places them, listed, and their recordings kept
// byte for byte.

#include "chart/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support.h"
#include "chart/pool.h"
#include "chart_stores.h"
#include "postgres_cluster.h"

std::string sideName(const ::testing::TestParamInfo<Side>& info) {
    return info.param == Side::sqlite ? "SQLite" : "PostgreSQL";
}

chart::Run someRun(const std::string& id, int score, const std::string& board,
                   const std::string& name) {
    return chart::Run{
        std::string(64 - id.size(), '0') + id, board, name, score, 2, "completed", false, 65.5};
}

namespace {

class Store : public ::testing::TestWithParam<Side> {
  protected:
    void SetUp() override {
        std::string url;
        GARVOLK_FRESH_DATABASE(GetParam(), dir.path(), url);
        store = chart::openStore(url);
        again = chart::openStore(url);
    }
    WorkingDirectory dir;
    std::unique_ptr<chart::Store> store;
    std::unique_ptr<chart::Store> again;  // a second server on the same database
};

std::vector<std::int64_t> scoresOf(const std::vector<chart::StoredRun>& runs) {
    std::vector<std::int64_t> scores;
    for (const auto& r : runs) scores.push_back(r.run.score);
    return scores;
}

TEST_P(Store, ARunIsKeptOnceWithItsFirstNameAndRecording) {
    const chart::Added first = store->add("recording one", {someRun("a1", 300, "b1", "<Ann>")});
    EXPECT_TRUE(first.anyNew);
    ASSERT_EQ(first.runs.size(), 1u);
    EXPECT_EQ(first.runs[0].run, someRun("a1", 300, "b1", "<Ann>"));
    EXPECT_EQ(first.runs[0].rank, 1);
    EXPECT_EQ(first.runs[0].date.size(), 20u) << first.runs[0].date;

    // Sent again in a longer recording under another name: the same run, as
    // it was, beside one that is new.
    const chart::Added second = again->add(
        "recording two", {someRun("a1", 300, "b1", "Bob"), someRun("a2", 500, "b1", "Bob")});
    EXPECT_TRUE(second.anyNew);
    ASSERT_EQ(second.runs.size(), 2u);
    EXPECT_EQ(second.runs[0].run.name, "<Ann>");
    EXPECT_EQ(second.runs[0].rank, 2);
    EXPECT_EQ(second.runs[1].rank, 1);
    const chart::Added third = store->add("recording three", {someRun("a1", 300)});
    EXPECT_FALSE(third.anyNew);

    EXPECT_EQ(store->recordingOf(someRun("a1", 0).id), "recording one");
    EXPECT_EQ(again->recordingOf(someRun("a2", 0).id), "recording two");
    EXPECT_EQ(store->recordingOf(someRun("ff", 0).id), std::nullopt);
}

TEST_P(Store, RunsAreRankedByScoreAndEqualScoresInTheOrderSent) {
    const struct {
        const char* id;
        int score;
    } sent[] = {{"1", 200}, {"2", 500}, {"3", 200}, {"4", 800}, {"5", 200}, {"6", 500}};
    for (const auto& s : sent) store->add(std::string("rec ") + s.id, {someRun(s.id, s.score)});
    store->add("other board", {someRun("7", 900, "b2")});

    const auto all = again->runs("b1", 100, 0);
    EXPECT_EQ(scoresOf(all), (std::vector<std::int64_t>{800, 500, 500, 200, 200, 200}));
    std::vector<std::string> order;
    for (const auto& r : all) order.push_back(r.run.id.substr(63));
    EXPECT_EQ(order, (std::vector<std::string>{"4", "2", "6", "1", "3", "5"}));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].rank, std::int64_t(i + 1));

    const auto page = store->runs("b1", 2, 3);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].run.id, all[3].run.id);
    EXPECT_EQ(page[0].rank, 4);
    EXPECT_EQ(page[1].rank, 5);
    // The rank a new run is answered with is the one the board shows.
    const auto added = store->add("rec 8", {someRun("8", 200)});
    EXPECT_EQ(added.runs[0].rank, 7);
    EXPECT_TRUE(store->runs("b3", 10, 0).empty());

    const auto boards = again->boards();
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].id, "b1");
    EXPECT_EQ(boards[0].runs, 7);
    EXPECT_EQ(boards[0].best, 800);
    EXPECT_EQ(boards[1].id, "b2");
    EXPECT_EQ(boards[1].best, 900);
}

TEST_P(Store, ARecordingIsKeptByteForByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    bytes += std::string("\0'; DROP TABLE runs; --", 24);
    store->add(bytes, {someRun("b", 1, "b1", "Robert'); DROP TABLE runs;--")});
    EXPECT_EQ(again->recordingOf(someRun("b", 0).id), bytes);
    EXPECT_EQ(again->runs("b1", 1, 0).at(0).run.name, "Robert'); DROP TABLE runs;--");
}

INSTANTIATE_TEST_SUITE_P(Sides, Store, ::testing::Values(Side::sqlite, Side::postgresql), sideName);

}  // namespace

namespace {

// A store keeps no more connections than it is given: a call past them waits
// for one to come back rather than opening another.
TEST(StorePool, ACallPastTheMostConnectionsWaitsForOne) {
    std::atomic<int> opened{0};
    chart::Pool<int> pool([&] { return std::make_unique<int>(++opened); }, 1);
    std::atomic<int> got{0};
    std::thread waiter;
    {
        auto first = pool.take();
        waiter = std::thread([&] { got = *pool.take(); });
        // A pool that opened another would do it at once: watched for a
        // while, the waiter opens nothing while the one is out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (opened == 1 && got == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        EXPECT_EQ(got, 0) << "a call went on past the most connections";
    }
    waiter.join();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(got, 1);
}

}  // namespace
