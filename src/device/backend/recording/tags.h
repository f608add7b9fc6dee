// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The first byte of each record of a recording's body.
namespace recording::tag {

constexpr std::uint8_t file = 0x01;
constexpr std::uint8_t play = 0x02;    // the files end and play begins
constexpr std::uint8_t noKeys = 0x10;  // a run of polls that found no key
constexpr std::uint8_t key = 0x11;
constexpr std::uint8_t checkpoint = 0x12;
constexpr std::uint8_t clock = 0x20;      // a reading, as the change from the last
constexpr std::uint8_t sameClock = 0x21;  // a run of readings equal to the last
constexpr std::uint8_t window = 0x30;
constexpr std::uint8_t chart = 0x40;  // format 1 only
constexpr std::uint8_t read = 0x41;
constexpr std::uint8_t write = 0x42;
constexpr std::uint8_t hold = 0x43;
constexpr std::uint8_t keep = 0x44;
constexpr std::uint8_t machineEnd = 0x50;
constexpr std::uint8_t ending = 0x60;

}  // namespace recording::tag
