// SPDX-License-Identifier: GPL-2.0-or-later
// The page's SHA-256 gives libcrypto's digest for every length across the
// block and padding boundaries, added whole or in pieces, and starts afresh
// after each digest.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "device/backend/recording/sha256.h"

namespace {

std::string libcryptoHex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr), 1);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// Bytes of every value, not only text.
std::string bytesOf(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

TEST(PageSha256, GivesLibcryptosDigestForEveryLength) {
    // A known answer first, then every length up to three blocks and beyond.
    EXPECT_EQ(recording::sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (std::size_t size = 0; size <= 200; ++size) {
        const std::string bytes = bytesOf(size);
        EXPECT_EQ(recording::sha256Hex(bytes), libcryptoHex(bytes)) << size << " bytes";
    }
    const std::string large = bytesOf(1 << 20);
    EXPECT_EQ(recording::sha256Hex(large), libcryptoHex(large));
}

TEST(PageSha256, PiecesAndAfreshGiveTheSameDigest) {
    const std::string bytes = bytesOf(300);
    recording::Sha256 hasher;
    std::size_t at = 0;
    for (std::size_t piece : {1, 63, 64, 65, 0, 107}) {
        hasher.add(std::string_view(bytes).substr(at, piece));
        at += piece;
    }
    EXPECT_EQ(hasher.hex(), libcryptoHex(bytes));
    hasher.add("abc");
    EXPECT_EQ(hasher.hex(), libcryptoHex("abc"));
    recording::Sha256 moved = std::move(hasher);
    moved.add(bytes);
    EXPECT_EQ(moved.hex(), libcryptoHex(bytes));
}

}  // namespace
