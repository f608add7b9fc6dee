// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/file_side.h"

#include <utility>

#include "device/error.h"
#include "device/file_lock.h"

std::unique_ptr<FileHold> FileSide::holdFile(const std::string& name, double patience,
                                             const std::function<bool()>& endingAsked) {
    return std::make_unique<FileLock>(name, patience, endingAsked);
}

FileSide& playFolder() {
    static FileSide folder;
    return folder;
}

// No hold is taken here, so a caller that must keep other programs out between the read and the
// write holds the file first.
void replaceFile(FileSide& side, const std::string& name, const std::string& newName,
                 const ComposeFile& compose) {
    FileAnswer old = side.readFile(name, FileWay::replaced);
    std::optional<std::string> composed;
    // Only a missing file reaches compose as nullptr. Any other open error goes to the else
    // branch, where the FileStream constructor throws before compose runs, so nothing is written.
    if (old.openError == error::fileNotFound) {
        composed = compose(nullptr);
    } else {
        FileStream stream(std::move(old));
        composed = compose(&stream);
    }
    if (composed) side.writeFile(name, newName, *composed);
}

FileAnswer MemoryFolder::readFile(const std::string& name, FileWay way) {
    FileAnswer answer;
    auto file = files_.find(name);
    if (file == files_.end() && way == FileWay::records) file = files_.emplace(name, "").first;
    // The byte past the bound lets a stream tell a longer file and throw outOfMemory.
    if (file == files_.end())
        answer.openError = error::fileNotFound;
    else
        answer.bytes = file->second.substr(0, fileByteBound + 1);
    return answer;
}

// The new name goes unused: the map entry is assigned directly, with no rename step.
void MemoryFolder::writeFile(const std::string& name, const std::string&, std::string_view bytes) {
    files_[name] = std::string(bytes);
}

// Two holds on one name never wait for each other.
std::unique_ptr<FileHold> MemoryFolder::holdFile(const std::string&, double,
                                                 const std::function<bool()>&) {
    return std::make_unique<FileHold>();
}

void MemoryFolder::put(const std::string& name, std::optional<std::string> bytes) {
    if (bytes)
        files_[name] = std::move(*bytes);
    else
        files_.erase(name);
}
