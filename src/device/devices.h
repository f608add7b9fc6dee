#pragma once

#include <memory>

#include "device/machine.h"
#include "device/planar_screen.h"
#include "device/random.h"
#include "device/speaker.h"
#include "device/text_screen.h"

// The emulated PC the game runs on: its displays, speaker and random numbers,
// realised by one Machine. There is one for the whole run.
struct Devices {
    explicit Devices(Machine& m);

    Machine& machine;
    TextScreen text{25, false};  // the colour text display
    TextScreen grid{30, true};   // the graphics display's text grid
    PlanarScreen planar;
    Speaker speaker;
    Random random;
    bool graphics = false;  // which display is selected

    // Where the line editor's cursor stands while a line is being read; the
    // cursor is shown only then.
    struct Caret {
        bool visible = false;
        int row = 1;
        int col = 1;
    } caret;

    // The text screen the console operations work on now.
    TextScreen& console() { return graphics ? grid : text; }
};

// The devices of this run. Tests and main install them before the game starts.
Devices& devices();
void installDevices(Machine& machine);
