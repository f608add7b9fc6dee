#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How light GARVOLK is, measured as a player meets it, side by side with a
peer terminal game (Debian's robotfindskitten) where one is installed.

Every whole-process figure comes from the built game started in a
pseudo-terminal of 80 x 25 of its own, exactly as a player starts it: no
options, no environment of the bench's own beyond TERM, the locale and, for
the window, DISPLAY. The window's figures come from an X server of the bench's
own (Xvfb). The in-process figures come from the Google Benchmark program
built beside the game, when the build found the library.

  run.py BUILD [--runs N] [--starts N] [--json FILE]

Prints one table. Exits 1 when a figure misses its target, 2 when a part of
it could not be measured (the reason is on standard error).
"""

import argparse
import fcntl
import json
import os
import platform
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_screen import TerminalScreen  # noqa: E402
import chart  # noqa: E402

COLS, ROWS = 80, 25
QUESTION = "Do you require VGA graphics mode ?"
PEER_FIRST_SCREEN = "Press any key to start."
CLK_TCK = os.sysconf("SC_CLK_TCK")
MB = 1_000_000

# How long each quiet wait is watched, in seconds, and how long a program is
# left to finish what it does on starting (the sound card may still be opening
# while the question shows) before its wait at the question is watched.
SETTLE = 1.0
QUESTION_WATCH = 2.0
PLAY_WATCH = 5.0
WINDOW_WATCH = 5.0
STEPS = 60
# A step's answer is whole once nothing more came for this long.
STEP_QUIET = 0.03


class BenchError(Exception):
    pass


def eventually(ready, timeout, what, meanwhile=lambda left: time.sleep(min(left, 0.05))):
    """The one wait of the bench: asks ready() until it gives something, by the
    clock for up to timeout seconds, doing meanwhile(seconds left) between
    asks; what it gave. BenchError, naming what did not come, when it never
    does (what may be a function, for a message made when it is needed)."""
    end = time.perf_counter() + timeout
    while True:
        got = ready()
        if got:
            return got
        left = end - time.perf_counter()
        if left <= 0:
            said = what() if callable(what) else what
            raise BenchError(f"{said} did not come within {timeout:g} s")
        meanwhile(left)


def say(what):
    """Where the bench stands, on standard error, so the table stays alone on
    standard output."""
    print(f"bench: {what}", file=sys.stderr, flush=True)


def median(xs):
    return statistics.median(xs) if xs else None


def percentile(xs, p):
    """The p-th percentile, between the two nearest ranks."""
    s = sorted(xs)
    if not s:
        return None
    k = (len(s) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


class Run:
    """A program in a pseudo-terminal of 80 x 25 of its own; everything it
    writes is read at once, timed and fed to a screen model."""

    def __init__(self, argv, cwd, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.screen = TerminalScreen(COLS, ROWS)
        self.written = 0
        self.ended = False
        self.started = time.perf_counter()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.closerange(3, 256)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)

    def read_once(self, timeout):
        """The time and bytes of the next output within timeout, or None."""
        if self.ended:
            return None
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return None
        at = time.perf_counter()
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            self.ended = True
            return None
        self.written += len(data)
        self.screen.feed(data)
        return at, data

    def pump(self, seconds):
        """Reads whatever comes for the given time."""
        end = time.perf_counter() + seconds
        while True:
            left = end - time.perf_counter()
            if left <= 0:
                return
            if self.read_once(left) is None and self.ended:
                time.sleep(left)
                return

    def until(self, ready, timeout, what):
        """Reads until ready(screen) holds; the time it first held."""

        def held():
            if ready(self.screen):
                return time.perf_counter()
            if self.ended:
                raise BenchError(f"the program ended before {what}; {said()}")
            return None

        def said():
            shown = "\n".join(self.screen.lines()).rstrip()
            return f"{what}; the screen:\n{shown}"

        return eventually(held, timeout, said, lambda left: self.read_once(min(left, 0.05)))

    def quiet(self, gap, timeout):
        """Reads until nothing came for gap seconds; the time of the last byte."""
        end = time.perf_counter() + timeout
        last = time.perf_counter()
        while time.perf_counter() < end:
            got = self.read_once(gap)
            if got is None:
                return last
            last = got[0]
        raise BenchError(f"the output never went quiet for {gap * 1000:g} ms")

    def send(self, data):
        at = time.perf_counter()
        os.write(self.master, data)
        return at

    def arrow(self, direction):
        """The bytes an xterm sends for an arrow key in the current key mode."""
        return (b"\x1bO" if self.screen.application_cursor else b"\x1b[") + direction

    def cpu_seconds(self):
        return cpu_seconds(self.pid)

    def status(self, field):
        return status_field(self.pid, field)

    def stop(self):
        if not self.ended:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.perf_counter() + 3
        while time.perf_counter() < deadline:
            self.read_once(0.02)
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)


def cpu_seconds(pid):
    """CPU time of the whole process: the scheduler's nanoseconds summed over
    its threads where the kernel keeps them, else the clock ticks of stat."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLK_TCK


def status_field(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise BenchError(f"/proc/{pid}/status has no {field}")


def watch_cpu(run, seconds, extra_pids=()):
    """Percent of a core used over a quiet watch, and the bytes written in it."""
    c0, b0, t0 = run.cpu_seconds(), run.written, time.perf_counter()
    others0 = [cpu_seconds(p) for p in extra_pids]
    run.pump(seconds)
    c1, b1, t1 = run.cpu_seconds(), run.written, time.perf_counter()
    others = [100 * (cpu_seconds(p) - o) / (t1 - t0) for p, o in zip(extra_pids, others0)]
    return 100 * (c1 - c0) / (t1 - t0), (b1 - b0) / (t1 - t0), others


ARROWS = {"left": (b"D", 0, -1), "right": (b"C", 0, 1), "up": (b"A", -1, 0), "down": (b"B", 1, 0)}
REVERSE = {"left": "right", "right": "left", "up": "down", "down": "up"}


def steps(run, where, free, figures):
    """STEPS ordinary steps, to a free neighbouring cell and back: the time
    from each key written to the first byte back, and the bytes of each step.
    A key goes in only well inside a second, so no clock update of the status
    panel falls into a step; a step that met one anyway is taken again."""
    start = where(run.screen)
    way = next((d for d, (_, dr, dc) in ARROWS.items() if free(run.screen, start[0] + dr, start[1] + dc)), None)
    if way is None:
        raise BenchError(f"no free cell beside the player at {start}")
    latencies, sizes = [], []
    here, tries = start, 0
    while len(latencies) < STEPS:
        tries += 1
        if tries > 3 * STEPS:
            raise BenchError("too many steps met the clock")
        run.quiet(STEP_QUIET, 2)
        while not 0.05 <= time.time() % 1 <= 0.85:
            run.read_once(0.01)
        second = int(time.time())
        before = run.written
        key, dr, dc = ARROWS[way]
        sent = run.send(run.arrow(key))
        first = run.read_once(1.0)
        if first is None:
            raise BenchError(f"no answer to a step {way}")
        run.quiet(STEP_QUIET, 2)
        size = run.written - before
        now = where(run.screen)
        if now != (here[0] + dr, here[1] + dc):
            raise BenchError(f"a step {way} from {here} left the player at {now}")
        here, way = now, REVERSE[way]
        if int(time.time()) != second:
            continue
        latencies.append(first[0] - sent)
        sizes.append(size)
    figures["latency median"].append(1000 * median(latencies))
    figures["latency p99"].append(1000 * percentile(latencies, 99))
    figures["latency max"].append(1000 * max(latencies))
    figures["step bytes"].append(median(sizes))


# --- GARVOLK


def game_question(screen):
    return screen.contains(QUESTION)


def game_player(screen):
    """The one place of the playfield that shows the player (glyph 145 or 146)."""
    found = [p for ch in "æÆ" for p in screen.find(ch, range(2, 18)) if 21 <= p[1] <= 60]
    if len(found) != 1:
        raise BenchError(f"the player shows {len(found)} times on the playfield")
    return found[0]


def game_in_play(screen):
    return screen.contains("Screen number:") and any(
        21 <= p[1] <= 60 for ch in "æÆ" for p in screen.find(ch, range(2, 18))
    )


def game_free(screen, row, col):
    return 2 <= row <= 17 and 21 <= col <= 60 and screen.at(row, col) == " "


def terminal_session(run, first, first_what, start, in_play, in_play_what, player, free, figures):
    """One session of a game in the pseudo-terminal, its first screen up to a
    few steps in play; the game's own looks and keys are passed in."""
    try:
        run.until(first, 10, first_what)
        run.pump(SETTLE)
        cpu, _, _ = watch_cpu(run, QUESTION_WATCH)
        figures["question cpu"].append(cpu)
        run.send(start)
        run.until(in_play, 20, in_play_what)
        run.quiet(0.2, 5)
        cpu, rate, _ = watch_cpu(run, PLAY_WATCH)
        figures["terminal cpu"].append(cpu)
        figures["idle bytes"].append(rate)
        figures["terminal threads"].append(run.status("Threads"))
        steps(run, player, free, figures)
        figures["peak"].append(run.status("VmHWM") * 1024 / MB)
    finally:
        run.stop()


def game_terminal_session(game, folder, env, figures):
    terminal_session(
        Run([game], folder, env),
        game_question,
        "the question",
        b"n\r",
        game_in_play,
        "the first screen in play",
        game_player,
        game_free,
        figures,
    )


def game_window_session(game, folder, env, display, xvfb, figures, prefix="window"):
    run = Run([game], folder, env)
    try:
        run.until(game_question, 10, "the question")
        run.send(b"y\r")
        window = wait_window(run, display, 20)
        wait_window_play(run, display, window, 30)
        cpu, _, others = watch_cpu(run, WINDOW_WATCH, [xvfb])
        figures[f"{prefix} cpu"].append(cpu)
        figures[f"{prefix} threads"].append(run.status("Threads"))
        if prefix == "window":
            figures["window rss"].append(run.status("VmRSS") * 1024 / MB)
            figures["x server cpu"].append(others[0])
    finally:
        run.stop()


def start_time(argv, folder, env, ready, what):
    run = Run(argv, folder, env)
    try:
        return 1000 * (run.until(ready, 10, what) - run.started)
    finally:
        run.stop()


# --- The peer


def peer_robot(screen):
    return screen.cursor()


def peer_in_play(screen):
    # The field's frame is drawn and the cursor stands on the robot.
    row, col = screen.cursor()
    # The corner comes as the line-drawing set's "l", or as its own picture.
    return screen.text(3)[:4] in ("lqqq", "┌───") and screen.at(row, col) == "#"


def peer_free(screen, row, col):
    return 4 <= row <= ROWS - 1 and 2 <= col <= COLS - 1 and screen.at(row, col) == " "


def peer_session(peer, env, figures):
    terminal_session(
        Run([peer], tempfile.gettempdir(), env),
        lambda s: s.contains(PEER_FIRST_SCREEN),
        "its first screen",
        b" ",
        peer_in_play,
        "its field",
        peer_robot,
        peer_free,
        figures,
    )


# --- The window under Xvfb


def start_xvfb():
    """An X server of the bench's own: its process and display name. It picks
    a free display itself and names it once it takes connections
    (-displayfd); -noreset: left by its last client, a server starts over and
    refuses whoever connects meanwhile."""
    named, told = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(told), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        pass_fds=(told,),
    )
    os.close(told)
    got = b""

    def display():
        nonlocal got
        if got.endswith(b"\n"):
            return f":{int(got)}"
        if server.poll() is not None:
            raise BenchError(f"Xvfb ended with status {server.returncode} before naming its display")
        return None

    def read(left):
        nonlocal got
        if select.select([named], [], [], min(left, 0.05))[0]:
            got += os.read(named, 64) or b"\n"

    try:
        return server, eventually(display, 20, "Xvfb's display", read)
    except (BenchError, ValueError):
        server.terminate()
        server.wait()
        raise BenchError("no Xvfb display could be started")
    finally:
        os.close(named)


def wait_window(run, display, timeout):
    def window():
        info = subprocess.run(
            ["xwininfo", "-display", display, "-name", "GARVOLK"], capture_output=True, text=True
        )
        if info.returncode == 0:
            for line in info.stdout.splitlines():
                if "Window id:" in line:
                    return line.split()[3]
        return None

    return eventually(
        window, timeout, "a window named GARVOLK after the answer y", lambda left: run.read_once(min(left, 0.05))
    )


def window_shows_play(display, window):
    """Whether the window shows the playfield's left bar, solid yellow from top
    to bottom: drawn only once a screen is in play."""
    shot = subprocess.run(["xwd", "-display", display, "-id", window, "-silent"], capture_output=True)
    if shot.returncode != 0 or len(shot.stdout) < 100:
        return False
    data = shot.stdout
    h = struct.unpack(">25I", data[:100])
    header, width, height, bits, line, colours = h[0], h[4], h[5], h[11], h[12], h[19]
    if bits not in (24, 32) or h[7] != 0:
        raise BenchError("the window's xwd dump is not 24-bit little-endian colour")
    pixels = data[header + 12 * colours :]
    scale = min(width // 640, height // 480)
    if scale < 1:
        return False
    left, top = (width - 640 * scale) // 2, (height - 480 * scale) // 2
    step = bits // 8
    for x, y in ((160, 2), (161, 150), (160, 295), (568, 2), (569, 295)):
        p = (top + y * scale) * line + (left + x * scale) * step
        if pixels[p : p + 3] != b"\x55\xff\xff":
            return False
    return True


def wait_window_play(run, display, window, timeout):
    eventually(
        lambda: window_shows_play(display, window),
        timeout,
        "the first screen in play in the window",
        lambda left: run.pump(min(left, 0.1)),
    )


# --- In-process figures


def in_process(bench, folder):
    """The Google Benchmark program's figures: per benchmark the median and
    spread of the repetitions, in microseconds, and its bytes counter."""
    out = subprocess.run(
        [bench, "--benchmark_format=json", "--benchmark_repetitions=5"],
        cwd=folder,
        capture_output=True,
        text=True,
    )
    if out.returncode != 0:
        raise BenchError(f"{bench} failed:\n{out.stderr}")
    runs = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        # The name as registered, without the settings Google Benchmark adds.
        entry = runs.setdefault(b["run_name"].split("/")[0], {"us": [], "bytes": []})
        entry["us"].append(b["real_time"] * unit)
        if "bytes" in b:
            entry["bytes"].append(b["bytes"])
    return runs


# --- The table


# key, what is measured, unit, target (None: shown, not judged), decimals
ROWS_OF_TABLE = [
    ("window cpu", "window waiting at a key: CPU", "% core", 1.0, 1),
    ("window threads", "window waiting at a key: threads", "", None, 0),
    ("window rss", "window waiting at a key: RSS", "MB", 40.0, 1),
    ("window sound cpu", "window waiting, ALSA's null device as the card: CPU", "% core", None, 1),
    ("window sound threads", "window waiting, ALSA's null device as the card: threads", "", None, 0),
    ("x server cpu", "X server while the window waits: CPU", "% core", None, 1),
    ("question cpu", "terminal waiting at the question: CPU", "% core", 0.2, 2),
    ("terminal cpu", "terminal waiting at a key in play: CPU", "% core", 0.2, 2),
    ("terminal threads", "terminal waiting at a key in play: threads", "", 2, 0),
    ("idle bytes", "terminal bytes a second, only the clock changing", "B/s", 16.0, 1),
    ("step bytes", "terminal bytes for one ordinary step (median)", "B", 40.0, 0),
    ("latency median", f"key into the pty -> first byte back, median of {STEPS}", "ms", 0.5, 2),
    ("latency p99", f"key into the pty -> first byte back, p99 of {STEPS}", "ms", 3.0, 2),
    ("latency max", f"key into the pty -> first byte back, max of {STEPS}", "ms", None, 2),
    ("start", "start -> the question in a terminal", "ms", 30.0, 1),
    ("start with a card", "the same with ALSA's null device as the card", "ms", None, 1),
    ("peak", "peak memory in a terminal (VmHWM)", "MB", 9.0, 1),
    ("web question", "web page: navigation -> the question, first visit, on 127.0.0.1", "ms", 300.0, 0),
    ("web offline question", "web page: navigation -> the question, server stopped, from the page's copy", "ms", 200.0, 0),
    ("web cpu", "web page waiting at a key in play: renderer CPU", "% core", 1.0, 2),
    ("web key median", f"web page: key event -> frame of the changed canvas, median of {STEPS}", "ms", 20.0, 1),
    ("web key p99", f"web page: key event -> frame of the changed canvas, p99 of {STEPS}", "ms", None, 1),
    ("web touch median", f"web page: touch on a pad arrow -> frame of the changed canvas, median of {STEPS}", "ms", 20.0, 1),
    ("web bytes", "web page: bytes a visitor downloads, gzip -9, the offline copy included", "KB", 250.0, 1),
    ("web recording", "web page: a ten-minute game's recording held, a key every 0.2 s, from measured rates", "MB", 1.0, 3),
    ("chart verifications", "chart: verifications a second on one core, a 65 s game", "/s", 50.0, 0),
    ("chart post p99", f"chart: POST /api/runs p99, {chart.CLIENTS} clients, SQLite, --rate 0", "ms", 250.0, 1),
    ("chart get p99", "chart: GET /api/boards/ID/runs p99 under that load", "ms", 20.0, 1),
    ("chart memory", "chart: server memory under that load (peak RSS)", "MB", 100.0, 1),
]

# The figures that meet their target at or above it.
AT_LEAST = {"chart verifications"}

WEB_ROWS = ("web question", "web offline question", "web cpu", "web key median", "web key p99",
            "web touch median", "web bytes", "web recording")


def web_session(site, runs, figures):
    """The web edition in Debian's Chromium, driven by tests/web/bench.js."""
    driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web")
    out = subprocess.run(
        ["node", os.path.join(driver, "bench.js"), str(runs)],
        env=dict(os.environ, WEB_SITE=site),
        capture_output=True,
        text=True,
        timeout=300,
    )
    if out.returncode != 0:
        raise BenchError(f"the web page: {out.stderr.strip().splitlines()[-1] if out.stderr.strip() else out.returncode}")
    found = json.loads(out.stdout)
    figures["web question"] += found["question"]
    figures["web offline question"] += found["offlineQuestion"]
    figures["web cpu"] += found["waitingCpu"]
    figures["web bytes"] += [b / 1000 for b in found["bytes"]]
    figures["web recording"] += [b / 1e6 for b in found["recordingBytes"]]
    steps = found["keyToCanvas"]
    # Each run's steps, with the run's median and p99 as its samples.
    for i in range(0, len(steps), STEPS):
        run = steps[i : i + STEPS]
        figures["web key median"].append(median(run))
        figures["web key p99"].append(percentile(run, 99))
    touches = found["touchToCanvas"]
    for i in range(0, len(touches), STEPS):
        figures["web touch median"].append(median(touches[i : i + STEPS]))


def web_missing(site):
    """Why the web edition cannot be measured, or None."""
    driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web")
    if not site or not os.path.exists(os.path.join(site, "index.html")):
        return "no web edition (make web)"
    if not shutil.which("chromium") or not shutil.which("node"):
        return "no chromium or node"
    if not os.path.isdir(os.path.join(driver, "node_modules", "playwright-core")):
        return "no playwright-core (npm ci in tests/web)"
    return None


def number(x, decimals):
    return f"{x:.{decimals}f}"


def cell(samples, decimals):
    """The median with the spread (lowest-highest) of its samples."""
    if not samples:
        return "—"
    m = median(samples)
    if len(samples) == 1 or min(samples) == max(samples):
        return number(m, decimals)
    return f"{number(m, decimals)} ({number(min(samples), decimals)}-{number(max(samples), decimals)})"


def table(game, peer, peer_name, notes, inproc):
    header = ["figure", "unit", "GARVOLK median (spread)", "target", "verdict"]
    if peer is not None:
        header += [f"{peer_name} median (spread)", "ratio"]
    lines, missed = [header], 0
    for key, what, unit, target, decimals in ROWS_OF_TABLE:
        samples = game.get(key, [])
        at_least = key in AT_LEAST
        row = [what, unit, cell(samples, decimals),
               "—" if target is None else f"{'>=' if at_least else '<='} {target:g}"]
        if target is None or not samples:
            row.append("—" if samples else notes.get(key, "not measured"))
        elif (median(samples) >= target) if at_least else (median(samples) <= target):
            row.append("met")
        else:
            row.append("MISSED")
            missed += 1
        if peer is not None:
            theirs = peer.get(key, [])
            row.append(cell(theirs, decimals))
            if samples and theirs and median(theirs) != 0:
                row.append(f"{median(samples) / median(theirs):.2f}x")
            else:
                row.append("—")
        lines.append(row)
    for name, entry in inproc.items():
        row = [f"in-process: {name}", "us", cell(entry["us"], 2), "—", "—"]
        if entry["bytes"]:
            row[0] += f" ({median(entry['bytes']):.0f} B)"
        if peer is not None:
            row += ["—", "—"]
        lines.append(row)
    widths = [max(len(r[i]) for r in lines) for i in range(len(header))]
    out = []
    for i, r in enumerate(lines):
        out.append("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        if i == 0:
            out.append("  ".join("-" * w for w in widths))
    return "\n".join(out), missed


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return {
        "cpus": os.cpu_count(),
        "model": model,
        "kernel": platform.release(),
        "load": os.getloadavg(),
    }


def package_version(name):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder, with play/ and bench/")
    parser.add_argument("--runs", type=int, default=3, help="sessions of each program (3)")
    parser.add_argument("--starts", type=int, default=10, help="starts timed of each program (10)")
    parser.add_argument("--json", help="also write every sample here")
    parser.add_argument("--site", help="the web edition's site folder (make web builds it)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    play = os.path.join(build, "play")
    game_name = "garvolk.bin"
    if not os.access(os.path.join(play, game_name), os.X_OK):
        print(f"bench: no game at {play}/{game_name}; build it first", file=sys.stderr)
        return 2
    peer = shutil.which("robotfindskitten") or (
        "/usr/games/robotfindskitten" if os.access("/usr/games/robotfindskitten", os.X_OK) else None
    )
    bench = os.path.join(build, "bench", "garvolk_bench")

    # The player's environment, less what would choose for the game: no
    # display for the terminal runs, no SDL or ALSA settings anywhere.
    base = {k: v for k, v in os.environ.items() if not k.startswith(("SDL_", "ALSA_"))}
    base.update(TERM="xterm-256color", LANG="C.UTF-8")
    base.pop("LC_ALL", None)
    terminal_env = {k: v for k, v in base.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    before = machine()
    work = tempfile.mkdtemp(prefix="garvolk-bench-")
    # A sound card on a machine that may have none: ALSA's null device, which
    # takes the samples and plays nothing, read from this file in place of
    # ALSA's own configuration.
    silent_card = os.path.join(work, "silent-card.conf")
    with open(silent_card, "w") as f:
        f.write("pcm.!default { type null }\n")
    figures = {"game": {}, "peer": {}}
    notes = {}
    for side in figures.values():
        for key, *_ in ROWS_OF_TABLE:
            side[key] = []
    xvfb = None
    inproc = {}
    failed = []
    try:
        # A copy of the play folder, so the player's chart is never touched.
        folder = os.path.join(work, "play")
        shutil.copytree(play, folder)
        game = os.path.join(folder, game_name)

        say(f"timing {args.starts} starts of each game")
        for i in range(args.starts):
            figures["game"]["start"].append(start_time([game], folder, terminal_env, game_question, "the question"))
            # What a sound card that opens adds to the start.
            figures["game"]["start with a card"].append(
                start_time([game], folder, dict(terminal_env, ALSA_CONFIG_PATH=silent_card), game_question, "the question")
            )
            if peer:
                figures["peer"]["start"].append(
                    start_time(
                        [peer], work, terminal_env, lambda s: s.contains(PEER_FIRST_SCREEN), "its first screen"
                    )
                )
        for i in range(args.runs):
            say(f"in a terminal, session {i + 1} of {args.runs}")
            try:
                game_terminal_session(game, folder, terminal_env, figures["game"])
            except BenchError as e:
                failed.append(f"GARVOLK in a terminal, run {i + 1}: {e}")
            if peer:
                try:
                    peer_session(peer, terminal_env, figures["peer"])
                except BenchError as e:
                    failed.append(f"robotfindskitten, run {i + 1}: {e}")

        if shutil.which("Xvfb") and all(shutil.which(t) for t in ("xwininfo", "xwd")):
            xvfb, display = start_xvfb()
            window_env = dict(base, DISPLAY=display)
            window_env.pop("WAYLAND_DISPLAY", None)
            for i in range(args.runs):
                say(f"in a window on Xvfb {display}, session {i + 1} of {args.runs}")
                try:
                    game_window_session(game, folder, window_env, display, xvfb.pid, figures["game"])
                except BenchError as e:
                    failed.append(f"GARVOLK in a window, run {i + 1}: {e}")
                # What an open sound card adds while the speaker is quiet, on a
                # machine that may have none.
                try:
                    game_window_session(
                        game,
                        folder,
                        dict(window_env, ALSA_CONFIG_PATH=silent_card),
                        display,
                        xvfb.pid,
                        figures["game"],
                        "window sound",
                    )
                except BenchError as e:
                    failed.append(f"GARVOLK in a window with ALSA's null device, run {i + 1}: {e}")
        else:
            for key, *_ in ROWS_OF_TABLE:
                if key.startswith(("window", "x server")):
                    notes[key] = "no Xvfb"

        missing = web_missing(args.site and os.path.abspath(args.site))
        if missing:
            for key in WEB_ROWS:
                notes[key] = missing
        else:
            say(f"the web page in Chromium, {args.runs} sessions")
            try:
                web_session(os.path.abspath(args.site), args.runs, figures["game"])
            except (BenchError, subprocess.TimeoutExpired, ValueError) as e:
                failed.append(str(e))

        try:
            for key, values in chart.session(build, work, say).items():
                figures["game"][key] += values
        except (chart.ChartError, subprocess.CalledProcessError, OSError) as e:
            failed.append(f"the chart server: {e}")

        if os.access(bench, os.X_OK):
            say("in-process benchmarks")
            try:
                inproc = in_process(bench, folder)
            except BenchError as e:
                failed.append(str(e))
        else:
            notes["in-process"] = "no Google Benchmark"
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    after = machine()

    peer_name = "robotfindskitten"
    text, missed = table(figures["game"], figures["peer"] if peer else None, peer_name, notes, inproc)
    version = package_version("robotfindskitten") if peer else ""
    print(
        f"GARVOLK{f' beside {peer_name} {version}' if peer else ''}: {args.runs} sessions each, "
        f"{args.starts} starts each, in a pseudo-terminal of {COLS}x{ROWS} as {terminal_env['TERM']}; "
        "figures are medians, (lowest-highest) over the sessions"
    )
    print(
        f"machine: {before['cpus']} x {before['model']}, Linux {before['kernel']}, "
        f"load {before['load'][0]:.2f} before, {after['load'][0]:.2f} after"
    )
    print()
    print(text)
    if not peer:
        print("\n(no peer game: apt-get install robotfindskitten to see one side by side)")
    if "in-process" in notes:
        print("\n(no in-process figures: the build found no Google Benchmark, libbenchmark-dev)")
    for f in failed:
        print(f"\nbench: {f}", file=sys.stderr)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"machine": before, "figures": figures, "in_process": inproc, "failed": failed}, f, indent=1)
    judged = sum(1 for key, _, _, target, _ in ROWS_OF_TABLE if target is not None and figures["game"][key])
    print(f"\n{judged - missed} of {judged} targets met")
    if failed:
        return 2
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
