#pragma once

#include <cstddef>
#include <cstdint>

// "sprite.grf" as the sprite loader sees it: a file of 8-byte records opened
// for reading and writing where the file allows it, for reading where it is
// read-only, and created empty when it does not exist. Every failure is a
// numbered error.
class SpriteFile {
  public:
    explicit SpriteFile(const char* name);
    ~SpriteFile();
    SpriteFile(const SpriteFile&) = delete;
    SpriteFile& operator=(const SpriteFile&) = delete;

    // The bytes from offset on, as far as the file goes; the rest of the
    // record is 0. A record wholly past the end is all zeros.
    void readRecord(std::size_t offset, std::uint8_t* record, std::size_t size) const;

  private:
    int fd_ = -1;
};
