# SPDX-License-Identifier: GPL-2.0-or-later
"""The chart server's figures: how many recordings of a 65 s game its
verifier proves a second on one core, and garvolk-chart serve on SQLite with
no rate limit under 50 clients sending at once: each submission's time to
its answer, the board's runs read meanwhile, and the server's memory."""

import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

CLIENTS = 50
SUBMISSIONS = 1000
READERS = 4
VERIFICATIONS = 100


class ChartError(Exception):
    pass


def _percentile(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(p / 100 * (len(xs) - 1))))]


def _verifications_a_second(verifier, runs):
    """The verifier started afresh for each recording, one after another, on
    one core, as the server starts it."""
    one_core = {min(os.sched_getaffinity(0))}
    start = time.perf_counter()
    for i in range(VERIFICATIONS):
        with open(runs[i % len(runs)], "rb") as f:
            out = subprocess.run(
                [verifier, "--cpu-seconds", "10", "--memory-megabytes", "256"],
                stdin=f,
                capture_output=True,
                preexec_fn=lambda: os.sched_setaffinity(0, one_core),
            )
        if out.returncode != 0 or b'"runs"' not in out.stdout:
            raise ChartError(f"the verifier refused a bench recording: {out.stdout[:200]!r}")
    return VERIFICATIONS / (time.perf_counter() - start)


def _serve(chart, work, screens):
    server = subprocess.Popen(
        [chart, "serve", "--listen", "127.0.0.1:0", "--database", f"sqlite:{work}/chart.db",
         "--rate", "0", "--screens", screens],
        stdout=subprocess.PIPE,
        text=True,
    )
    line = server.stdout.readline()
    if "serving" not in line:
        server.kill()
        raise ChartError(f"garvolk-chart serve said {line!r}")
    return server, int(line.rstrip().rstrip("/").rsplit(":", 1)[1])


def _wrk_p99(out):
    """wrk's 99th percentile, in milliseconds."""
    found = re.search(r"^\s*99%\s+([\d.]+)(us|ms|s)\s*$", out, re.M)
    if not found:
        raise ChartError(f"wrk gave no 99th percentile:\n{out}")
    return float(found.group(1)) * {"us": 1e-3, "ms": 1.0, "s": 1e3}[found.group(2)]


def _kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def session(build, work_root, say):
    """The figures, as {key: [value]}."""
    chart = os.path.join(build, "garvolk-chart")
    verifier = os.path.join(build, "garvolk-chart-verifier")
    maker = os.path.join(build, "tests", "chart", "garvolk_chart_runs")
    for program in (chart, verifier, maker):
        if not os.access(program, os.X_OK):
            raise ChartError(f"no {program}; build it first")
    if not shutil.which("wrk"):
        raise ChartError("wrk, which reads the board under load, is not installed (Debian: wrk)")
    work = tempfile.mkdtemp(prefix="chart-", dir=work_root)
    say(f"recording {SUBMISSIONS} games of 65 s for the chart server")
    subprocess.run([maker, work, str(SUBMISSIONS)], check=True)
    runs = [os.path.join(work, f"run-{i}.rec") for i in range(SUBMISSIONS)]
    bodies = []
    for path in runs:
        with open(path, "rb") as f:
            bodies.append(f.read())

    say(f"{VERIFICATIONS} verifications one after another on one core")
    figures = {"chart verifications": [_verifications_a_second(verifier, runs)]}

    say(f"{SUBMISSIONS} submissions from {CLIENTS} clients at once, the board read meanwhile")
    server, port = _serve(chart, work, os.path.join(work, "screens"))
    posts, gets, failures = [], None, []
    lock = threading.Lock()
    next_body = [0]
    board = []

    def client():
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        while True:
            with lock:
                i = next_body[0]
                next_body[0] += 1
            if i >= SUBMISSIONS:
                break
            start = time.perf_counter()
            c.request("POST", "/api/runs", body=bodies[i],
                      headers={"Content-Type": "application/octet-stream"})
            res = c.getresponse()
            body = res.read()
            elapsed = time.perf_counter() - start
            with lock:
                if res.status != 201:
                    failures.append(f"{res.status} {body[:120]!r}")
                posts.append(elapsed)
                if not board and res.status == 201:
                    board.append(json.loads(body)["runs"][0]["board"])
        c.close()

    wrk = None
    try:
        threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
        for t in threads:
            t.start()
        peak = 0
        while any(t.is_alive() for t in threads):
            # The board is read by wrk, a process of its own, from the first
            # run on to the last submission's answer.
            if wrk is None and board:
                wrk = subprocess.Popen(
                    ["wrk", "-t1", f"-c{READERS}", "-d120s", "--latency",
                     f"http://127.0.0.1:{port}/api/boards/{board[0]}/runs?limit=100&offset=0"],
                    stdout=subprocess.PIPE, text=True)
            peak = max(peak, _kb(server.pid, "VmRSS"))
            time.sleep(0.05)
        for t in threads:
            t.join()
        if wrk is not None:
            wrk.send_signal(signal.SIGINT)
            gets = _wrk_p99(wrk.communicate(timeout=30)[0])
        peak = max(peak, _kb(server.pid, "VmHWM"))
    finally:
        if wrk is not None and wrk.poll() is None:
            wrk.kill()
        server.terminate()
        server.wait()
    if failures:
        raise ChartError(f"{len(failures)} submissions not taken, the first: {failures[0]}")
    if gets is None:
        raise ChartError("the board was never read during the load")
    figures["chart post p99"] = [_percentile(posts, 99) * 1000]
    figures["chart get p99"] = [gets]
    figures["chart memory"] = [peak / 1000]
    return figures
