// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/files.h"

// A recorded game: the play folder's files as they were at the start, and
// everything the machine answered the game, kind by kind, in the order the
// game asked, each file's bytes as the game read them among them. The game
// does the same with the same answers, so these are all a replay needs.
// docs/recordings.md describes the bytes.
namespace recording {

// The format this program writes and the newest it reads.
constexpr int formatVersion = 2;
constexpr std::string_view firstLine = "GARVOLK recording\n";

// The machine's calls that can end the program (an ending signal, the window
// closed), numbered as the file stores them.
enum class Call : std::uint8_t { poll = 1, idle, animation, read };

// A file of the play folder: present with its bytes when it was read whole,
// otherwise absent, with the error its read gave (0 in format 1, which tells
// no more than that it could not be read).
struct StoredFile {
    std::string name;
    bool present = false;
    std::string bytes;
    int error = 0;

    bool operator==(const StoredFile&) const = default;
};

// A file's bytes as a recording keeps them, deflated, so a recording's many
// reads cost memory only for the one the game is reading.
struct PackedBytes {
    std::size_t size = 0;
    std::string packed;

    bool operator==(const PackedBytes&) const = default;
    // The bytes, at most what the game reads of a file and a byte;
    // RecordingError when they are damaged.
    std::string unpacked() const;
};

// The machine's calls on files, in the order the game made them.
enum class FileCall : std::uint8_t { read = 1, write, hold, keep };

// One answer of the machine about a file. A read's: what the file gave,
// which is the file stored at the start of its name (fromStart) or the bytes
// kept here; error is then the error of the open that failed, and
// readError the one of a read that failed after the bytes. Any other call's:
// error, 0 when it was done; for a hold, lockFile when the lock file itself
// failed rather than the wait.
struct FileRecord {
    FileCall call = FileCall::read;
    std::string name;
    FileWay way = FileWay::plain;
    bool fromStart = false;
    PackedBytes bytes;
    int error = 0;
    int readError = 0;
    bool lockFile = false;

    bool operator==(const FileRecord&) const = default;
};

// What the player saw and the game counted at one moment: a digest of the
// displays, and the counters in the order the header names them; and when it
// was, on the machine's clock (hundredths since midnight), which a replay
// keeps to but a check does not compare.
struct Checkpoint {
    std::uint64_t screen = 0;
    std::vector<std::int64_t> counters;
    std::int32_t at = 0;

    bool operator==(const Checkpoint&) const = default;
    bool sameAs(const Checkpoint& other) const {
        return screen == other.screen && counters == other.counters;
    }
};

// The machine ended the program at the index-th call of its kind (from 1).
struct MachineEnd {
    Call call = Call::poll;
    std::uint64_t index = 0;
    int status = 0;
    std::string message;

    bool operator==(const MachineEnd&) const = default;
};

// How the recording ends when it is whole: the program ended with status and
// message, or the recording was stopped while the game went on (a demo that
// reached its goal), at the poll after its last key.
struct Ending {
    bool stopped = false;
    int status = 0;
    std::string message;
    Checkpoint last;

    bool operator==(const Ending&) const = default;
};

// count answers in a row the same.
template <class T>
struct Run {
    T value;
    std::uint64_t count = 1;

    bool operator==(const Run&) const = default;
};

struct Recording {
    int format = formatVersion;
    std::string program;  // the version that recorded it
    std::string date;     // UTC, ISO 8601
    std::vector<std::string> counterNames;

    std::vector<StoredFile> files;
    std::vector<Run<std::string>> keys;     // "" when no key was waiting
    std::vector<Run<std::int32_t>> clocks;  // hundredths of a second since midnight
    std::vector<bool> windows;
    // Every answer about a file; format 1 holds only the chart at each time
    // the game read it for its load.
    std::vector<FileRecord> fileCalls;
    std::vector<Checkpoint> checkpoints;  // one at every key taken
    std::optional<MachineEnd> machineEnd;
    std::optional<Ending> ending;  // none: cut short
    // How long it was played by its clock: every step of the clock forward,
    // across midnight too, but for one of half a day or more, which is the
    // clock set back.
    std::uint64_t playHundredths = 0;
    // A read of a screen gave other than the file of its name stored at the
    // start (a screen changed on the disk as the game went on): the stored
    // screens, and so their digest, are not all it played.
    bool screensChanged = false;

    // Played in the window: the game asked for it and it opened.
    bool graphics() const;
};

// Why bytes are no recording this program can play.
struct RecordingError {
    std::string reason;
};

// The one reader of recordings. A recording cut short after its files reads
// as far as it goes, with no ending; anything else wrong throws RecordingError.
Recording readRecording(std::string_view bytes);

// What a recording may ask, bounded by what a game can do, so a recording made
// to cost more is refused with the bound it passes rather than played: a file
// at most what the game reads of one and a byte (a file stored larger by
// format 1 is cut to that, which is all the game could read of it); the files
// stored at the start no more than any play folder holds; the answers no
// more memory than a day of play takes; a day of play at most; and the clock
// read no more times without moving than any wait of the game reads it.
constexpr std::size_t largestFile = fileByteBound + 1;
constexpr std::size_t largestFormat1File = std::size_t(16) << 20;
constexpr std::size_t largestStoredFiles = std::size_t(64) << 20;
constexpr std::size_t largestAnswers = std::size_t(56) << 20;
constexpr std::size_t largestRecording = std::size_t(100) << 20;
// A bound as a refusal names it.
inline std::string mib(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}
constexpr std::uint64_t longestPlayHundredths = std::uint64_t(24) * 3600 * 100;
constexpr std::uint64_t mostEqualReadings = 100000;

// The first line of a recording: bytes that begin otherwise are no recording,
// and are refused as soon as that is seen. Throws RecordingError then; bytes
// that begin as a recording does, or are too few to tell, pass.
void checkFirstLine(std::string_view start);

}  // namespace recording
