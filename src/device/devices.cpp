#include "device/devices.h"

namespace {
std::unique_ptr<Devices> installed;
}

Devices::Devices(Machine& m) : machine(m), speaker(m) {
    grid.setSink(&planar);
    text.setBell([this] { speaker.bell(); });
    grid.setBell([this] { speaker.bell(); });
}

Devices& devices() {
    return *installed;
}

void installDevices(Machine& machine) {
    installed = std::make_unique<Devices>(machine);
}
