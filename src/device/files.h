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

// Plain files, opened by name in the play folder. Every rule the game keeps
// about files lives here:
// - only a regular file is read; anything else in its place (a folder, a FIFO,
//   a device) is error 75, and no open ever waits;
// - no file is ever made where a link points;
// - a file is replaced by a new one written whole and renamed over it, never
//   when the old one exists but cannot be read, is reached through a link or
//   is write-protected;
// - no reader takes more than fileByteBound bytes from one file, and no file
//   read costs more memory than that and a byte.
// Every failure of the file system becomes a numbered error: 53 when there is
// no such file, 70 when it may not be read, and so on.
//
// The game never opens a file itself: its machine hands it what each file
// gave (file_side.h), and this is how the play folder gives it.

// The most bytes a reader takes from one file: far more than any screen, chart,
// picture or sprite sheet of the game holds, and little memory. A reader that
// needs a byte past it fails with error 7 (Out of memory), as the game's
// string space would; what lies past the last byte a reader needs is neither
// read nor counted.
constexpr std::size_t fileByteBound = std::size_t(1) << 20;

// How a file is opened to be read.
enum class FileWay : std::uint8_t {
    plain = 0,     // from its start (a screen, the title picture)
    noLink = 1,    // the same, but a link in the file's place is refused (the chart)
    records = 2,   // a file of records, made empty when there is none (the sprite sheet)
    replaced = 3,  // the file about to be replaced, read afresh; a link is refused
};

// What one file gave when it was read: the error of an open that failed, or
// its bytes from the start (at most fileByteBound and one byte more: enough to
// tell a file that ends at the bound from one that goes on) and the error of
// a read that failed after them.
struct FileAnswer {
    int openError = 0;
    std::string bytes;
    int readError = 0;

    bool operator==(const FileAnswer&) const = default;
};

// The named file of the play folder as it is now, read the given way.
FileAnswer readFolderFile(const std::string& name, FileWay way);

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

// A file as it was read, from its start, at most fileByteBound bytes of it, a
// block at a time, with beforeBlock called before each block. An open that
// failed is thrown here; a read that failed, once the bytes before it are
// taken.
class FileStream : public ByteStream {
  public:
    explicit FileStream(FileAnswer answer, std::function<void()> beforeBlock = {});
    // The named file of the play folder, for the tools: no check.
    explicit FileStream(const std::string& name);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

  protected:
    std::string_view nextBlock() override;

  private:
    FileAnswer answer_;
    std::function<void()> beforeBlock_;
    std::size_t taken_ = 0;
};

// The whole content of the named regular file of the play folder, byte for
// byte, for the tools; error 7 for a file larger than fileByteBound. No check:
// a tool ends at a signal as any program does.
std::string readWholeFile(const std::string& name);

// A file of fixed-size records read by position, as it was read the records
// way: opened for reading and writing where the file allows it, for reading
// where it is read-only, and created empty when there is none; nothing is
// ever written to it.
class RecordFile {
  public:
    explicit RecordFile(FileAnswer answer);

    // The bytes from offset on, as far as the file goes; the rest of the
    // record is 0. A record wholly past the end is all zeros.
    void read(std::size_t offset, std::uint8_t* record, std::size_t size) const;

  private:
    FileAnswer answer_;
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
// Nothing asks whether the program is ending, so one that is still saves on
// its way out.
void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes);

// The name a replacement of the named file is written under before it is
// renamed: .NAME.new in the same folder, hidden from a listing.
std::string newNameBeside(const std::string& name);

// The error number of a failed file operation's errno.
int errnoToErrorNumber(int errnoValue);
