#include "device/backend/terminal/signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t arrived = 0;
void (*crashRepair)() = nullptr;

extern "C" void onEndingSignal(int number) {
    if (arrived == 0) arrived = number;
}

extern "C" void onCrash(int number) {
    if (crashRepair != nullptr) crashRepair();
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
    for (int number : {SIGINT, SIGTERM, SIGHUP}) install(number, onEndingSignal, SA_RESTART);
}

int endingSignal() {
    return arrived;
}

void repairOnCrash(void (*repair)()) {
    crashRepair = repair;
    for (int number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT})
        install(number, onCrash, SA_RESETHAND | SA_NODEFER);
}
