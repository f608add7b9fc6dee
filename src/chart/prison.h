// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The verifier's own cell: limits on what a replay may take, and a filter
// that refuses it every way out of its process.
namespace chart {

// The build's address space for a verification: a sanitizers' build reserves
// far more than any limit a replay needs, and has none.
#ifndef GARVOLK_VERIFY_MEMORY_MB
#error "GARVOLK_VERIFY_MEMORY_MB names the verifier's address space (0: no limit)"
#endif

struct Limits {
    int cpuSeconds = 10;
    int memoryMegabytes = GARVOLK_VERIFY_MEMORY_MB;  // 0: no limit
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
