// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/screens_digest.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "device/backend/recording/sha256.h"
#include "device/files.h"

namespace recording {

namespace {

// Hashes the numbered screens into one digest, from a list, a recording or a folder. The three
// ways share addScreen and differ only in where the bytes come from, so equal screens give equal
// digests.
std::string screenName(int number) {
    return "screen" + std::to_string(number) + ".asc";
}

void addScreen(Sha256& hasher, const std::string& bytes) {
    // The length keeps the borders: "ab", "c" and "a", "bc" would otherwise hash alike. A size of
    // 300 gives bytes 44, 1 and six zeros.
    std::string length(8, '\0');
    std::uint64_t size = bytes.size();
    for (char& byte : length) {
        byte = char(std::uint8_t(size));
        size >>= 8;
    }
    hasher.add(length);
    hasher.add(bytes);
}

}  // namespace

std::string screensDigest(const std::vector<std::string>& screens) {
    Sha256 hasher;
    for (const std::string& screen : screens) addScreen(hasher, screen);
    return hasher.hex();
}

std::string screensDigest(const Recording& rec) {
    // The keys point into rec.files; of two files with one name the later counts.
    std::unordered_map<std::string_view, const StoredFile*> byName;
    for (const StoredFile& file : rec.files) byName[file.name] = &file;
    Sha256 hasher;
    for (int number = 1;; ++number) {
        auto stored = byName.find(screenName(number));
        if (stored == byName.end() || !stored->second->present) break;
        addScreen(hasher, stored->second->bytes);
    }
    return hasher.hex();
}

std::string folderScreensDigest(const std::string& folder) {
    Sha256 hasher;
    for (int number = 1;; ++number) {
        const FileAnswer file = readFolderFile(folder + "/" + screenName(number), FileWay::plain);
        // A file that cannot be read ends the set like a missing one.
        if (file.openError || file.readError) break;
        addScreen(hasher, file.bytes);
    }
    return hasher.hex();
}

}  // namespace recording
