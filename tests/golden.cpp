// SPDX-License-Identifier: GPL-2.0-or-later
#include "golden.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "device/backend/scripted/png.h"
#include "device/backend/scripted/scripted_machine.h"

namespace {

namespace fs = std::filesystem;

bool updating() {
    const char* update = std::getenv("GARVOLK_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

// Where a mismatch leaves what the test saw, under the golden file's own name.
fs::path seenPath(const fs::path& golden) {
    return fs::path(GARVOLK_BINARY_DIR) / "golden-actual" / golden.filename();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// "" when both texts are the same, otherwise the first line where they part.
std::string textDifference(const std::string& seen, const std::string& expected) {
    if (seen == expected) return "";
    auto [at, ignored] = std::mismatch(seen.begin(), seen.end(), expected.begin(), expected.end());
    return "they part at line " + std::to_string(1 + std::count(seen.begin(), at, '\n'));
}

// The one rule for every kind of golden file. difference() is "" when the
// golden file holds what was seen and otherwise says what differs; write(path)
// writes what was seen.
::testing::AssertionResult check(const fs::path& golden,
                                 const std::function<std::string()>& difference,
                                 const std::function<void(const fs::path&)>& write) {
    if (updating()) {
        fs::create_directories(golden.parent_path());
        write(golden);
        return ::testing::AssertionSuccess();
    }
    fs::path seen = seenPath(golden);
    std::string differs;
    if (!fs::exists(golden)) {
        differs = "there is no golden file yet (GARVOLK_UPDATE_GOLDEN=1 writes it)";
    } else {
        try {
            differs = difference();
        } catch (const std::runtime_error& e) {
            differs = e.what();
        }
    }
    if (differs.empty()) {
        // What an earlier failing run left is no longer what the test sees.
        std::error_code ignored;
        fs::remove(seen, ignored);
        return ::testing::AssertionSuccess();
    }
    fs::create_directories(seen.parent_path());
    write(seen);
    return ::testing::AssertionFailure()
           << "the golden file " << golden.string() << " and what the test saw, " << seen.string()
           << ", differ: " << differs;
}

}  // namespace

fs::path goldenPath(const std::string& name) {
    return fs::path(GARVOLK_SOURCE_DIR) / "tests" / "golden" / name;
}

::testing::AssertionResult matchesGolden(const fs::path& golden, const std::string& seen) {
    return check(
        golden, [&] { return textDifference(seen, readFile(golden)); },
        [&](const fs::path& path) { writeFile(path, seen); });
}

::testing::AssertionResult matchesGolden(const fs::path& golden, const Picture& seen) {
    return check(
        golden, [&] { return comparePictures(seen, readPng(golden.string())); },
        [&](const fs::path& path) { writePng(seen, path.string()); });
}

::testing::AssertionResult matchesGoldenScreen(const TextScreen& screen, const std::string& name) {
    // Both files are checked, so a mismatch leaves both of what was seen.
    ::testing::AssertionResult glyphs =
        matchesGolden(goldenPath(name + ".txt"), textSnapshot(screen));
    ::testing::AssertionResult colours =
        matchesGolden(goldenPath(name + ".colours"), colourSnapshot(screen));
    if (glyphs && colours) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!glyphs) failure << glyphs.message() << '\n';
    if (!colours) failure << colours.message();
    return failure;
}
