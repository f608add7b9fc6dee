// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

// What the launcher copied into a player's data folder, file by file, with a
// fingerprint of the content as it was copied. A file that still has that
// fingerprint is the launcher's own copy and may be brought up to date; one
// that does not has been changed by the player or the game (the chart) and is
// never touched again.
class Manifest {
  public:
    static constexpr const char* fileName = ".garvolk-manifest";

    // Reads the manifest of a folder; a folder without one gives an empty one.
    static Manifest readFrom(const std::filesystem::path& folder);
    // Writes it to a new file renamed over the old, so a run that is stopped
    // halfway leaves the old manifest whole. Throws std::runtime_error.
    void writeTo(const std::filesystem::path& folder) const;

    std::optional<std::uint64_t> copied(const std::string& name) const;
    void record(const std::string& name, std::uint64_t fingerprint);
    void forget(const std::string& name);
    const std::map<std::string, std::uint64_t>& entries() const { return entries_; }

  private:
    std::map<std::string, std::uint64_t> entries_;
};

// A fingerprint of a file's bytes (64-bit FNV-1a over the content, then the
// length). Throws std::runtime_error when the file cannot be read.
std::uint64_t fingerprintOf(const std::filesystem::path& file);
