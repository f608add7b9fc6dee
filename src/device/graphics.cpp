// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/graphics.h"

#include "device/devices.h"
#include "device/raw_picture.h"

void drawBox(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    devices().planar.box(x1, y1, x2, y2, colour, style);
}

std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2) {
    return devices().planar.get(x1, y1, x2, y2);
}

void putImage(int x, int y, const std::uint8_t* record, std::size_t available) {
    devices().planar.put(x, y, record, available);
}

// A picture that cannot be read leaves video memory as it was.
void loadPicture(const std::string& file, int offset) {
    FileStream in = machineFile(file);
    devices().planar.loadRaw(readRawPicture(in), offset);
}
