// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/data_folder.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <system_error>

#include "device/error.h"
#include "device/file_lock.h"
#include "device/play_folder.h"
#include "launcher/copy_file.h"
#include "launcher/install_paths.h"
#include "launcher/manifest.h"

namespace fs = std::filesystem;

namespace {

// A screen the game plays: without it the game would end as completed.
bool isScreen(const std::string& name) {
    // Built once, on the first call. The whole name has to match: screen12.asc is a screen, while
    // screen.asc and screen1.asc.bak are not.
    static const std::regex screen("screen[0-9]+\\.asc");
    return std::regex_match(name, screen);
}

// The install's file, whole, or nothing when it is left out (said in the
// preparation); a screen that cannot be read throws.
std::optional<std::string> offered(const fs::path& source, Preparation& done) {
    // Filled in by readBounded only when it returns nothing, so failure.why is read only after the
    // early return for a good read.
    Unreadable failure;
    std::optional<std::string> bytes = readBounded(source, failure);
    if (bytes) return bytes;
    const std::string name = source.filename().string();
    if (isScreen(name))
        throw std::runtime_error(source.string() + ": cannot be read: " + failure.why);
    done.leftOut.push_back("left out " + name + ": " + source.string() + " cannot be read (" +
                           failure.why + "); the game plays without it");
    return std::nullopt;
}

}  // namespace

std::vector<std::string> installedData(const fs::path& install) {
    const fs::path firstScreen = install / screenFileName(1);
    // Follows links, so an install whose first screen is a link to a regular file is accepted.
    if (!fs::is_regular_file(firstScreen))
        throw std::runtime_error("the game's data is missing: " + firstScreen.string() +
                                 " is not there");
    std::vector<std::string> names;
    std::error_code failed;
    // The error code covers only opening the folder. A failure while stepping through it throws
    // filesystem_error, which is itself a std::runtime_error, so callers still see the promised
    // type.
    for (const auto& entry : fs::directory_iterator(install, failed)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && isPlainName(name)) names.push_back(name);
    }
    if (failed)
        throw std::runtime_error(install.string() + ": cannot be read: " + failed.message());
    // A directory lists its entries in no set order; sorting makes the work and its report the
    // same from run to run. The order is by character, so screen10.asc comes before screen2.asc.
    std::sort(names.begin(), names.end());
    return names;
}

Preparation prepareDataFolder(const fs::path& install, const fs::path& folder) {
    // Checked before the folder is made, so a missing install leaves no empty data folder behind.
    const std::vector<std::string> names = installedData(install);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) throw std::runtime_error(folder.string() + ": cannot be made: " + failed.message());

    // One launcher at a time: a second one started with this one waits, then
    // finds the folder ready and the manifest whole.
    const fs::path lockFor = folder / Manifest::fileName;
    const std::string lockFile = FileLock::fileFor(lockFor.string());
    // An optional lets the lock be taken inside the try block and still be held until the function
    // returns, past the writing of the manifest.
    std::optional<FileLock> held;
    try {
        held.emplace(lockFor.string());
    } catch (const LockFileError& failure) {
        // The lock file itself is at fault, not another launcher.
        throw std::runtime_error(lockFile + ": cannot be opened: " + errorMessage(failure.number));
    } catch (const GameError& failure) {
        throw std::runtime_error(lockFile + ": cannot be locked: " + errorMessage(failure.number) +
                                 (failure.number == error::permissionDenied
                                      ? " (another garvolk may still be preparing the folder)"
                                      : ""));
    }

    Preparation done;
    Manifest manifest = Manifest::readFrom(folder);
    // The state as it was read. The removal loop walks this copy because it erases from manifest
    // as it goes, and the last step compares against it to see whether anything changed. A damaged
    // manifest has no entries, so nothing is removed on its word.
    const Manifest before = manifest;
    if (manifest.damaged())
        done.done.push_back(std::string(Manifest::fileName) +
                            " is damaged: rebuilt from the files that match the install's");
    for (const std::string& name : names) {
        const fs::path target = folder / name;
        const std::optional<std::string> bytes = offered(install / name, done);
        // The manifest entry and the player's copy stay as they are when the install's file is
        // left out.
        if (!bytes) continue;
        const std::uint64_t fingerprint = fingerprintOf(*bytes);
        const auto copied = manifest.copied(name);
        if (!isPresent(target)) {
            // Recorded only after the write has succeeded: if it throws, the manifest does not
            // claim a file that is not in place.
            writeReplacing(target, *bytes);
            manifest.record(name, fingerprint);
            done.done.push_back("copied " + name);
        } else if (!copied) {
            // Left by a run that stopped before its manifest was written, or
            // listed in a manifest that was lost.
            if (holdsExactly(target, *bytes)) {
                manifest.record(name, fingerprint);
                done.done.push_back("counted " + name + " as copied: it is the install's");
            } else {
                done.done.push_back("kept " + name + ", which is yours");
            }
        } else if (!isPlainFile(target) || fingerprintOfFile(target) != *copied) {
            // Changed since it was copied: from now on it is the player's.
            manifest.forget(name);
            done.done.push_back("kept " + name + ", which has changed since it was copied");
        } else if (fingerprint != *copied) {
            writeReplacing(target, *bytes);
            manifest.record(name, fingerprint);
            done.done.push_back("brought in the install's newer " + name);
        }
    }

    // Holds all the names the install lists, including files that offered left out. A file that is
    // there but cannot be read is thus not mistaken for one the install has dropped.
    const std::set<std::string> offeredNames(names.begin(), names.end());
    for (const auto& [name, fingerprint] : before.entries()) {
        if (offeredNames.count(name)) continue;
        const fs::path target = folder / name;
        // An empty optional equals no fingerprint, so a copy that cannot be read is not removed.
        if (isPlainFile(target) && fingerprintOfFile(target) == fingerprint) {
            if (::unlink(target.c_str()) != 0)
                throw std::runtime_error(target.string() + ": cannot be removed: " +
                                         std::error_code(errno, std::generic_category()).message());
            done.done.push_back("removed " + name + ", which the install no longer has");
        }
        // The entry goes whether the copy was removed, had changed or was already missing. A
        // changed file stays in the folder and is no longer tracked.
        manifest.forget(name);
    }

    // Written last, so it lists only files already in place.
    if (manifest.damaged() || manifest.entries() != before.entries()) manifest.writeTo(folder);
    return done;
}

Preparation prepareHere(const fs::path& install, const fs::path& folder) {
    Preparation done;
    for (const char* name : playFolderData) {
        // Presence alone decides, with no manifest and no fingerprints: a file the author has,
        // even a dangling link, is neither compared nor updated.
        if (isPresent(folder / name)) continue;
        const std::optional<std::string> bytes = offered(install / name, done);
        if (!bytes) continue;
        writeReplacing(folder / name, *bytes);
        done.done.push_back(std::string("copied ") + name);
    }
    return done;
}
