// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Plain files, opened by name in the working directory. Every rule the game
// keeps about files lives here:
// - only a regular file is read; anything else in its place (a folder, a FIFO,
//   a device) is error 75, and no open ever waits;
// - no file is ever made where a link points;
// - a file is replaced by a new one written whole and renamed over it, never
//   when the old one exists but cannot be read, is reached through a link or
//   is write-protected;
// - reading costs a block of memory at a time, whatever a file holds, and no
//   reader takes more than fileByteBound bytes from one file.
// Every failure of the file system becomes a numbered error: 53 when there is
// no such file, 70 when it may not be read, and so on.

// The most bytes a reader takes from one file: far more than any screen, chart,
// picture or sprite sheet of the game holds, and little memory. A reader that
// needs a byte past it fails with error 7 (Out of memory), as the game's
// string space would; what lies past the last byte a reader needs is neither
// read nor counted.
constexpr std::size_t fileByteBound = std::size_t(1) << 20;

// What a reader is handed beside a file's name, so the machine hears of the
// reading: opening before the file is opened (a recording notes what the file
// holds then, a replay puts back what it held), and beforeBlock before each
// block read, so a program asked to end (an ending signal) ends in the middle
// of a long file rather than after it. Either may throw; empty for none.
struct ReadCheck {
    std::function<void(const std::string& name)> opening;
    std::function<void()> beforeBlock;
};

// Bytes read from the front, a block at a time.
class ByteStream {
  public:
    virtual ~ByteStream() = default;

    bool atEnd() { return pos_ == block_.size() && !refill(); }
    // The next byte; only when not at the end.
    char peek() const { return block_[pos_]; }
    char take() { return block_[pos_++]; }

  protected:
    // The next block, empty at the end of the bytes; it stays valid until the
    // next call.
    virtual std::string_view nextBlock() = 0;

  private:
    bool refill() {
        block_ = nextBlock();
        pos_ = 0;
        return !block_.empty();
    }

    std::string_view block_;
    std::size_t pos_ = 0;
};

// Bytes already in memory, as the screen tool and the tests hand them over.
class MemoryStream : public ByteStream {
  public:
    explicit MemoryStream(std::string_view bytes) : bytes_(bytes) {}

  protected:
    std::string_view nextBlock() override { return std::exchange(bytes_, {}); }

  private:
    std::string_view bytes_;
};

// The named regular file, from its start, at most fileByteBound bytes of it,
// with the check called before each block.
class FileStream : public ByteStream {
  public:
    FileStream(const std::string& name, ReadCheck check);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

  protected:
    std::string_view nextBlock() override;

  private:
    int fd_;
    ReadCheck check_;
    std::unique_ptr<char[]> buffer_;
    std::size_t taken_ = 0;
};

// The whole content of the named regular file, byte for byte, for the tools;
// error 7 for a file larger than fileByteBound. No check: a tool ends at a
// signal as any program does.
std::string readWholeFile(const std::string& name);

// A file of fixed-size records read by position. It is opened for reading and
// writing where the file allows it, for reading where it is read-only, and
// created empty when there is none; nothing is ever written to it. The
// check's opening is called before it is opened.
class RecordFile {
  public:
    RecordFile(const std::string& name, const ReadCheck& check);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The bytes from offset on, as far as the file goes; the rest of the
    // record is 0. A record wholly past the end is all zeros.
    void read(std::size_t offset, std::uint8_t* record, std::size_t size) const;

  private:
    int fd_ = -1;
};

// Replaces the named file with one holding bytes. The new file is made afresh
// under newName beside it (a stale one is removed first), given the old file's
// permissions, and its owner and group where this program may give them,
// written whole and renamed over the old one only once it is on the disk, so a
// failure at any point leaves the old file as it was and no new file behind.
// An old file is never replaced when
// - it exists but cannot be read: what it holds was never seen, and would be
//   lost;
// - it is reached through a link (error 75), as no file is made where a link
//   points;
// - it is write-protected, all its write bits off, whoever runs the program,
//   or this program may not write it (error 70).
// No read check is ever called, so a program that is ending still saves on its
// way out.
void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes);

// The same, with the new bytes made from the old file's as it stands now
// (nullptr when there is none), read as a file stream reads, with no check.
// compose gives nothing to leave the old file as it is.
using ComposeFile = std::function<std::optional<std::string>(ByteStream* old)>;
void replaceFile(const std::string& name, const std::string& newName, const ComposeFile& compose);

// True when the name is a link, to a file or to nowhere.
bool isLink(const std::string& name);
// True when the name is a regular file, or a link to one.
bool isRegularFile(const std::string& name);

// The name a replacement of the named file is written under before it is
// renamed: .NAME.new in the same folder, hidden from a listing.
std::string newNameBeside(const std::string& name);

// The error number of a failed file operation's errno.
int errnoToErrorNumber(int errnoValue);
