// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace recording {

// Wraps a libcrypto digest context that is ready for bytes from construction on and again after
// each hex(). Failures of the library are thrown as std::bad_alloc.
struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
};

namespace {

void begin(EVP_MD_CTX* md) {
    if (EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    context_->md = EVP_MD_CTX_new();
    if (context_->md == nullptr) throw std::bad_alloc();
    begin(context_->md);
}

Sha256::~Sha256() {
    // A hasher that was moved from has no context.
    if (context_) EVP_MD_CTX_free(context_->md);
}

Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept {
    if (this != &other) {
        // Context has no destructor of its own, so the old md must be freed before its owner is
        // replaced.
        if (context_) EVP_MD_CTX_free(context_->md);
        context_ = std::move(other.context_);
    }
    return *this;
}

void Sha256::add(std::string_view bytes) {
    if (!bytes.empty() && EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1)
        throw std::bad_alloc();
}

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest, &length) != 1) throw std::bad_alloc();
    // A finished context takes no more bytes until it is begun again.
    begin(context_->md);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0xA7 gives "a7".
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

}  // namespace recording
