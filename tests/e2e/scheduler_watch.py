#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Keeps the kernel running the processes of an end-to-end script's terminals.

    scheduler_watch.py SOCKET SCRIPT_PID
    scheduler_watch.py --mark BUILD      (where a run of the tests begins)
    scheduler_watch.py --summary BUILD   (what the watch did since then)

Every process a tmux pane starts leads a session of its own, and with the
kernel's autogroups each session is a scheduling group of its own. The Linux
6.18 scheduler (EEVDF) can leave such a group runnable and unrun beside a busy
group whose weight it recomputes on every tick: the busy group's place in the
queue is put back behind the other's each time, so it stays the one eligible
to run, for minutes, as long as it is busy. That was seen under the flake run
(two cores, the tests beside stress-ng): a game in state R whose time on the
CPU stood still for 110 s.

A game of ours that hangs never looks like that: it either sleeps (waiting on
something) or runs and uses CPU time. So a process of the script's tmux server
that is runnable and has had no CPU for a whole second is the kernel's fault,
and this watch clears it: it moves the process to another of the cores it may
use and gives it back all of them, so that the kernel queues it afresh, on a
core where its group's place is worked out anew. Each time is reported on
standard error and appended to the watch's log (GARVOLK_SCHED_WATCH_LOG; the
end-to-end scripts set it to scheduler-watch.log in the build folder unless
it names another), and the summary at the end of `make test` tells every time
of that run, passing or not. The watch leaves the script at once and goes on
in the background, no child of the script's, and ends with it.
"""

import os
import sys
import time

LOOK = 0.25  # seconds between looks
PATIENCE = 1.0  # seconds runnable without CPU time before the kernel is nudged


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def session_of(pid):
    stat = read(f"/proc/{pid}/stat")
    return int(stat.rsplit(")", 1)[1].split()[3]) if stat else None


def servers_of(socket, own_session):
    """The tmux server of the socket: the process outside the script's
    session that was started with -L SOCKET."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        args = (read(f"/proc/{name}/cmdline") or "").split("\0")
        if any(a == "-L" and b == socket for a, b in zip(args, args[1:])):
            if session_of(name) not in (None, own_session):
                found.append(int(name))
    return found


def below(pids):
    """The processes and every process below them."""
    found, todo = set(), list(pids)
    while todo:
        pid = todo.pop()
        if pid in found:
            continue
        found.add(pid)
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tasks:
            todo.extend(int(c) for c in (read(f"/proc/{pid}/task/{tid}/children") or "").split())
    return found


def report(socket, text):
    line = f"scheduler watch ({socket}): {text}"
    print(line, file=sys.stderr, flush=True)
    log = os.environ.get("GARVOLK_SCHED_WATCH_LOG")
    if log:
        with open(log, "a") as f:
            f.write(f"{time.strftime('%H:%M:%S')} {line}\n")


def log_of(build):
    return os.path.abspath(os.environ.get("GARVOLK_SCHED_WATCH_LOG") or os.path.join(build, "scheduler-watch.log"))


def mark_of(build):
    return os.path.join(build, "scheduler-watch.mark")


def mark(build):
    """Notes how far the log goes, so the summary tells only this run."""
    log = log_of(build)
    size = os.path.getsize(log) if os.path.exists(log) else 0
    with open(mark_of(build), "w") as f:
        f.write(f"{log}\n{size}\n")


def summary(build):
    log = log_of(build)
    start = 0
    try:
        with open(mark_of(build)) as f:
            marked_log, size = f.read().split("\n")[:2]
        if marked_log == log:
            start = int(size)
    except (OSError, ValueError):
        pass
    lines = []
    if os.path.exists(log):
        with open(log, errors="replace") as f:
            f.seek(min(start, os.path.getsize(log)))
            lines = [line.rstrip("\n") for line in f if line.strip()]
    if not lines:
        print(f"scheduler watch: no process was left runnable but unrun in this run "
              f"(its log: {log}, GARVOLK_SCHED_WATCH_LOG)")
        return
    unmoved = sum("could not be moved" in line for line in lines)
    times = "once" if len(lines) == 1 else f"{len(lines)} times"
    print(f"scheduler watch: {times} in this run the kernel left a process "
          f"runnable but unrun, and the watch moved it"
          + (f" ({unmoved} of them it could not)" if unmoved else "")
          + f"; each is in {log} (GARVOLK_SCHED_WATCH_LOG):")
    for line in lines:
        print(f"    {line}")


def move(tid):
    """Moves the thread off its core and gives it back every core it may use.
    False where it may use only the one core, or cannot be moved."""
    try:
        cores = os.sched_getaffinity(tid)
        stat = read(f"/proc/{tid}/stat")
        on = int(stat.rsplit(")", 1)[1].split()[36]) if stat else None
        if on not in cores or len(cores) < 2:
            return False
        os.sched_setaffinity(tid, cores - {on})
        os.sched_setaffinity(tid, cores)
        return True
    except OSError:
        return False


def main():
    if sys.argv[1] == "--mark":
        return mark(sys.argv[2])
    if sys.argv[1] == "--summary":
        return summary(sys.argv[2])
    socket, script = sys.argv[1], int(sys.argv[2])
    if (read("/proc/sys/kernel/sched_autogroup_enabled") or "0").strip() != "1":
        return
    if os.fork():
        os._exit(0)
    own_session = session_of(os.getpid())
    since = {}  # (pid, tid) -> (CPU time, when it last changed)
    servers = []
    while os.path.exists(f"/proc/{script}"):
        now = time.monotonic()
        servers = [p for p in servers if os.path.exists(f"/proc/{p}")] or servers_of(socket, own_session)
        seen = set()
        for pid in below(servers):
            try:
                tasks = os.listdir(f"/proc/{pid}/task")
            except OSError:
                continue
            for tid in tasks:
                stat = read(f"/proc/{pid}/task/{tid}/stat")
                sched = read(f"/proc/{pid}/task/{tid}/schedstat")
                if not stat or not sched:
                    continue
                key = (pid, tid)
                seen.add(key)
                state = stat.rsplit(")", 1)[1].split()[0]
                cpu = sched.split()[0]
                last = since.get(key)
                if state != "R" or not last or last[0] != cpu:
                    since[key] = (cpu, now)
                elif now - last[1] >= PATIENCE:
                    name = (read(f"/proc/{pid}/comm") or "?").strip()
                    done = move(int(tid))
                    report(
                        socket,
                        f"{name} (pid {pid}, thread {tid}) was runnable but not run for "
                        f"{now - last[1]:.1f} s; "
                        + ("it was moved to another core" if done else "it could not be moved")
                    )
                    since[key] = (cpu, now)
        for key in set(since) - seen:
            del since[key]
        time.sleep(LOOK)


if __name__ == "__main__":
    main()
