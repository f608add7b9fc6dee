// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/manifest.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "launcher/copy_file.h"

namespace {

constexpr const char* header =
    "# The files garvolk copied here from the game's install, with the fingerprint\n"
    "# of each as copied. A file that still matches is replaced by a newer\n"
    "# install's; a file you changed is yours and left alone.\n";

}  // namespace

Manifest Manifest::readFrom(const std::filesystem::path& folder) {
    Manifest manifest;
    std::ifstream in(folder / fileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string hex;
        std::string name;
        if (!(fields >> hex) || !std::getline(fields >> std::ws, name) || name.empty()) continue;
        try {
            std::size_t used = 0;
            std::uint64_t fingerprint = std::stoull(hex, &used, 16);
            if (used == hex.size()) manifest.entries_[name] = fingerprint;
        } catch (const std::logic_error&) {
            // A line that is not ours names no copy: its file counts as the player's.
        }
    }
    return manifest;
}

void Manifest::writeTo(const std::filesystem::path& folder) const {
    std::ostringstream out;
    out << header;
    for (const auto& [name, fingerprint] : entries_)
        out << std::hex << std::setw(16) << std::setfill('0') << fingerprint << ' ' << name << '\n';
    writeReplacing(folder / fileName, out.str());
}

std::optional<std::uint64_t> Manifest::copied(const std::string& name) const {
    auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void Manifest::record(const std::string& name, std::uint64_t fingerprint) {
    entries_[name] = fingerprint;
}

void Manifest::forget(const std::string& name) {
    entries_.erase(name);
}

std::uint64_t fingerprintOf(const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (char c : bytes) mix(static_cast<unsigned char>(c));
    for (std::size_t n = bytes.size(), i = 0; i < sizeof n; ++i) mix((n >> (8 * i)) & 0xFF);
    return hash;
}
