// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/data_folder.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "launcher/copy_file.h"
#include "launcher/manifest.h"

namespace fs = std::filesystem;

namespace {

// What the game reads besides its screens; a screen author brings the screens.
constexpr const char* hereFiles[] = {"sprite.grf", "garvolk", "highscr.dat"};

void copyInto(const fs::path& from, const fs::path& to) {
    writeReplacing(to, readFileBytes(from));
}

}  // namespace

std::vector<std::string> installedData(const fs::path& install) {
    if (!fs::is_regular_file(install / "screen1.asc"))
        throw std::runtime_error(
            "the game's data is missing: " + (install / "screen1.asc").string() + " is not there");
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(install, failed))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    if (failed)
        throw std::runtime_error(install.string() + ": cannot be read: " + failed.message());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> prepareDataFolder(const fs::path& install, const fs::path& folder) {
    const std::vector<std::string> names = installedData(install);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) throw std::runtime_error(folder.string() + ": cannot be made: " + failed.message());

    std::vector<std::string> report;
    Manifest manifest = Manifest::readFrom(folder);
    const Manifest before = manifest;
    for (const std::string& name : names) {
        const fs::path source = install / name;
        const fs::path target = folder / name;
        const std::uint64_t offered = fingerprintOf(source);
        const auto copied = manifest.copied(name);
        if (!isPresent(target)) {
            copyInto(source, target);
            manifest.record(name, offered);
            report.push_back("copied " + name);
        } else if (!copied) {
            report.push_back("kept " + name + ", which is yours");
        } else if (!isPlainFile(target) || fingerprintOf(target) != *copied) {
            // Changed since it was copied: from now on it is the player's.
            manifest.forget(name);
            report.push_back("kept " + name + ", which has changed since it was copied");
        } else if (offered != *copied) {
            copyInto(source, target);
            manifest.record(name, offered);
            report.push_back("brought in the install's newer " + name);
        }
    }

    const std::set<std::string> offeredNames(names.begin(), names.end());
    for (const auto& [name, fingerprint] : before.entries()) {
        if (offeredNames.count(name)) continue;
        const fs::path target = folder / name;
        if (isPlainFile(target) && fingerprintOf(target) == fingerprint) {
            fs::remove(target);
            report.push_back("removed " + name + ", which the install no longer has");
        }
        manifest.forget(name);
    }

    if (manifest.entries() != before.entries()) manifest.writeTo(folder);
    return report;
}

std::vector<std::string> prepareHere(const fs::path& install, const fs::path& folder) {
    std::vector<std::string> report;
    for (const char* name : hereFiles) {
        if (isPresent(folder / name)) continue;
        copyInto(install / name, folder / name);
        report.push_back(std::string("copied ") + name);
    }
    return report;
}
