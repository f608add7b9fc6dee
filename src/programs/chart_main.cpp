// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk-chart: the shared chart's server, which believes no run it is not
// shown by replaying it, and its two clients, check and submit.

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "chart/names.h"
#include "chart/server.h"
#include "chart/store.h"
#include "chart/submit.h"
#include "chart/verifier.h"
#include "device/backend/recording/screens_digest.h"
#include "device/play_folder.h"
#include "launcher/install_paths.h"

namespace fs = std::filesystem;

#ifndef GARVOLK_VERSION
#error "GARVOLK_VERSION names the program's version"
#endif
#ifndef GARVOLK_VERIFIER_FROM_CHART
#error "GARVOLK_VERIFIER_FROM_CHART names the verifier program relative to garvolk-chart"
#endif

namespace {

const char* const usageText =
    "usage: garvolk-chart serve [--listen HOST:PORT] [--database URL] [--site DIR]\n"
    "                           [--screens DIR] [--rate N] [--trust-proxy ADDRESS]...\n"
    "                           [--verify-cpu-seconds N] [--verify-memory-megabytes N]\n"
    "                           [--verifications N]\n"
    "       garvolk-chart check FILE\n"
    "       garvolk-chart submit FILE --to URL [--name NAME]\n"
    "       garvolk-chart --help | --version\n";

// Exit codes: 1 when a recording is refused or cannot be read, 2 for wrong usage, a failed start
// or a submission that could not be sent.
constexpr int refused = 1;
constexpr int cannotStart = 2;

// Returns the exit code so that callers can write "return usage(...)". The reason, when there is
// one, goes before the usage text, both to stderr.
int usage(const std::string& why = "") {
    if (!why.empty()) std::fprintf(stderr, "garvolk-chart: %s\n", why.c_str());
    std::fputs(usageText, stderr);
    return cannotStart;
}

// The options of a command: each --name takes one value.
class Options {
  public:
    // Reads name and value pairs beginning at index from: 1 for serve, 2 for check and submit,
    // whose file name stands first. Names are not checked here, since each command knows its own;
    // what a command does not take is caught by done().
    Options(const std::vector<std::string>& args, std::size_t from) {
        for (std::size_t i = from; i < args.size(); i += 2) {
            // rfind with position 0 tests only the start of the text. The second test catches a
            // last option without its value, before args[i + 1] is read.
            if (args[i].rfind("--", 0) != 0 || i + 1 == args.size())
                throw std::invalid_argument("\"" + args[i] + "\" wants a value or is unknown");
            values_.emplace_back(args[i], args[i + 1]);
        }
    }
    std::optional<std::string> take(const std::string& name) {
        std::vector<std::string> all = takeAll(name);
        // Goes through takeAll so that a repeated option is seen and refused, instead of one of
        // its values silently winning.
        if (all.size() > 1) throw std::invalid_argument(name + " is given twice");
        if (all.empty()) return std::nullopt;
        return all.front();
    }
    std::vector<std::string> takeAll(const std::string& name) {
        std::vector<std::string> found;
        for (auto it = values_.begin(); it != values_.end();) {
            if (it->first == name) {
                found.push_back(it->second);
                // Taken options are erased, and erase returns the next position, so the iterator
                // advances only in the other branch. What remains in values_ is what no one has
                // asked for.
                it = values_.erase(it);
            } else {
                ++it;
            }
        }
        return found;
    }
    // The fallback is returned as it is; the range from least to most, both ends included, applies
    // only to a value that was given.
    int number(const std::string& name, int fallback, int least, int most) {
        const auto text = take(name);
        if (!text) return fallback;
        std::size_t used = 0;
        int n = 0;
        try {
            n = std::stoi(*text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stoi stops at the first character it cannot use, so the whole text must have been
        // consumed: for "12x" used is 2 while the size is 3, and the value is refused.
        if (used != text->size() || n < least || n > most)
            throw std::invalid_argument(name + " is a whole number from " + std::to_string(least) +
                                        " to " + std::to_string(most));
        return n;
    }
    // To be called after the last take: before that, options the command does know would still be
    // in the list and be reported as unknown.
    void done() const {
        if (!values_.empty()) throw std::invalid_argument("unknown option " + values_[0].first);
    }

  private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// The verifier is built beside this program and installed with the game's
// private programs.
std::string verifierProgram() {
    const fs::path own = ownFolder();
    const fs::path built = own / "garvolk-chart-verifier";
    if (fs::exists(built)) return built.string();
    // The configured path is relative to this program's folder; lexically_normal folds its ".."
    // parts by text alone, without looking at the disk. Nothing here checks that the program
    // exists.
    return (own / GARVOLK_VERIFIER_FROM_CHART).lexically_normal().string();
}

// The shipped screens: the build's play folder, else the install's data.
std::string shippedScreens() {
    const fs::path own = ownFolder();
    const fs::path built = builtBeside(own).data;
    // The first screen is the sign that a play folder is really there; the folder's mere existence
    // would not show that it holds any screens.
    if (fs::exists(built / screenFileName(1))) return built.string();
    return installBeside(own).data.string();
}

std::string defaultDatabase() {
    // A sibling of the player's data folder, not a file inside it: with ~/.local/share/garvolk as
    // that folder, the database is ~/.local/share/garvolk-chart/chart.db.
    return "sqlite:" + (playerDataFolder().parent_path() / "garvolk-chart" / "chart.db").string();
}

chart::Limits limitsFrom(Options& options) {
    chart::Limits limits;
    limits.cpuSeconds = options.number("--verify-cpu-seconds", limits.cpuSeconds, 1, 3600);
    limits.memoryMegabytes =
        options.number("--verify-memory-megabytes", limits.memoryMegabytes, 0, 1 << 20);
    // The wall clock limit grows with the processor limit, or a longer allowance could be cut
    // short by it: 60 processor seconds give at least 180 on the clock. The largest value, 3600,
    // gives 10800.
    limits.wallSeconds = std::max(limits.wallSeconds, 3 * limits.cpuSeconds);
    return limits;
}

std::optional<std::string> readWhole(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = path + ": it cannot be read";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes did arrive; gcount
    // tells that case from the real end. A file of 70000 bytes comes as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, std::size_t(in.gcount()));
        // Tested after each block, so an oversized file costs at most one block beyond the limit
        // in memory. A file of exactly the limit is accepted.
        if (bytes.size() > chart::largestSubmission) {
            why = path + ": it is larger than 1 MiB, more than a chart takes";
            return std::nullopt;
        }
    }
    return bytes;
}

int serve(Options& options) {
    // Threads by the hundred each with an arena of its own would keep what
    // they freed: a few arenas serve them all.
    mallopt(M_ARENA_MAX, 4);
    chart::ServerOptions serverOptions;
    if (const auto listen = options.take("--listen")) {
        // The last colon splits host from port, because an IPv6 address has colons of its own:
        // [::1]:8080 gives the host [::1] and the port 8080.
        const std::size_t colon = listen->rfind(':');
        if (colon == std::string::npos) throw std::invalid_argument("--listen is HOST:PORT");
        serverOptions.host = listen->substr(0, colon);
        const std::string port = listen->substr(colon + 1);
        std::size_t used = 0;
        // Stays -1 when stoi throws, so an empty port, as in "localhost:", fails the range test
        // below.
        int n = -1;
        try {
            n = std::stoi(port, &used);
        } catch (const std::exception&) {
        }
        if (used != port.size() || n < 0 || n > 65535)
            throw std::invalid_argument("--listen's port is a number from 0 to 65535");
        serverOptions.port = n;
        if (serverOptions.host.size() > 2 && serverOptions.host.front() == '[')
            serverOptions.host = serverOptions.host.substr(1, serverOptions.host.size() - 2);
    }
    const std::string database = options.take("--database").value_or(defaultDatabase());
    serverOptions.site = options.take("--site").value_or("");
    const std::string screens = options.take("--screens").value_or(shippedScreens());
    serverOptions.ratePerMinute = options.number("--rate", 10, 0, 1000000);
    serverOptions.trustedProxies = options.takeAll("--trust-proxy");
    const chart::Limits limits = limitsFrom(options);
    // hardware_concurrency may return 0 when the count is unknown; at least one verification must
    // be able to run.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int verifications = options.number("--verifications", int(cores), 1, 1024);
    // Before the database is opened or the port bound, so a mistyped option ends the command
    // without touching either.
    options.done();

    if (!fs::exists(fs::path(screens) / screenFileName(1)))
        throw std::runtime_error(screens + ": no shipped screens there (--screens DIR)");
    serverOptions.shippedBoard = recording::folderScreensDigest(screens);
    const std::string verifierPath = verifierProgram();
    // Tested at the start, so that a missing verifier is reported to whoever starts the server and
    // not first met when a recording arrives.
    if (::access(verifierPath.c_str(), X_OK) != 0)
        throw std::runtime_error(verifierPath + ": the verifier program is not there");

    // The order of these three matters: the server is given the store and the verifier, and locals
    // are destroyed in reverse, so it goes before both.
    std::unique_ptr<chart::Store> store = chart::openStore(database);
    chart::Verifier verifier(verifierPath, limits, unsigned(verifications));
    chart::ChartServer chartServer(*store, verifier, serverOptions);
    // The port returned is the one printed below, which matters when port 0 was asked for and the
    // system chose.
    const int port = chartServer.bind();
    // TERM and INT end the serving: one thread waits for them, and every
    // thread the server starts inherits them blocked.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    // sigwait needs the signals blocked; otherwise their default action would end the process
    // before the waiter could stop the server.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the whole server.
    signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> finished = false;
    std::thread waiter([&] {
        int caught = 0;
        sigwait(&ending, &caught);
        // The server's loop takes no stop asked before it has begun, as one
        // may be when TERM comes the moment the address is out: it is asked
        // again until the loop has ended.
        while (!finished) {
            chartServer.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::printf("garvolk-chart: serving http://%s:%d/\n", serverOptions.host.c_str(), port);
    // Into a pipe or a file stdout is buffered, and the address would not reach a program waiting
    // for it while the server runs.
    std::fflush(stdout);
    const bool served = chartServer.run();
    // Set before the join: the waiter's loop ends only on this flag. The waiter uses this
    // function's locals by reference, so it must be joined before they go.
    finished = true;
    // Ended some other way, the waiter is woken to end too.
    if (!served) kill(getpid(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}

int check(const std::string& path, Options& options) {
    const chart::Limits limits = limitsFrom(options);
    options.done();
    std::string why;
    const auto bytes = readWhole(path, why);
    if (!bytes) {
        // An unreadable file is answered in JSON on stdout, like a verdict, so a caller parses one
        // format in both cases.
        std::printf("%s\n", nlohmann::json{{"error", chart::refusalSentence(why)}}.dump(2).c_str());
        return refused;
    }
    chart::Verifier verifier(verifierProgram(), limits, 1);
    const chart::Verdict verdict = verifier.verify(*bytes);
    std::printf("%s\n", chart::answerJson(verdict).dump(2).c_str());
    // Success means the verdict holds at least one run; an empty list is a refusal.
    return verdict.runs.empty() ? refused : 0;
}

int submit(const std::string& path, Options& options) {
    const auto to = options.take("--to");
    const std::optional<std::string> asked = options.take("--name");
    options.done();
    if (!to) return usage("submit needs --to URL");
    // Checked here so that a bad name costs neither reading the file nor a trip to the server.
    if (asked && !chart::acceptableName(*asked))
        return usage("a name is 1 to 32 printable characters");
    const std::string name = asked.value_or("");
    std::string why;
    const auto bytes = readWhole(path, why);
    if (!bytes) {
        std::fprintf(stderr, "garvolk-chart: %s\n", why.c_str());
        return refused;
    }
    // Said before anything is sent, and on stderr so that it stays out of the report on stdout.
    std::fprintf(stderr,
                 "garvolk-chart: the recording holds the chart it was played with (the names and "
                 "scores of %s); the server keeps it for anyone to download\n",
                 chartFile);
    const chart::Sent sent = chart::sendRecording(*to, *bytes, name);
    // A failure here means the exchange itself did not work, hence the code for not starting; an
    // answer that declines the recording ends with refused below.
    if (!sent.failure.empty()) {
        std::fprintf(stderr, "garvolk-chart: %s: %s\n", to->c_str(), sent.failure.c_str());
        return cannotStart;
    }
    std::string report;
    try {
        report = chart::sentReport(*to, sent);
    } catch (const nlohmann::json::exception&) {
        // Something other than a chart may answer at the address given. Only the report is
        // replaced; the HTTP status still decides the stream and the exit code.
        report = "the server's answer is not a chart's\n";
    }
    std::fputs(report.c_str(), sent.status == 200 || sent.status == 201 ? stdout : stderr);
    return sent.status == 200 || sent.status == 201 ? 0 : refused;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("garvolk-chart %s\n", GARVOLK_VERSION);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(usageText, stdout);
        return 0;
    }
    try {
        if (args[0] == "serve") {
            Options options(args, 1);
            return serve(options);
        }
        // Without a file name these two fall through to the usage text, so args[1] exists wherever
        // it is read.
        if ((args[0] == "check" || args[0] == "submit") && args.size() >= 2) {
            Options options(args, 2);
            return args[0] == "check" ? check(args[1], options) : submit(args[1], options);
        }
        return usage();
    } catch (const std::invalid_argument& error) {
        return usage(error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "garvolk-chart: %s\n", error.what());
        return cannotStart;
    }
}
