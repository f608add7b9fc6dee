// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The few file operations the launcher needs, all through the game's files
// service: a file is read a block at a time and no more of it than the game
// reads of any file (fileByteBound), and written to a new file renamed over
// the old one.

// What stops a file from being read, in a few words ("Permission denied",
// "larger than the 1048576 bytes the game reads of a file"), or nothing when
// it can be read whole.
struct Unreadable {
    std::string why;
};

// The whole content of a regular file, or why it cannot be read.
std::optional<std::string> readBounded(const std::filesystem::path& file, Unreadable& failure);

// Writes the bytes to a new file beside the target and renames it over the
// target: a reader sees the old file or the new one, never half of one, and a
// link standing at the target is replaced, never followed. Throws
// std::runtime_error naming the target.
void writeReplacing(const std::filesystem::path& target, const std::string& bytes);

// A fingerprint of bytes (64-bit FNV-1a over the content, then the length).
std::uint64_t fingerprintOf(const std::string& bytes);

// The fingerprint of a file's content, read a block at a time; nothing when
// it cannot be read or is larger than the launcher ever copies.
std::optional<std::uint64_t> fingerprintOfFile(const std::filesystem::path& file);

// A plain regular file holding exactly these bytes.
bool holdsExactly(const std::filesystem::path& file, const std::string& bytes);

// Anything at all stands at the path, a dangling link included.
bool isPresent(const std::filesystem::path& path);

// A regular file that is not reached through a link.
bool isPlainFile(const std::filesystem::path& path);
