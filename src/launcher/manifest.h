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
    // A manifest that is no regular file, cannot be read, or has a line that
    // is not one of ours (above all one naming anything but a plain file of
    // the folder) is damaged: none of its lines is believed.
    static Manifest readFrom(const std::filesystem::path& folder);
    // Writes it to a new file renamed over the old, so a run that is stopped
    // halfway leaves the old manifest whole; a damaged one that is no regular
    // file is removed first. Throws std::runtime_error.
    void writeTo(const std::filesystem::path& folder) const;

    bool damaged() const { return damaged_; }
    std::optional<std::uint64_t> copied(const std::string& name) const;
    void record(const std::string& name, std::uint64_t fingerprint);
    void forget(const std::string& name);
    const std::map<std::string, std::uint64_t>& entries() const { return entries_; }

  private:
    std::map<std::string, std::uint64_t> entries_;
    bool damaged_ = false;
};

// A name the launcher may create, replace or remove in the data folder: a
// file right inside it, not hidden (so never the launcher's own files, nor
// "." or ".."), with no folder part.
bool isPlainName(const std::string& name);
