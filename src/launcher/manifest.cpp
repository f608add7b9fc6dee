// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/manifest.h"

#include <unistd.h>

#include <cerrno>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "device/error.h"
#include "device/files.h"
#include "launcher/copy_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* header =
    "# The files garvolk copied here from the game's install, with the fingerprint\n"
    "# of each as copied. A file that still matches is replaced by a newer\n"
    "# install's; a file you changed is yours and left alone.\n";

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One line as written: 16 hexadecimal digits, a blank and a plain name.
std::optional<std::pair<std::string, std::uint64_t>> entryOf(const std::string& line) {
    constexpr std::size_t digits = 16;
    if (line.size() < digits + 2 || line[digits] != ' ') return std::nullopt;
    for (std::size_t i = 0; i < digits; ++i)
        if (!isHexDigit(line[i])) return std::nullopt;
    const std::string name = line.substr(digits + 1);
    if (!isPlainName(name)) return std::nullopt;
    return std::pair{name, std::stoull(line.substr(0, digits), nullptr, 16)};
}

}  // namespace

bool isPlainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

Manifest Manifest::readFrom(const fs::path& folder) {
    Manifest manifest;
    const fs::path path = folder / fileName;
    if (!isPresent(path)) return manifest;
    std::string bytes;
    Unreadable failure;
    // Read as the game reads its files: never through a link, never from a
    // FIFO or a device, never more than a file may hold.
    std::optional<std::string> read = isPlainFile(path) ? readBounded(path, failure) : std::nullopt;
    if (!read) {
        manifest.damaged_ = true;
        return manifest;
    }
    std::istringstream lines(*read);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto entry = entryOf(line);
        if (!entry) {
            manifest.entries_.clear();
            manifest.damaged_ = true;
            return manifest;
        }
        manifest.entries_[entry->first] = entry->second;
    }
    return manifest;
}

void Manifest::writeTo(const fs::path& folder) const {
    std::ostringstream out;
    out << header;
    for (const auto& [name, fingerprint] : entries_)
        out << std::hex << std::setw(16) << std::setfill('0') << fingerprint << ' ' << name << '\n';
    const fs::path path = folder / fileName;
    // The name is the launcher's own: whatever else stands there (a FIFO, a
    // link) goes, so the new manifest can take its place.
    if (isPresent(path) && !isPlainFile(path) && ::unlink(path.c_str()) != 0)
        throw std::runtime_error(
            path.string() + ": cannot be replaced: " + errorMessage(errnoToErrorNumber(errno)));
    writeReplacing(path, out.str());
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
