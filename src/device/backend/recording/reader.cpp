// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "device/backend/recording/bytes.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/tags.h"
#include "device/backend/terminal/signals.h"
#include "device/error.h"

namespace recording {

// One entry is kept for each time the game asked, so a refusal followed by a success still counts
// as graphics.
bool Recording::graphics() const {
    return std::find(windows.begin(), windows.end(), true) != windows.end();
}

namespace {

constexpr std::int64_t hundredthsPerDay = 8640000;
// More counters than any game keeps, more bytes than any message needs.
constexpr std::size_t mostCounters = 64;
constexpr std::size_t longestName = 255;
constexpr std::size_t longestMessage = 4096;

// The statuses the machine ends a game with: the window closed (0), its
// display lost (1), or 128 and the number of a signal the program catches.
bool machineGives(int status) {
    return status == 0 || status == 1 || (status > 128 && isEndingSignal(status - 128));
}

// Being noreturn, it lets the checks below run straight on to code that relies on what they
// refused.
[[noreturn]] void corrupt(const std::string& what) {
    throw RecordingError{"it is corrupt: " + what};
}

// Thrown when the bytes end inside a record.
struct EndsHere {};

// The body's bytes, read from the front.
class Bytes {
  public:
    explicit Bytes(std::string_view bytes, std::size_t offset) : bytes_(bytes), pos_(offset) {}

    bool atEnd() const { return pos_ == bytes_.size(); }
    std::size_t offset() const { return pos_; }

    // Running out of bytes throws EndsHere and not RecordingError, so that readRecording can tell
    // a recording cut short from a corrupt one.
    std::uint8_t byte() {
        if (atEnd()) throw EndsHere{};
        return std::uint8_t(bytes_[pos_++]);
    }
    // The low seven bits come first: bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
    std::uint64_t number() {
        std::uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t b = byte();
            // The tenth byte lands at shift 63, where a single bit is left. Refusing anything
            // above 1 also refuses a set high bit, so the loop never reaches a shift of 70.
            if (shift == 63 && b > 1) corrupt("a number too large at byte " + std::to_string(pos_));
            n |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return n;
        }
    }
    // Sizes pass through here before anything is taken or allocated, so a corrupt length is
    // refused by its value alone.
    std::uint64_t numberUpTo(std::uint64_t most, const char* what) {
        std::uint64_t n = number();
        if (n > most) corrupt(std::string(what) + " of " + std::to_string(n));
        return n;
    }
    std::string_view take(std::size_t size) {
        // Subtracting from the total cannot wrap, as pos_ never passes the end; pos_ + size could
        // wrap for a huge size.
        if (bytes_.size() - pos_ < size) throw EndsHere{};
        std::string_view part = bytes_.substr(pos_, size);
        pos_ += size;
        return part;
    }
    std::string text(std::size_t longest, const char* what) {
        return std::string(take(numberUpTo(longest, what)));
    }

