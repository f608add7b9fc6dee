// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "chart/rate_limit.h"
#include "chart/store.h"
#include "chart/verifier.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The chart's HTTP interface: runs sent as recordings and proved by their
// replay, the boards as JSON and as a page, and the web edition beside them.
namespace chart {

// The most a submission may hold: a recording of hours of play is far less.
constexpr std::size_t largestSubmission = std::size_t(1) << 20;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8023;   // 0: any free port
    std::string site;  // the web edition's folder, served under /play/; "" for none
    int ratePerMinute = 10;
    std::vector<std::string> trustedProxies;  // whose X-Forwarded-For names the client
    std::string shippedBoard;                 // the digest of the shipped screens
    unsigned threads = 128;                   // connections answered at once
    // Submissions taken at once; past them one is answered 503 at once, so
    // the threads left answer the reads however many runs are sent.
    int mostSubmissions = 96;
    // The most a submission's body may take to arrive: a client trickling
    // it would hold its thread for as long as it liked.
    int bodySeconds = 60;
};

class ChartServer {
  public:
    ChartServer(Store& store, Verifier& verifier, ServerOptions options);
    ~ChartServer();
    ChartServer(const ChartServer&) = delete;
    ChartServer& operator=(const ChartServer&) = delete;

    // Binds the address; returns the port, or throws std::runtime_error.
    int bind();
    // Answers until stop(); returns false when the server failed.
    bool run();
    void stop();

  private:
    void routes();
    // The client's address: the connection's, or a trusted proxy's word.
    std::string clientOf(const httplib::Request& req) const;
    void submit(const std::string& body, const std::string& name, httplib::Response& res);
    void page(const httplib::Request& req, const std::string& board, httplib::Response& res);
    // Runs work; a database or a verifier that fails is answered 503.
    template <class F>
    void guarded(httplib::Response& res, F work);

    Store& store_;
    Verifier& verifier_;
    ServerOptions options_;
    RateLimit rate_;
    std::atomic<int> submitting_{0};
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace chart
