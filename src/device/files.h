#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Plain files, opened by name in the working directory. Every rule the game
// keeps about files lives here, and every failure of the file system becomes a
// numbered error.

// The whole content of the named file, byte for byte. Error 53 when there is
// no such file, 70 when it may not be read, 75 for a directory, and so on.
std::string readWholeFile(const std::string& name);

// A file of fixed-size records read by position. It is opened for reading and
// writing where the file allows it, for reading where it is read-only, and
// created empty when there is none; nothing is ever written to it.
class RecordFile {
  public:
    explicit RecordFile(const std::string& name);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The bytes from offset on, as far as the file goes; the rest of the
    // record is 0. A record wholly past the end is all zeros.
    void read(std::size_t offset, std::uint8_t* record, std::size_t size) const;

  private:
    int fd_ = -1;
};

// Replaces the named file with one holding bytes. The new file is written whole
// under newName beside it and renamed over it only once it is on the disk, so
// a failure at any point leaves the old file as it was and no new file behind.
void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes);

// The error number of a failed file operation's errno.
int errnoToErrorNumber(int errnoValue);
