// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "device/backend/recording/recording.h"
#include "device/backend/scripted/scripted_machine.h"
#include "device/error.h"

// What every fuzz target shares: a folder of its own for the files the game
// opens by name, and the check that an input ended the way the game may end.

// A scratch folder in memory where there is one (the chart's save syncs its
// file, which costs nothing there), removed when the target exits.
inline void enterScratchFolder() {
    static std::filesystem::path folder;
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "garvolk-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("garvolk fuzz: no scratch folder");
        std::abort();
    }
    folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A broken promise of the game: the fuzzer keeps the input that led to it.
[[noreturn]] inline void broken(std::string_view what) {
    std::fprintf(stderr, "garvolk fuzz: %.*s\n", int(what.size()), what.data());
    std::abort();
}

inline void expect(bool holds, std::string_view what) {
    if (!holds) broken(what);
}

// Runs a piece of the game to one of its own ends: it returns, waits for a key
// the script does not have, or ends in a numbered error, a new game or the end
// of the program. Anything else escapes and is a finding.
template <typename Action>
void playToAnEnd(Action&& action) {
    try {
        action();
    } catch (const GameError&) {
    } catch (const ProgramEnd&) {
    } catch (const NewGame&) {
    } catch (const ScriptExhausted&) {
    }
}

// The answers a recording holds. A replay of more than a game of some minutes
// holds would only take longer, so the targets that replay leave them out.
constexpr std::uint64_t mostAnswers = 200000;

inline std::uint64_t answersIn(const recording::Recording& rec) {
    std::uint64_t count = rec.windows.size() + rec.fileCalls.size();
    for (const auto& run : rec.keys) count += run.count;
    for (const auto& run : rec.clocks) count += run.count;
    return count;
}
