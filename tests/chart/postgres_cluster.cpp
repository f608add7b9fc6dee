// SPDX-License-Identifier: GPL-2.0-or-later
#include "postgres_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

// Sets up a throwaway PostgreSQL cluster and hands each caller a newly created database in it. The
// first freshDatabase() call builds the one static Cluster, whose constructor finds the programs,
// makes a folder, picks the account, runs initdb and starts the server, each step needing the one
// before. A failed step leaves its reason in why_ and port_ at 0, and fresh() passes that reason
// on. The server is stopped when the process ends.
extern char** environ;

namespace fs = std::filesystem;

namespace pgtest {

namespace {

const fs::path programs = "/usr/lib/postgresql/15/bin";
constexpr int startAttempts = 4;

// A port free now on 127.0.0.1 (another may take it before the cluster
// does; the start is tried again then).
int freePort() {
    // Binding to port 0 lets the system choose, and getsockname reads the choice back. The socket
    // is closed again so that the server can take the port; 0 is returned on failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// port_ is non-zero only once the server has started; fresh() and the destructor both go by it.
class Cluster {
  public:
    Cluster() {
        if (!fs::exists(programs / "initdb") || !fs::exists(programs / "pg_ctl")) {
            why_ = "Debian's postgresql-15 is not installed (no " + (programs / "initdb").string() +
                   ")";
            return;
        }
        // mkdtemp writes the real name over the X's, so it needs a buffer it may change. folder_
        // is set only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "garvolk-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why_ = "no temporary folder for it";
            return;
        }
        folder_ = pattern;
        if (::geteuid() == 0) {
            // PostgreSQL refuses to run as root: the cluster is nobody's.
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || !fs::exists("/usr/bin/setpriv")) {
                why_ = "run as root, with no user nobody or no setpriv to run it as another";
                return;
            }
            // Set before the first run(), which switches user whenever uid_ is not 0. The folder
            // must change hands too, or initdb could not create data in it.
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
            if (::chown(folder_.c_str(), uid_, gid_) != 0) {
                why_ = "its folder cannot be given to nobody";
                return;
            }
        }
        const fs::path data = folder_ / "data";
        // "trust" lets the user chart connect without a password, as the addresses fresh() builds
        // require. Syncing to disk is left out because the data is thrown away.
        if (run({(programs / "initdb").string(), "-D", data.string(), "-U", "chart", "-A", "trust",
                 "-E", "UTF8", "--no-locale", "--no-sync"}) != 0) {
            why_ = "initdb failed (see " + (folder_ / "log").string() + ")";
            return;
        }
        // Each attempt asks for another port, in case the last was taken in between. With -w,
        // pg_ctl returns 0 only once the server is ready, waiting up to 30 s. The socket goes in
        // the cluster's own folder, which its user can write to.
        for (int attempt = 0; attempt < startAttempts && port_ == 0; ++attempt) {
            const int port = freePort();
            const std::string settings = "-p " + std::to_string(port) + " -k " + folder_.string() +
                                         " -c listen_addresses=127.0.0.1 -c fsync=off";
            if (run({(programs / "pg_ctl").string(), "-D", data.string(), "-l",
                     (folder_ / "server.log").string(), "-w", "-t", "30", "-o", settings,
                     "start"}) == 0)
                port_ = port;
        }
        if (port_ == 0) why_ = "pg_ctl could not start it (see " + folder_.string() + ")";
    }
    ~Cluster() {
        // Stopped, and waited for, before the folder goes, so no server still uses the files.
        // "immediate" skips the orderly shutdown, as nothing is kept.
        if (port_ != 0)
            run({(programs / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
                 "immediate", "-w", "stop"});
        std::error_code ec;
        // After a failure the folder stays, because why_ points to the logs in it. The error code
        // keeps remove_all from throwing out of a destructor.
        if (!folder_.empty() && why_.empty()) fs::remove_all(folder_, ec);
    }

    std::string fresh(std::string& why) {
        if (port_ == 0) {
            why = why_;
            return "";
        }
        const std::string base = "postgresql://chart@127.0.0.1:" + std::to_string(port_) + "/";
        // Tests may ask from several threads; the lock keeps the counter, and so the names,
        // distinct.
        std::lock_guard lock(mutex_);
        // The database's name is the tests' own counter, never outside input.
        const std::string name = "chart" + std::to_string(++databases_);
        // CREATE DATABASE needs a connection to a database that exists already, here "postgres".
        // The unique_ptr closes it on each way out, a failed connection included.
        std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdb((base + "postgres").c_str()),
                                                     PQfinish);
        if (PQstatus(c.get()) != CONNECTION_OK) {
            why = std::string("no connection: ") + PQerrorMessage(c.get());
            return "";
        }
        PGresult* made = PQexec(c.get(), ("CREATE DATABASE " + name).c_str());
        // Read before PQclear frees the result.
        const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        PQclear(made);
        if (!ok) {
            why = std::string("no database: ") + PQerrorMessage(c.get());
            return "";
        }
        return base + name;
    }

  private:
    // Runs a program (as nobody when the tests are root), its output to the log.
    int run(std::vector<std::string> argv) {
        // setpriv goes in front and changes user and groups before it runs the program, which
        // keeps its own arguments.
        if (uid_ != 0) {
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                                       "--regid=" + std::to_string(gid_), "--clear-groups"});
        }
        const std::string log = (folder_ / "log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Appended to, so the output of initdb and of each start attempt stays in one log.
        // Standard error is then made a copy of standard output, which must already be the log by
        // then.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The pointers lead into argv's strings, so argv must not change from here on.
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        // A program ended by a signal gives -1, as does one that could not be started; callers
        // need only compare with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder_;
    std::string why_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int port_ = 0;
    int databases_ = 0;
    std::mutex mutex_;
};

}  // namespace

std::string freshDatabase(std::string& why) {
    // Built once, even when threads call together. A failed start is not tried again: later calls
    // get the same reason.
    static Cluster cluster;
    return cluster.fresh(why);
}

bool required() {
    // Only the exact value "required" counts; unset or anything else lets the tests skip.
    const char* need = std::getenv("GARVOLK_CHART_PG");
    return need && std::string(need) == "required";
}

}  // namespace pgtest
