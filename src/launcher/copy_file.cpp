// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/copy_file.h"

#include <stdexcept>
#include <system_error>

#include "device/error.h"
#include "device/files.h"

namespace {

// A failure numbered outOfMemory is told here as the size limit, with the bound in bytes; the
// other numbers keep their general message.
std::string reason(const GameError& failure) {
    if (failure.number == error::outOfMemory)
        return "larger than the " + std::to_string(fileByteBound) +
               " bytes the game reads of a file";
    return errorMessage(failure.number);
}

// 64-bit FNV-1a, fed a byte at a time.
class Fingerprint {
  public:
    void add(unsigned char byte) {
        // The xor comes before the multiply, as FNV-1a has it. Swapping the two would change the
        // fingerprints, and copies listed in existing manifests would then look changed.
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
        ++length_;
    }
    // The length closes it, so files that differ only in trailing NULs differ.
    std::uint64_t value() const {
        // Works on a copy of hash_, so asking for the value leaves the running state alone. The
        // length goes in as 8 bytes, lowest first: 258 (0x102) feeds 2, then 1, then six zeros.
        std::uint64_t hash = hash_;
        for (std::size_t i = 0; i < sizeof length_; ++i) {
            hash ^= (length_ >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
        return hash;
    }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t length_ = 0;
};

}  // namespace

std::optional<std::string> readBounded(const std::filesystem::path& file, Unreadable& failure) {
    try {
        return readWholeFile(file.string());
    } catch (const GameError& e) {
        failure.why = reason(e);
        return std::nullopt;
    }
}

void writeReplacing(const std::filesystem::path& target, const std::string& bytes) {
    try {
        replaceFile(target.string(), newNameBeside(target.string()), bytes);
    } catch (const GameError& e) {
        throw std::runtime_error(target.string() + ": cannot be written: " + reason(e));
    }
}

std::uint64_t fingerprintOf(const std::string& bytes) {
    Fingerprint print;
    for (char c : bytes) print.add(static_cast<unsigned char>(c));
    return print.value();
}

std::optional<std::uint64_t> fingerprintOfFile(const std::filesystem::path& file) {
    try {
        FileStream in(file.string());
        Fingerprint print;
        while (!in.atEnd()) print.add(static_cast<unsigned char>(in.take()));
        return print.value();
    } catch (const GameError&) {
        // An empty optional compares unequal to any fingerprint, so prepareDataFolder takes a file
        // it cannot read as changed and leaves it alone.
        return std::nullopt;
    }
}

bool holdsExactly(const std::filesystem::path& file, const std::string& bytes) {
    // Asked before opening, so a link or a FIFO is turned down without being read.
    if (!isPlainFile(file)) return false;
    try {
        FileStream in(file.string());
        for (char c : bytes)
            if (in.atEnd() || in.take() != c) return false;
        // The end must be reached too: a file holding "abc" passes the loop for the bytes "ab" and
        // is rejected only here.
        return in.atEnd();
    } catch (const GameError&) {
        return false;
    }
}

bool isPresent(const std::filesystem::path& path) {
    std::error_code ignored;
    // Only a definite not_found counts as absent. When the status cannot be determined, the path
    // counts as present, so callers do not take the place as free.
    return std::filesystem::symlink_status(path, ignored).type() !=
           std::filesystem::file_type::not_found;
}

bool isPlainFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() ==
           std::filesystem::file_type::regular;
}
