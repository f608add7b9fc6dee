// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/digests.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "screens/screen_file.h"

namespace chart {

namespace {

// Bytes may be added in as many pieces as wanted, then hex is called once: it finishes the digest,
// and the context takes no more bytes after that.
class Sha256 {
  public:
    Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        // The member already owns the context here, so it is freed even though the constructor
        // throws.
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    void add(std::string_view bytes) { EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &length);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < length; ++i) {
            // The high half of the byte comes first: 0xa3 gives "a3".
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

// Each screen as its length in 8 bytes, least significant first, and its bytes.
void addScreen(Sha256& sha, std::string_view bytes) {
    // The length keeps the borders between screens in the digest: without it, "ab" then "c" would
    // count the same as "a" then "bc". Shifting gives the same byte order on every machine.
    char length[8];
    std::uint64_t size = bytes.size();
    for (char& b : length) {
        b = char(size & 0xff);
        size >>= 8;
    }
    sha.add({length, sizeof length});
    sha.add(bytes);
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.add(bytes);
    return sha.hex();
}

std::string boardOf(const recording::Recording& rec) {
    Sha256 sha;
    for (int n = 1;; ++n) {
        const std::string name = screenFileName(n);
        auto file = std::find_if(rec.files.begin(), rec.files.end(),
                                 [&](const recording::StoredFile& f) { return f.name == name; });
        // A file listed but not present ends the board just as an unlisted one does, so a screen
        // after a gap does not count.
        if (file == rec.files.end() || !file->present) break;
        addScreen(sha, file->bytes);
    }
    return sha.hex();
}

std::string boardOfFolder(const std::string& folder) {
    Sha256 sha;
    for (int n = 1;; ++n) {
        // Binary mode keeps line endings as they are, which the match with boardOf depends on.
        std::ifstream in(folder + "/" + screenFileName(n), std::ios::binary);
        if (!in) break;
        addScreen(sha, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return sha.hex();
}

bool isDigest(std::string_view text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace chart
