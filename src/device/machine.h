// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "device/file_side.h"

struct Displays;

// What the game tells of its own course as it goes: a game begins; a game
// ends, once its final score stands (the screens completed, too slow for the
// next screen, savaged by a dog) or at Q.
enum class GameNews { begins, completed, tooSlow, dog, quit };

// How the emulated PC is realised: a terminal and a window, or a script in the
// tests. The game never sees this; the device services in this folder do.
// Every file the game opens is the machine's too (FileSide): the play folder
// unless it says otherwise.
class Machine : public FileSide {
  public:
    virtual ~Machine() = default;

    // The displays to present, handed over once by the devices that own them;
    // they outlive every later call. A machine that shows nothing ignores them.
    virtual void attach(const Displays&) {}

    // The keyboard, never waiting: "" when no key is waiting, one byte for an
    // ordinary key, two bytes (0 and the scan code) for an extended key.
    virtual std::string pollKey() = 0;

    // The game begins (true) or ends (false) reading a line. While it reads one
    // it takes keys as fast as they come, so the keyboard holds a whole pasted
    // line and its Enter (KeyBuffer::duringLine keys); at its end the keys past
    // the usual fifteen are dropped, and everywhere else the usual fifteen
    // hold. A machine that keeps no keyboard buffer of its own ignores it.
    virtual void readingLine(bool /*reading*/) {}

    // Called by every waiting loop between two polls. until is the clock time
    // by which the loop must look again, as what it waits for may have come by
    // then: the next whole second, which the status panel and every wait for
    // the clock count in, or the end of a sound. The real machine presents what
    // changed and sleeps until a key arrives, until comes, or its own display
    // changes by itself (a blink), whichever is first; the scripted machine
    // advances its virtual clock by its step instead.
    virtual void idle(double until) = 0;

    // Seconds since local midnight, with hundredths.
    virtual double clock() = 0;

    // Makes the graphics display visible (opens the window the first time).
    // False when no window can be opened.
    virtual bool openWindow() = 0;

    // The speaker starts a tone (hz > 0) or a silence (hz = 0) of the given
    // length after the sound in progress: now, as the speaker model has
    // waited for the one before, but for a bell, which it queues behind
    // whatever sounds without waiting.
    virtual void sound(int hz, double seconds) = 0;

    // One step of an animation has been drawn (animationFrame). A machine with
    // a window shows the graphics display now and keeps the steps about one
    // display refresh apart, so a scroll of a dozen bands and four new rows is
    // seen moving; a machine that shows nothing ignores it.
    virtual void animationStep() {}

    // Called before each block of a file the game reads: a machine asked to
    // end (an ending signal) ends the program here, as it does in a wait, so a
    // long file never holds the game. It may throw ProgramEnd.
    virtual void beforeFileBlock() {}

    // True when the program has been asked to end (an ending signal waits): a
    // wait that may give up, as for a lock another program holds, gives up.
    virtual bool endingAsked() { return false; }

    // The player has typed an entry that the game saves (with save, as its
    // save of the chart runs it) once the chart has been shown. A machine
    // whose program can be ended without a word (a web page reloaded or
    // closed at the chart) saves it now, and finds that later save made
    // already. save leaves what the game shows as it was.
    virtual void saveAhead(const std::string& /*name*/, const std::function<void()>& /*save*/) {}

    // The game's news of its course, and the name the chart takes for the
    // game just ended. A check of a recording tallies each game from them; a
    // machine that keeps no tally ignores them.
    virtual void gameNews(GameNews) {}
    virtual void nameTaken(const std::string& /*name*/) {}

    // A few words of the machine's own for the one watching, never over the
    // game: a replay's speed and pause. The real machine shows them in the
    // window's title and the terminal's, and on a row below the game where
    // the terminal is taller than the game; a machine that shows nothing
    // ignores them. "" for none.
    virtual void showState(const std::string& /*words*/) {}
};