  private:
    std::string_view bytes_;
    std::size_t pos_;
};

// Only a plain name: a file of the play folder, never one outside it.
std::string readName(Bytes& in) {
    std::string name = in.text(longestName, "a file name length");
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        corrupt("a file named \"" + name + "\"");
    return name;
}

// An error number of the files, never 0.
int readFileError(Bytes& in) {
    const int error = int(in.numberUpTo(255, "a file error"));
    if (error == 0) corrupt("a file error 0");
    return error;
}

// The size and the packed bytes of a file.
PackedBytes readPacked(Bytes& in, std::size_t largest) {
    PackedBytes bytes;
    bytes.size = in.numberUpTo(largest, "a file size");
    bytes.packed = in.take(in.numberUpTo(largest * 2 + 64, "a packed file size"));
    return bytes;
}

// A file of the play folder, unpacked at once: a format 1 file stored larger
// than the game reads is cut to what it reads of one.
StoredFile readFile(Bytes& in, int format) {
    StoredFile file;
    file.name = readName(in);
    std::uint8_t present = in.byte();
    if (present > 1) corrupt("a file neither present nor absent");
    file.present = present == 1;
    if (!file.present) {
        if (format >= 2) file.error = readFileError(in);
        return file;
    }
    const PackedBytes packed = readPacked(in, format >= 2 ? largestFile : largestFormat1File);
    try {
        file.bytes = unpack(packed.packed, packed.size, largestFile);
    } catch (const RecordingError& error) {
        corrupt(error.reason + " (" + file.name + ")");
    }
    return file;
}

// The chart as a read of format 1 found it: its bytes, or none, which tells
// only that it could not be read, and the game was then told there was none.
FileRecord readFormat1Chart(Bytes& in) {
    FileRecord record;
    record.name = readName(in);
    record.way = FileWay::noLink;
    std::uint8_t present = in.byte();
    if (present > 1) corrupt("a file neither present nor absent");
    if (present)
        record.bytes = readPacked(in, largestFormat1File);
    else
        record.error = error::fileNotFound;
    return record;
}

// One answer about a file. The bytes of a read stay packed until the game reads
// them.
FileRecord readFileCall(Bytes& in, std::uint8_t kind) {
    FileRecord record;
    record.call = FileCall(kind - tag::read + 1);
    if (record.call != FileCall::keep) record.name = readName(in);
    switch (record.call) {
        case FileCall::read: {
            const std::uint8_t way = in.byte();
            if (way > std::uint8_t(FileWay::replaced)) corrupt("a file read a way there is not");
            record.way = FileWay(way);
            const std::uint8_t gave = in.byte();
            if (gave == 0) {
                record.bytes = readPacked(in, largestFile);
                record.readError = int(in.numberUpTo(255, "a file error"));
            } else if (gave == 1) {
                record.fromStart = true;
            } else if (gave == 2) {
                record.error = readFileError(in);
            } else {
                corrupt("a file read that gave nothing a file gives");
            }
            break;
        }
        case FileCall::hold: {
            const std::uint8_t held = in.byte();
            if (held > 2) corrupt("a file neither held nor refused");
            record.lockFile = held == 2;
            if (held) record.error = readFileError(in);
            break;
        }
        case FileCall::write:
        case FileCall::keep:
            record.error = int(in.numberUpTo(255, "a file error"));
            break;
    }
    return record;
}

// A checkpoint holds the counters that changed since the one before.
Checkpoint readCheckpoint(Bytes& in, std::int64_t clock, std::vector<std::int64_t>& counters) {
    Checkpoint checkpoint;
    // The moment is stored as a signed difference from the last clock reading, not from the last
    // checkpoint, and does not move that reading. With clock at 1000, a stored 5 unzigzags to -3
    // and gives 997.
    std::int64_t at = clock + unzigzag(in.number());
    if (at < 0 || at >= hundredthsPerDay) corrupt("a checkpoint's moment beyond the day");
    checkpoint.at = std::int32_t(at);
    std::string_view digest = in.take(8);
    // The digest is stored lowest byte first, so it is built from the last byte back: 01 02
    // followed by six zeros gives 0x0201.
    for (int i = 7; i >= 0; --i)
        checkpoint.screen = checkpoint.screen << 8 | std::uint8_t(digest[std::size_t(i)]);
    // A mask with bit i set when counter i changed; only those counters' new values follow, lowest
    // index first. With three counters, a mask of 5 is followed by values for counters 0 and 2,
    // and counter 1 keeps its value.
    std::uint64_t changed = in.number();
    // With three counters a mask of 8 leaves 8 >> 3 = 1 and is refused. At 64 counters every bit
    // has its counter, and shifting by 64 would be undefined, so the test is skipped.
    if (counters.size() < 64 && changed >> counters.size())
        corrupt("a checkpoint changes a counter the header does not name");
    for (std::size_t i = 0; i < counters.size(); ++i)
        if (changed >> i & 1) counters[i] = unzigzag(in.number());
    // The caller's running values are copied whole, so each checkpoint can be compared without
    // looking at earlier ones.
    checkpoint.counters = counters;
    return checkpoint;
}

// What the answers read so far cost: the bytes of the file they take, which
// are held while they are read, and the memory they take once read: twice
// what a list holds of each, as a list grows by doubling, and what each
// holds of its own beside (a checkpoint's counters, a file's bytes).
class AnswersCost {
  public:
    void add(std::size_t fileBytes, std::size_t listed, std::size_t own) {
        spent_ += fileBytes + 2 * listed + own;
        if (spent_ > largestAnswers)
            throw RecordingError{"its answers take more memory than a day of play takes (" +
                                 mib(largestAnswers) + ")"};
    }

