// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The chart's programs as the tests start them: garvolk-chart serve in a
// process of its own, and a command run to its end.

// garvolk-chart serve on 127.0.0.1, on a port it picks, with no rate limit;
// ended with TERM when it goes.
class ServerProcess {
  public:
    ServerProcess(const std::string& database, const std::string& screens);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void killHard();
    int port() const { return port_; }

  private:
    void end();
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Ran {
    int status = -1;  // the exit status, -1 when it did not exit
    std::string out, err;
};

// Runs the program (a path) with its arguments, and waits for its end.
Ran runProgram(std::vector<std::string> args);
