// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How a machine with a window keeps the steps of an animation apart, so the
// player sees them move: each step is shown at least one gap after the one
// before it, and the first step after a pause is shown at once. The game draws
// a scroll's sixteen steps in a moment; shown 17 ms apart (a little over one
// refresh of a 60 Hz display, so none is dropped) they last about a quarter of
// a second.
class AnimationPacer {
  public:
    explicit AnimationPacer(double gapSeconds = 0.017) : gap_(gapSeconds) {}

    // Seconds to wait before showing a step drawn at now (seconds on a steady
    // clock); the step then counts as shown at the end of that wait.
    double wait(double now);

  private:
    double gap_;
    bool shownBefore_ = false;
    double lastShown_ = 0;
};
