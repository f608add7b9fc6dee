// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

// SHA-256 (libcrypto's), for what must be named the same wherever it is
// taken: a set of screens, a game's answers.
namespace recording {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void add(std::string_view bytes);
    // The digest of everything added, as 64 lowercase hex digits; the
    // hasher then starts afresh.
    std::string hex();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of the bytes, as 64 lowercase hex digits.
inline std::string sha256Hex(std::string_view bytes) {
    Sha256 hasher;
    hasher.add(bytes);
    return hasher.hex();
}

}  // namespace recording
