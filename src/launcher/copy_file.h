// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>

// The few file operations the launcher needs. Failures throw
// std::runtime_error with the file's name and the system's reason.

// The whole content of a regular file.
std::string readFileBytes(const std::filesystem::path& file);

// Writes the bytes to a new file beside the target and renames it over the
// target: a reader sees the old file or the new one, never half of one, and a
// link standing at the target is replaced, never followed.
void writeReplacing(const std::filesystem::path& target, const std::string& bytes);

// Anything at all stands at the path, a dangling link included.
bool isPresent(const std::filesystem::path& path);

// A regular file that is not reached through a link.
bool isPlainFile(const std::filesystem::path& path);
