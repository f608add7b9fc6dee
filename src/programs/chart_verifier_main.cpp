// SPDX-License-Identifier: GPL-2.0-or-later
// The chart server's prisoner: reads one recording on its input, replays it
// under the limits it is given and shut in, and writes what the replay proved
// on its output, as JSON. The server starts it afresh for every recording.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/prison.h"
#include "chart/verdict.h"

namespace {

// A little more than the server takes, so a longer input is seen as such.
constexpr std::size_t mostInput = (std::size_t(1) << 20) + 1;

int usage() {
    std::fputs("usage: garvolk-chart-verifier --cpu-seconds N --memory-megabytes N\n", stderr);
    return 2;
}

bool readAll(std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) return false;
        bytes.append(buffer, std::size_t(n));
        if (bytes.size() > mostInput) return true;
    }
}

void answer(const chart::Verdict& verdict) {
    const std::string text = chart::verdictJson(verdict).dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    chart::Limits limits;
    if (args.size() != 4 || args[0] != "--cpu-seconds" || args[2] != "--memory-megabytes")
        return usage();
    try {
        limits.cpuSeconds = std::stoi(args[1]);
        limits.memoryMegabytes = std::stoi(args[3]);
        chart::limitItself(limits);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "garvolk-chart-verifier: %s\n", error.what());
        return 2;
    }
    std::string bytes;
    if (!readAll(bytes)) {
        std::fputs("garvolk-chart-verifier: the recording could not be read\n", stderr);
        return 1;
    }
    chart::Verdict verdict;
    try {
        chart::shutIn();
        verdict = chart::verdictOf(bytes);
    } catch (const std::bad_alloc&) {
        verdict.refusal = "its replay needed more than " + std::to_string(limits.memoryMegabytes) +
                          " MB, the verifier's limit";
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "garvolk-chart-verifier: %s\n", error.what());
        return 1;
    }
    answer(verdict);
    // Its answer out, the prisoner ends at once: nothing it holds is the
    // server's, and what would run at exit (a sanitizer's leak check among
    // it) needs calls its filter refuses.
    std::_Exit(0);
}
