// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The verifier's own cell: limits on what a replay may take, and a filter
// that refuses it every way out of its process.
namespace chart {

struct Limits {
    int cpuSeconds = 10;
    int memoryMegabytes = 256;  // 0: no limit, for the sanitizers' builds
    int wallSeconds = 30;
};

// The processor time and address space of this process, as the limits say.
// Throws std::runtime_error when the system refuses them.
void limitItself(const Limits& limits);

// From here on this process can open no file, start no program and make no
// connection: it reads and writes what it holds open, takes memory and ends.
// Throws std::runtime_error when the filter cannot be put in place.
void shutIn();

}  // namespace chart
