// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

#include "device/displays.h"
#include "device/files.h"
#include "device/machine.h"
#include "device/random.h"
#include "device/speaker.h"

// The emulated PC the game runs on: its displays, speaker and random numbers,
// realised by one Machine. There is one for the whole run.
struct Devices : Displays {
    explicit Devices(Machine& m);

    Machine& machine;
    Speaker speaker;
    Random random;
};

// The devices of this run. Tests and main install them before the game starts.
Devices& devices();
void installDevices(Machine& machine);

// The named file as the machine gives it, read the given way, with the machine
// asked before each block whether the program is to end.
FileStream machineFile(const std::string& name, FileWay way = FileWay::plain);
// What such a file asks between blocks.
std::function<void()> machineBlockCheck();
// The machine's answer to whether the program is asked to end, for a wait
// that gives up then.
std::function<bool()> machineEndingAsked();
