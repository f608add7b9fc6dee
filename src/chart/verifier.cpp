// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

// Runs the verifier program once for each recording and turns whatever becomes of it into a
// Verdict. verify takes a slot, and runOnce makes two pipes, spawns the program, feeds the
// recording in while reading the answer out, reaps the child and reads its JSON. Trouble with the
// pipes or the start throws; a time limit, a signal, a bad exit status or an unreadable answer
// comes back as a refusal.
extern char** environ;

namespace chart {

namespace {

// The most the verifier writes: a verdict is a few hundred bytes a run.
constexpr std::size_t longestAnswer = std::size_t(4) << 20;

// Owns one descriptor, with -1 for none, so that the pipes are closed on every way out of runOnce,
// a throw included. It cannot be copied, as two owners would close the same number twice.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void adopt(int fd) {
        reset();
        fd_ = fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

void makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // Close-on-exec is set as the pipe is made, so a program started by another thread in between
    // cannot keep an end open and hold back the end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("no pipe to the verifier: ") + std::strerror(errno));
    readEnd.adopt(fds[0]);
    writeEnd.adopt(fds[1]);
}

Verdict refused(std::string why) {
    Verdict verdict;
    verdict.refusal = std::move(why);
    return verdict;
}

}  // namespace

// Zero slots become one; with none, the first acquire would wait forever.
Verifier::Verifier(std::string program, Limits limits, unsigned slots)
    : program_(std::move(program)), limits_(limits), slots_(std::max(1u, slots)) {}

Verdict Verifier::verify(std::string_view recordingBytes) {
    slots_.acquire();
    // Gives the slot back even when runOnce throws; otherwise each failed start would leave one
    // slot fewer.
    struct Release {
        std::counting_semaphore<>& slots;
        ~Release() { slots.release(); }
    } release{slots_};
    return runOnce(recordingBytes);
}

Verdict Verifier::runOnce(std::string_view bytes) {
    Fd inRead, inWrite, outRead, outWrite;
    makePipe(inRead, inWrite);
    makePipe(outRead, outWrite);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on 0 and 1 lose close-on-exec and survive into the program. They must come before
    // the closing from 3 up, which takes the pipe ends they are copied from. Standard error stays
    // shared.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
    // Nothing of the server's (its sockets, its database) reaches the verifier.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string cpu = std::to_string(limits_.cpuSeconds);
    const std::string memory = std::to_string(limits_.memoryMegabytes);
    std::vector<char*> argv = {program_.data(),
                               const_cast<char*>("--cpu-seconds"),
                               const_cast<char*>(cpu.c_str()),
                               const_cast<char*>("--memory-megabytes"),
                               const_cast<char*>(memory.c_str()),
                               nullptr};
    // The server's environment (a database's password among it, maybe) is
    // none of the verifier's business; the sanitizers' settings are.
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The equals sign is part of the match, so a longer variable name with the same beginning
        // is not kept.
        for (const char* name : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
            if (entry.rfind(name, 0) == 0) kept.emplace_back(entry);
    }
    // Pointers are taken only once kept is complete, since its growth would move the strings.
    std::vector<char*> envp;
    for (std::string& entry : kept) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0)
        throw std::runtime_error(program_ + " cannot be started: " + std::strerror(spawned));
    // The child has its own copies now. Were this writing end of the answer kept open, the read
    // below would never see the end of file.
    inRead.reset();
    outWrite.reset();
    ::fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    // Fixed once for the whole exchange, so a verifier that sends a little at a time gains no
    // extra time.
    const auto deadline = Clock::now() + std::chrono::seconds(limits_.wallSeconds);
    std::string answer;
    std::size_t written = 0;
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Both pipes are served in one loop: writing the whole recording first could leave each
        // side waiting on a full pipe. Once the input is closed, only the answer is polled.
        pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {inWrite.get(), POLLOUT, 0}};
        const nfds_t count = inWrite.get() >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, int(left.count()));
        if (ready < 0 && errno != EINTR) break;
        // A timeout or an interrupting signal goes round again, and the time left is worked out
        // anew.
        if (ready <= 0) continue;
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A write may take only part: of 100000 bytes, 65536 may go now and the rest from that
            // offset later. Closing after the last byte tells the verifier its input has ended.
            const ssize_t n =
                ::write(inWrite.get(), bytes.data() + written, bytes.size() - written);
            if (n > 0) written += std::size_t(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == bytes.size())
                inWrite.reset();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[8192];
            const ssize_t n = ::read(outRead.get(), buffer, sizeof buffer);
            // Zero bytes means the verifier has closed its output, the normal end of the loop.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            if (n > 0) answer.append(buffer, std::size_t(n));
            if (answer.size() > longestAnswer) break;
        }
    }
    // Killed before the wait, which would otherwise last as long as the verifier does.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Must come before the signal test, where the SIGKILL just sent would be reported as too much
    // processor time.
    if (timedOut)
        return refused("its replay took longer than " + std::to_string(limits_.wallSeconds) +
                       " s, the verifier's limit");
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // The kernel sends SIGXCPU at the soft processor limit and SIGKILL at the hard one.
        if (sig == SIGXCPU || sig == SIGKILL)
            return refused("its replay took more than " + std::to_string(limits_.cpuSeconds) +
                           " s of processor time, the verifier's limit");
        return refused("its replay ended the verifier with signal " + std::to_string(sig));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return refused("the verifier failed with status " + std::to_string(WEXITSTATUS(status)));
    // Catches both text that is not JSON and JSON without the expected keys or types.
    try {
        return verdictFromJson(nlohmann::json::parse(answer));
    } catch (const nlohmann::json::exception&) {
        return refused("the verifier gave no answer that can be read");
    }
}

}  // namespace chart
