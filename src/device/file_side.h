// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/files.h"

// A file held for this program while it lives (file_lock.h tells how the play
// folder holds one). keep() says what was written under it is to be kept,
// which a machine whose storage is not the disk (a web page's) does before
// it lets go; it throws the error of a storage that refused it.
class FileHold {
  public:
    virtual ~FileHold() = default;
    virtual void keep() {}
};

// The machine's side of every file the game opens: it hands over the bytes of
// each file the game reads and takes each file the game writes. This is how
// the play folder does it; a machine whose files are elsewhere (in a
// recording, in memory, in a web page's storage) answers otherwise, and one
// that wraps another hands each call on.
class FileSide {
  public:
    virtual ~FileSide() = default;

    // What the named file gives, read the given way.
    virtual FileAnswer readFile(const std::string& name, FileWay way) {
        return readFolderFile(name, way);
    }
    // Replaces the named file with one holding bytes, written under newName
    // first (see replaceFile). GameError when it cannot be.
    virtual void writeFile(const std::string& name, const std::string& newName,
                           std::string_view bytes) {
        replaceFile(name, newName, bytes);
    }
    // Holds the named file for this program while the hold lives, waiting at
    // most patience seconds for another program that holds it, or until
    // endingAsked. GameError 70 when the wait gave up; a LockFileError when
    // the hold itself cannot be made.
    virtual std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                               const std::function<bool()>& endingAsked);
};

// The play folder as the tools see it: files read and written where they are.
FileSide& playFolder();

// Replaces the named file on side with one whose bytes are made from the old
// file's as it stands now (nullptr when there is none), read afresh as a file
// stream reads, with no check between blocks: a program that is ending still
// saves on its way out. compose gives nothing to leave the old file as it
// is. An old file that cannot be read is never replaced.
using ComposeFile = std::function<std::optional<std::string>(ByteStream* old)>;
void replaceFile(FileSide& side, const std::string& name, const std::string& newName,
                 const ComposeFile& compose);

// A play folder kept in memory: a file is read as it is held here (at most
// what a reader takes of one and a byte), written over whole, and held by
// nothing else. A file of records that is not there is made empty, as in a
// folder.
class MemoryFolder : public FileSide {
  public:
    MemoryFolder() = default;
    explicit MemoryFolder(std::map<std::string, std::string> files) : files_(std::move(files)) {}

    FileAnswer readFile(const std::string& name, FileWay way) override;
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override;
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override;
    // Puts the file in place as it is, or takes it away.
    void put(const std::string& name, std::optional<std::string> bytes);

  private:
    std::map<std::string, std::string> files_;
};
