// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/devices.h"

namespace {
std::unique_ptr<Devices> installed;
}

Devices::Devices(Machine& m) : machine(m), speaker(m) {
    // The captured this stays valid because Displays forbids copying.
    text.setBell([this] { speaker.bell(); });
    grid.setBell([this] { speaker.bell(); });
    machine.attach(*this);
}

Devices& devices() {
    return *installed;
}

void installDevices(Machine& machine) {
    // The new Devices is complete, attach included, before the old one is destroyed; the machine
    // must outlive it.
    installed = std::make_unique<Devices>(machine);
}

std::function<void()> machineBlockCheck() {
    // Finds the machine at each call, so a kept check follows a later installDevices.
    return [] { devices().machine.beforeFileBlock(); };
}

FileStream machineFile(const std::string& name, FileWay way) {
    return FileStream(devices().machine.readFile(name, way), machineBlockCheck());
}

std::function<bool()> machineEndingAsked() {
    return [] { return devices().machine.endingAsked(); };
}
