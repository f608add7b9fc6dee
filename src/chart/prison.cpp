// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/prison.h"

#include <errno.h>
#include <seccomp.h>
#include <sys/resource.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace chart {

void limitItself(const Limits& limits) {
    // The soft limit sends SIGXCPU; a second later the hard one kills.
    const rlimit cpu = {rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1)};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0)
        throw std::runtime_error("the processor time cannot be limited");
    if (limits.memoryMegabytes > 0) {
        const rlim_t bytes = rlim_t(limits.memoryMegabytes) << 20;
        const rlimit space = {bytes, bytes};
        if (setrlimit(RLIMIT_AS, &space) != 0)
            throw std::runtime_error("the address space cannot be limited");
    }
}

void shutIn() {
    // Anything not named here fails with EPERM: opening a file, a socket, a
    // new process or program. A replay needs none of them: its clock, keys
    // and files are all the recording's.
    std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)),
                                                            seccomp_release);
    if (!filter) throw std::runtime_error("the system call filter cannot be made");
    const int allowed[] = {
        SCMP_SYS(read),
        SCMP_SYS(write),
        SCMP_SYS(readv),
        SCMP_SYS(writev),
        SCMP_SYS(close),
        SCMP_SYS(fstat),
        SCMP_SYS(newfstatat),
        SCMP_SYS(lseek),
        SCMP_SYS(brk),
        SCMP_SYS(mmap),
        SCMP_SYS(munmap),
        SCMP_SYS(mremap),
        SCMP_SYS(mprotect),
        SCMP_SYS(madvise),
        SCMP_SYS(futex),
        SCMP_SYS(rt_sigreturn),
        SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigaction),
        SCMP_SYS(sigaltstack),
        SCMP_SYS(getpid),
        SCMP_SYS(gettid),
        SCMP_SYS(tgkill),
        SCMP_SYS(getrandom),
        SCMP_SYS(clock_gettime),
        SCMP_SYS(exit),
        SCMP_SYS(exit_group),
        // A pipe opens nothing by name; the sanitizers' checks use one to
        // ask whether memory may be read.
        SCMP_SYS(pipe),
        SCMP_SYS(pipe2),
    };
    for (int call : allowed)
        if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0) != 0)
            throw std::runtime_error("the system call filter cannot allow call " +
                                     std::to_string(call));
    if (seccomp_load(filter.get()) != 0)
        throw std::runtime_error("the system call filter cannot be put in place");
}

}  // namespace chart
