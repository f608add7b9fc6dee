// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Runs body in a child process, so each case starts with the signals as a
// program starts with them; the child's exit status is body's answer.
int inChild(int (*body)(int), int number) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) _exit(body(number));
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Every signal that would end the program without a core is only noted, for
// the program to end its own way at the next poll.
TEST(Signals, EverySignalThatWouldEndTheProgramIsNoted) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
                       SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
        int answer = inChild(
            [](int n) {
                catchEndingSignals();
                raise(n);
                return endingSignal() == n ? 0 : 1;
            },
            number);
        EXPECT_EQ(answer, 0) << strsignal(number);
    }
}

// Past the file-size limit a write fails as a full disk does; the program
// lives on to say so.
TEST(Signals, AWritePastTheFileSizeLimitFailsAndTheProgramLivesOn) {
    int answer = inChild(
        [](int) {
            catchEndingSignals();
            rlimit none = {0, 0};
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 2;
            std::FILE* file = std::tmpfile();
            if (file == nullptr) return 3;
            ssize_t written = write(fileno(file), "x", 1);
            return written == -1 && errno == EFBIG ? 0 : 1;
        },
        0);
    EXPECT_EQ(answer, 0);
}

}  // namespace