  private:
    std::size_t spent_ = 0;
};

// The play its clock tells, each reading from the one before; and no more
// equal readings in a row than any wait of the game takes.
class PlayClock {
  public:
    // times readings of the hundredths reading, from the one before.
    void reading(Recording& rec, std::int64_t reading, std::uint64_t times) {
        std::uint64_t equal = times - 1;
        if (read_ && reading == last_) {
            ++equal;
        } else {
            if (read_) {
                std::int64_t step = reading - last_;
                if (step < 0) step += hundredthsPerDay;
                if (step < hundredthsPerDay / 2) rec.playHundredths += std::uint64_t(step);
            }
            last_ = reading;
            read_ = true;
            equal_ = 0;
        }
        if (equal > mostEqualReadings - equal_)
            throw RecordingError{
                "it reads the clock more than 100,000 times in a row without "
                "its moving, more than any wait of the game does"};
        equal_ += equal;
        if (rec.playHundredths > longestPlayHundredths)
            throw RecordingError{"it holds more than 24 hours of play"};
    }

  private:
    bool read_ = false;
    std::int64_t last_ = 0;
    std::uint64_t equal_ = 0;
};

// Whether a read of a screen gave other than the screen stored at the start:
// bytes of its own (a read that found the stored file says so), or a failure
// where a file was stored.
bool changesAScreen(const Recording& rec, const FileRecord& call) {
    if (call.call != FileCall::read || call.fromStart) return false;
    const std::string& name = call.name;
    const bool screen =
        name.size() > 10 && name.rfind("screen", 0) == 0 &&
        name.compare(name.size() - 4, 4, ".asc") == 0 &&
        std::all_of(name.begin() + 6, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
    if (!screen) return false;
    if (!call.error) return true;
    return std::any_of(rec.files.begin(), rec.files.end(),
                       [&](const StoredFile& f) { return f.name == name && f.present; });
}

// The header's lines, up to the empty line that ends them; the body's offset.
std::size_t readHeader(std::string_view bytes, Recording& rec) {
    checkFirstLine(bytes);
    if (bytes.size() < firstLine.size()) throw RecordingError{"it is cut short inside its header"};
    std::size_t pos = firstLine.size();
    auto line = [&]() -> std::string_view {
        std::size_t end = bytes.find('\n', pos);
        // A line past its bound is no header of ours, however the file goes on.
        if ((end == std::string_view::npos ? bytes.size() : end) - pos > 4096)
            corrupt("a header line is longer than 4,096 bytes");
        if (end == std::string_view::npos)
            throw RecordingError{"it is cut short inside its header"};
        std::string_view text = bytes.substr(pos, end - pos);
        pos = end + 1;
        return text;
    };
    auto field = [&](std::string_view key) {
        std::string_view text = line();
        if (text.substr(0, key.size()) != key || text.size() <= key.size() ||
            text[key.size()] != ' ')
            corrupt("the header has no \"" + std::string(key) + "\" line where it is due");
        return text.substr(key.size() + 1);
    };
    // The format comes first, so a newer one is told as such, whatever follows.
    std::string_view format = field("format");
    int number = 0;
    auto [end, failed] = std::from_chars(format.data(), format.data() + format.size(), number);
    if (failed != std::errc{} || end != format.data() + format.size() || number < 1)
        corrupt("the format \"" + std::string(format) + "\" is no number");
    if (number > formatVersion)
        throw RecordingError{"it was made in format " + std::to_string(number) +
                             " by a newer version of the game; this one reads format " +
                             std::to_string(formatVersion) + " and older"};
    rec.format = number;
    rec.program = field("program");
    rec.date = field("date");
    std::string_view counters = line();
    if (counters.substr(0, 8) != "counters") corrupt("the header has no \"counters\" line");
    counters.remove_prefix(8);
    while (!counters.empty()) {
        if (counters[0] != ' ') corrupt("the counters' names are not apart");
        counters.remove_prefix(1);
        std::size_t space = std::min(counters.find(' '), counters.size());
        if (space == 0) corrupt("a counter with no name");
        rec.counterNames.emplace_back(counters.substr(0, space));
        counters.remove_prefix(space);
    }
    if (rec.counterNames.size() > mostCounters) corrupt("more counters than a checkpoint holds");
    if (!line().empty()) corrupt("the header goes on past its last line");
    return pos;
}

}  // namespace

std::string PackedBytes::unpacked() const {
    return unpack(packed, size, largestFile);
}

void checkFirstLine(std::string_view start) {
    const std::size_t seen = std::min(start.size(), firstLine.size());
    if (start.substr(0, seen) != firstLine.substr(0, seen))
        throw RecordingError{"it is no recording of this game (it does not begin \"" +
                             std::string(firstLine.substr(0, firstLine.size() - 1)) + "\")"};
}

Recording readRecording(std::string_view bytes) {
    if (bytes.size() > largestRecording)
        throw RecordingError{"it is larger than any recording (" + mib(largestRecording) + ")"};
    Recording rec;
    Bytes in(bytes, readHeader(bytes, rec));
    bool playing = false;
    std::size_t stored = 0;
    bool clockRead = false;
    std::vector<std::int64_t> counters(rec.counterNames.size());
    std::int64_t clock = 0;
    AnswersCost cost;
    PlayClock played;
    std::unordered_set<std::string> storedNames;
    // What a checkpoint's counters take once read, beside the checkpoint.
    const std::size_t countersMemory = 16 + rec.counterNames.size() * sizeof(std::int64_t);
    try {
        while (!in.atEnd()) {
            const std::size_t at = in.offset();
            const std::uint8_t kind = in.byte();
            if (kind != tag::file && kind != tag::play && !playing)
                corrupt("a record of play at byte " + std::to_string(at) + " among the files");
            switch (kind) {
                case tag::file:
                    if (playing) corrupt("a file at byte " + std::to_string(at) + " in play");
                    rec.files.push_back(readFile(in, rec.format));
                    // A folder holds one file of a name: a second would let the
                    // screens the check names differ from those the replay plays.
                    if (!storedNames.insert(rec.files.back().name).second)
                        corrupt("the file " + rec.files.back().name + " is stored twice");
                    stored += rec.files.back().bytes.size();
                    if (stored > largestStoredFiles)
                        throw RecordingError{"its files hold more than any play folder (" +
                                             mib(largestStoredFiles) + ")"};
                    break;
                case tag::play:
                    if (playing) corrupt("play begins twice");
                    playing = true;
                    break;
                case tag::noKeys: {
                    std::uint64_t count = in.number();
                    if (count == 0) corrupt("an empty run of polls");
                    rec.keys.push_back({"", count});
                    break;
                }
                case tag::key: {
                    std::string key = in.text(2, "a key length");
                    bool ordinary = key.size() == 1 && key[0] != '\0';
                    bool extended = key.size() == 2 && key[0] == '\0';
                    if (!ordinary && !extended) corrupt("a key no keyboard gives");
                    rec.keys.push_back({key, 1});
                    break;
                }
                case tag::checkpoint:
                    rec.checkpoints.push_back(readCheckpoint(in, clock, counters));
                    break;
                case tag::clock: {
                    std::int64_t change = unzigzag(in.number());
                    if (change > hundredthsPerDay || change < -hundredthsPerDay)
                        corrupt("a clock reading beyond the day");
                    clock += change;
                    if (clock < 0 || clock >= hundredthsPerDay)
                        corrupt("a clock reading beyond the day");
                    rec.clocks.push_back({std::int32_t(clock), 1});
                    played.reading(rec, clock, 1);
                    clockRead = true;
                    break;
                }
                case tag::sameClock: {
                    std::uint64_t count = in.number();
                    if (!clockRead || count == 0)
                        corrupt("a run of clock readings with none before");
                    played.reading(rec, clock, count);
                    rec.clocks.push_back({std::int32_t(clock), count});
                    break;
                }
                case tag::window: {
                    std::uint8_t opened = in.byte();
                    if (opened > 1) corrupt("a window neither opened nor refused");
                    rec.windows.push_back(opened == 1);
                    break;
                }
                case tag::chart:
                    if (rec.format >= 2)
                        corrupt("an unknown record " + std::to_string(kind) + " at byte " +
                                std::to_string(at));
                    rec.fileCalls.push_back(readFormat1Chart(in));
                    break;
                case tag::read:
                case tag::write:
                case tag::hold:
                case tag::keep:
                    if (rec.format < 2)
                        corrupt("an unknown record " + std::to_string(kind) + " at byte " +
                                std::to_string(at));
                    rec.fileCalls.push_back(readFileCall(in, kind));
                    if (changesAScreen(rec, rec.fileCalls.back())) rec.screensChanged = true;
                    if (rec.fileCalls.back().fromStart &&
                        std::none_of(rec.files.begin(), rec.files.end(), [&](const StoredFile& f) {
                            return f.present && f.name == rec.fileCalls.back().name;
                        }))
                        corrupt("a read of " + rec.fileCalls.back().name +
                                " that gave a file not stored at the start");
                    break;
                case tag::machineEnd: {
                    if (rec.machineEnd) corrupt("the machine ends the game twice");
                    MachineEnd end;
                    std::uint8_t call = in.byte();
                    if (call < std::uint8_t(Call::poll) || call > std::uint8_t(Call::read))
                        corrupt("an end at a call the machine has not");
                    end.call = Call(call);
                    end.index = in.number();
                    end.status = int(in.numberUpTo(255, "an exit status"));
                    end.message = in.text(longestMessage, "a message length");
                    if (!machineGives(end.status))
                        corrupt("the machine ends the game with status " +
                                std::to_string(end.status) +
                                ", which no ending of the machine gives");
                    if (!end.message.empty())
                        corrupt(
                            "the machine ends the game with a message, which the machine never "
                            "gives");
                    rec.machineEnd = end;
                    break;
                }
                case tag::ending: {
                    Ending ending;
                    std::uint8_t stopped = in.byte();
                    if (stopped > 1) corrupt("an ending neither stopped nor ended");
                    ending.stopped = stopped == 1;
                    ending.status = int(in.numberUpTo(255, "an exit status"));
                    ending.message = in.text(longestMessage, "a message length");
                    ending.last = readCheckpoint(in, clock, counters);
                    if (!in.atEnd()) corrupt("bytes after the ending");
                    rec.ending = ending;
                    break;
                }
                default:
                    corrupt("an unknown record " + std::to_string(kind) + " at byte " +
                            std::to_string(at));
            }
            if (playing) {
                std::size_t listed = 0, own = 0;
                if (kind == tag::noKeys || kind == tag::key) listed = sizeof(Run<std::string>);
                if (kind == tag::clock || kind == tag::sameClock)
                    listed = sizeof(Run<std::int32_t>);
                if (kind == tag::checkpoint) {
                    listed = sizeof(Checkpoint);
                    own = countersMemory;
                }
                if (kind == tag::window) listed = 1;
                if (kind == tag::chart || (kind >= tag::read && kind <= tag::keep)) {
                    listed = sizeof(FileRecord);
                    own = rec.fileCalls.back().name.capacity() +
                          rec.fileCalls.back().bytes.packed.capacity();
                }
                cost.add(in.offset() - at, listed, own);
            }
        }
    } catch (const EndsHere&) {
        // A recording whose game ended by a crash stops anywhere; what it
        // holds whole still plays.
    }
    if (!playing) throw RecordingError{"it is cut short inside its files"};
    return rec;
}

}  // namespace recording
