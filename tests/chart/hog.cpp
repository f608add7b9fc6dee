// SPDX-License-Identifier: GPL-2.0-or-later
// Stands in for the verifier where a test needs one that breaks its limits:
// limited as the verifier is, it then does what its input says (spin: take
// the processor; eat: take memory; sleep: wait for ever; open: shut in, try
// to open a file and say whether it could).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart/prison.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    chart::Limits limits;
    limits.cpuSeconds = std::atoi(argv[2]);
    limits.memoryMegabytes = std::atoi(argv[4]);
    chart::limitItself(limits);
    char mode[16] = {};
    const ssize_t got = ::read(0, mode, sizeof mode - 1);
    const std::string what(mode, got > 0 ? std::size_t(got) : 0);
    if (what == "spin") {
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
    }
    if (what == "eat") {
        std::vector<char*> kept;
        for (;;) {
            char* block = static_cast<char*>(std::malloc(1 << 20));
            if (!block) {
                std::puts("{\"error\": \"its replay needed more memory than the limit\"}");
                return 0;
            }
            std::memset(block, 1, 1 << 20);
            kept.push_back(block);
        }
    }
    if (what == "sleep")
        for (;;) pause();
    if (what == "open") {
        chart::shutIn();
        const bool opened = std::fopen("/etc/hostname", "r") != nullptr;
        std::printf("{\"error\": \"%s\"}\n", opened ? "opened" : "refused");
        // Shut in, it ends as the verifier does: at once.
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (what == "environment") {
        std::printf("{\"error\": \"%s\"}\n", std::getenv("PGPASSWORD") ? "given" : "none");
        return 0;
    }
    return 3;
}
