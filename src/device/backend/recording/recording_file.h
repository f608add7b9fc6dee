// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

// The recording's own file, outside the play folder: written as the game goes,
// read whole to replay.
namespace recording {

class RecordingFile {
  public:
    // Makes the file, or with replace takes a regular file that is there,
    // emptied only when the first bytes are written, so a program that cannot
    // start leaves it as it was. Never through a link, and never waiting: a
    // FIFO or a device is refused at once. Throws RecordingError saying why
    // it cannot.
    RecordingFile(const std::string& path, bool replace);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends the bytes. After a failure nothing more is written, and
    // failure() says what went wrong.
    void write(std::string_view bytes);
    const std::string& failure() const { return failure_; }

    // The program never started: a file made here is removed again.
    void discard();

  private:
    std::string path_;
    int fd_ = -1;
    bool made_ = false;
    bool emptied_ = false;
    std::string failure_;
};

// The whole of a recording file. Throws RecordingError saying why it cannot be
// read.
std::string readRecordingFile(const std::string& path);

}  // namespace recording
