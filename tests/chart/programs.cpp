// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// Starts the chart's programs as child processes for the tests: a server that stays up, or a
// program run to its end with its output caught. Both go through spawn(), which throws when a
// program cannot be started, and waitFor(), which collects the exit status. A ServerProcess is
// ready once its constructor returns, because that waits for the line naming the port; from then
// on pid_ says whether there is a child left to end.
extern char** environ;

namespace {

// args[0] must be a path, as posix_spawn does not search PATH. The pointers lead into args, which
// has to live until the call returns.
pid_t spawn(std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error(args[0] + " cannot be started");
    return pid;
}

// Gives the exit code, or -1 when a signal ended the child. A wait that a signal interrupts is
// taken up again.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& database, const std::string& screens) {
    int out[2];
    // Close-on-exec keeps the pipe's own ends out of the child; the copy dup2 makes as its
    // standard output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Port 0 lets the system pick a free one, so several servers can run side by side.
    std::vector<std::string> args = {std::string(GARVOLK_BINARY_DIR) + "/garvolk-chart",
                                     "serve",
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--database",
                                     database,
                                     "--screens",
                                     screens,
                                     "--rate",
                                     "0"};
    try {
        pid_ = spawn(args, &actions);
    } catch (...) {
        // A constructor that throws gets no destructor call, so everything is released here.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[0]);
        ::close(out[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Its first line names the port; nothing is sent before it listens.
    std::string line;
    // Read byte by byte up to the line's end. If the server dies first, the pipe ends, as this
    // process has closed its own writing end, and the line is left without a port.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("the server said: " + line);
    port_ = std::stoi(line.substr(colon + 1));
}

ServerProcess::~ServerProcess() {
    // After killHard() pid_ is -1, and kill(-1, ...) would signal every process this user may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        end();
    }
}

// For a server still running only. It returns once the process is gone, so another can be started
// on the same database at once.
void ServerProcess::killHard() {
    ::kill(pid_, SIGKILL);
    end();
}

void ServerProcess::end() {
    waitFor(pid_);
    pid_ = -1;
}

// Reads both outputs together: reading one to its end first could hang, with the child blocked on
// a full pipe for the other.
Ran runProgram(std::vector<std::string> args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const pid_t pid = spawn(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Ran ran;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&ran.out, &ran.err};
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report only POLLHUP; the read then returns 0 and the pipe is
            // counted off. poll skips an entry whose fd is -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, std::size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Waited for only after both pipes have ended, since a child with output still to write might
    // never exit.
    ran.status = waitFor(pid);
    return ran;
}
