// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t arrived = 0;
void (*crashRepair)() = nullptr;
void (*crashKeep)() = nullptr;
void (*crashTell)() = nullptr;

// Every signal that would end the program and is no crash: the machine reads
// it at its next poll and the program ends through its own way out. The
// player's keys, a hang-up, a timer, a limit or another program may send them.
constexpr int endingSignals[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGUSR1, SIGUSR2, SIGPIPE,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A crash, or a signal that asks for a core: the program cannot go on.
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGQUIT};

extern "C" void onEndingSignal(int number) {
    if (arrived == 0) arrived = number;
}

extern "C" void onCrash(int number) {
    if (crashKeep != nullptr) crashKeep();
    if (crashRepair != nullptr) crashRepair();
    if (crashTell != nullptr) crashTell();
    // The handler was reset on entry, so the signal now does what it always does.
    raise(number);
}

void install(int number, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

}  // namespace

void catchEndingSignals() {
    // The terminal wait is poll(2), which a signal interrupts whatever the
    // flags; other calls carry on.
    for (int number : endingSignals) install(number, onEndingSignal, SA_RESTART);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        install(number, onEndingSignal, SA_RESTART);
    // A write past the file-size limit then fails as a full disk does, and the
    // game reports it, in place of a signal that would end the program at once.
    install(SIGXFSZ, SIG_IGN, 0);
}

int endingSignal() {
    return arrived;
}

bool isEndingSignal(int number) {
    if (number >= SIGRTMIN && number <= SIGRTMAX) return true;
    for (int ending : endingSignals)
        if (ending == number) return true;
    return false;
}

namespace {

void catchCrashes() {
    for (int number : crashSignals) install(number, onCrash, SA_RESETHAND | SA_NODEFER);
}

}  // namespace

void repairOnCrash(void (*repair)()) {
    crashRepair = repair;
    catchCrashes();
}

void keepOnCrash(void (*keep)(), void (*tell)()) {
    crashKeep = keep;
    crashTell = tell;
    catchCrashes();
}
