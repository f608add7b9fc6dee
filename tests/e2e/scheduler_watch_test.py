#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The scheduler watch's summary tells the moves of this run alone, from the
log the scripts wrote them to."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scheduler_watch  # noqa: E402

MOVED = "12:00:00 scheduler watch (garvolk-faults-7): garvolk.bin (pid 5, thread 5) was runnable but not run for 1.2 s; it was moved to another core\n"
STUCK = "12:00:01 scheduler watch (garvolk-window-8): garvolk.bin (pid 6, thread 9) was runnable but not run for 1.0 s; it could not be moved\n"
EARLIER = "11:00:00 scheduler watch (garvolk-e2e-1): tmux (pid 3, thread 3) was runnable but not run for 2.0 s; it was moved to another core\n"


def summary(build):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        scheduler_watch.summary(build)
    return out.getvalue()


class Summary(unittest.TestCase):
    def setUp(self):
        self.build = tempfile.mkdtemp()
        os.environ.pop("GARVOLK_SCHED_WATCH_LOG", None)
        self.log = os.path.join(self.build, "scheduler-watch.log")

    def append(self, path, text):
        with open(path, "a") as f:
            f.write(text)

    def test_a_run_without_moves_says_so_and_names_the_log(self):
        self.append(self.log, EARLIER)
        scheduler_watch.mark(self.build)
        said = summary(self.build)
        self.assertIn("no process was left runnable but unrun in this run", said)
        self.assertIn(self.log, said)
        self.assertIn("GARVOLK_SCHED_WATCH_LOG", said)

    def test_the_moves_since_the_mark_are_counted_and_listed(self):
        self.append(self.log, EARLIER)
        scheduler_watch.mark(self.build)
        self.append(self.log, MOVED + STUCK)
        said = summary(self.build)
        self.assertTrue(said.startswith("scheduler watch: 2 times in this run"), said)
        self.assertIn("(1 of them it could not)", said)
        self.assertIn(MOVED.strip(), said)
        self.assertIn(STUCK.strip(), said)
        self.assertNotIn(EARLIER.strip(), said)

    def test_a_log_named_in_the_environment_is_the_one_read(self):
        other = os.path.join(self.build, "kept-across-runs.log")
        os.environ["GARVOLK_SCHED_WATCH_LOG"] = other
        try:
            scheduler_watch.mark(self.build)
            self.append(other, MOVED)
            said = summary(self.build)
        finally:
            del os.environ["GARVOLK_SCHED_WATCH_LOG"]
        self.assertTrue(said.startswith("scheduler watch: once in this run"), said)
        self.assertIn(other, said)


if __name__ == "__main__":
    unittest.main()
