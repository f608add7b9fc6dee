// SPDX-License-Identifier: GPL-2.0-or-later
// The in-process costs behind `make bench`: drawing the whole graphics
// playfield, one scroll of the View, one present of the text display through
// the terminal presenter, and loading a screen file. Run in a play folder
// (screen1.asc, sprite.grf), as the game is.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "device/backend/scripted/scripted_machine.h"
#include "device/backend/terminal/terminal.h"
#include "device/console.h"
#include "device/devices.h"
#include "display/playfield.h"
#include "display/sprites.h"
#include "game/loop.h"
#include "game/status.h"
#include "screens/screen_file.h"
#include "state/state.h"

namespace {

// The first screen of the game loaded and its View placed, on a machine that
// shows nothing, in the display asked for.
struct FirstScreen {
    explicit FirstScreen(bool graphics) {
        machine.setWindowAvailable(true);
        installDevices(machine);
        resetState();
        state.screenNumber = 1;
        loadScreen();
        countItems();
        placeView();
        state.playerCol = state.header.dumpCol;
        state.screenStart = 36000;
        state.deadline = 36000 + state.header.timeLimit;
        state.graphicsMode = graphics;
        if (graphics) {
            loadSprites();
            buildTileTable();
        } else {
            screenText();
        }
        drawPlayfield();
        drawStatusPanel();
        drawPlayer();
    }
    ScriptedMachine machine;
};

// The whole View of 640 sprites inside its frame.
void GraphicsPlayfield(benchmark::State& run) {
    FirstScreen screen(true);
    for (auto _ : run) drawPlayfield();
}
BENCHMARK(GraphicsPlayfield)->Name("graphics playfield, 640 puts")->MinTime(0.1);

// One scroll of four rows, down and up by turns, with every band of its
// animation drawn.
void Scroll(benchmark::State& run) {
    FirstScreen screen(true);
    for (auto _ : run) {
        if (state.viewTop <= 12) {
            state.viewTop += 4;
            scrollViewDown(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
        } else {
            state.viewTop -= 4;
            scrollViewUp(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
        }
    }
}
BENCHMARK(Scroll)->Name("graphics scroll of the View")->MinTime(0.1);

// A pseudo-terminal of 80 x 25 standing in for the player's terminal while a
// benchmark runs: the presenter writes into it through standard input and
// output, and a reader empties it and counts the bytes.
class OwnTerminal {
  public:
    OwnTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave_ < 0) throw std::runtime_error("the pseudo-terminal cannot be opened");
        winsize size = {};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(slave_, TIOCSWINSZ, &size);
        std::fflush(stdout);
        savedIn_ = dup(STDIN_FILENO);
        savedOut_ = dup(STDOUT_FILENO);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        reader_ = std::thread([this] { drain(); });
    }
    ~OwnTerminal() {
        std::fflush(stdout);
        dup2(savedIn_, STDIN_FILENO);
        dup2(savedOut_, STDOUT_FILENO);
        close(savedIn_);
        close(savedOut_);
        stop_ = true;
        reader_.join();
        close(slave_);
        close(master_);
    }
    OwnTerminal(const OwnTerminal&) = delete;
    OwnTerminal& operator=(const OwnTerminal&) = delete;

    // Waits until everything written so far has been read.
    std::uint64_t settledBytes() {
        std::uint64_t seen = bytes_;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (bytes_ == seen) return seen;
            seen = bytes_;
        }
    }

  private:
    void drain() {
        char buffer[65536];
        pollfd out = {master_, POLLIN, 0};
        while (!stop_) {
            if (poll(&out, 1, 10) <= 0) continue;
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) bytes_ += std::uint64_t(n);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int savedIn_ = -1;
    int savedOut_ = -1;
    std::atomic<std::uint64_t> bytes_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread reader_;
};

// The text display in play, presented once, then each present after the
// status panel rewrote its numbers: with the clock a whole second on (only
// the remaining seconds change), or at the same moment (nothing changes).
void presentAfterStatus(benchmark::State& run, bool secondsChange) {
    FirstScreen screen(false);
    OwnTerminal pty;
    std::uint64_t bytes = 0;
    double moment = 36003.5;
    screen.machine.setClock(moment);
    updateStatus();
    {
        Terminal terminal;
        terminal.present(devices().text, devices().caret);
        std::uint64_t before = pty.settledBytes();
        for (auto _ : run) {
            if (secondsChange) moment = moment == 36003.5 ? 36004.5 : 36003.5;
            screen.machine.setClock(moment);
            updateStatus();
            terminal.present(devices().text, devices().caret);
        }
        bytes = pty.settledBytes() - before;
    }
    run.counters["bytes"] = double(bytes) / double(run.iterations());
}
void TextPresentSeconds(benchmark::State& run) {
    presentAfterStatus(run, true);
}
void TextPresentUnchanged(benchmark::State& run) {
    presentAfterStatus(run, false);
}
BENCHMARK(TextPresentSeconds)->Name("text present, the seconds changed")->MinTime(0.1);
BENCHMARK(TextPresentUnchanged)->Name("text present, nothing changed")->MinTime(0.1);

// Reading and checking screen1.asc and counting its items.
void ScreenLoad(benchmark::State& run) {
    FirstScreen screen(false);
    for (auto _ : run) {
        loadScreen();
        countItems();
    }
}
BENCHMARK(ScreenLoad)->Name("screen load")->MinTime(0.1);

}  // namespace

int main(int argc, char** argv) {
    // The same terminal as the whole-process figures of the bench.
    setenv("TERM", "xterm-256color", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (access("screen1.asc", R_OK) != 0 || access("sprite.grf", R_OK) != 0) {
        std::fprintf(stderr, "garvolk_bench: run it in a play folder (screen1.asc, sprite.grf)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
