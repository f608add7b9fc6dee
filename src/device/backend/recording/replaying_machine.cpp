// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/replaying_machine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "device/error.h"
#include "device/file_lock.h"
#include "device/steady_seconds.h"

namespace recording {

namespace {

// Answers the game from a recording: a call that needs a key, a clock reading, a window or a file
// result takes the next one from its own list in rec_ and moves that list's cursor on. The game
// must therefore make the same calls in the same order as when it was recorded. The way out is by
// exception: RunOut when a list is used up, Diverged when the game does something else,
// RecordingError when the recording is damaged or asks too much, ProgramEnd where the recorded
// machine ended the game, WatcherEnded when the watcher stops. With a shower, moments from clock
// readings and checkpoints also set the pace.
constexpr std::int32_t hundredthsPerDay = 8640000;
// The longest the watcher waits for a key of its own between two looks.
constexpr double longestLook = 0.25;

// The CPU this program has taken, in seconds.
double cpuSeconds() {
    // This clock counts the CPU of the whole process, so only the difference between two looks
    // means anything to the budget.
    timespec used = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// What the game is told of a file the recording says it read: damaged bytes
// make the recording corrupt, as a damaged file stored at its start does.
std::string unpackedFor(const FileRecord& record) {
    // Rethrown with the file's name, which unpacked() cannot be relied on to give.
    try {
        return record.bytes.unpacked();
    } catch (const RecordingError& error) {
        throw RecordingError{"it is corrupt: " + error.reason + " (" + record.name + ")"};
    }
}

std::string whatOf(FileCall call, const std::string& name) {
    switch (call) {
        case FileCall::read:
            return "a read of " + name;
        case FileCall::write:
            return "a write of " + name;
        case FileCall::hold:
            return "a hold of " + name;
        // A keep has no name of its own, so it leaves the switch for the general words below.
        case FileCall::keep:
            break;
    }
    return "what was written kept";
}

// A file held in a replay: nothing to hold, and what the recording says the
// keep gave.
class ReplayedHold : public FileHold {
  public:
    explicit ReplayedHold(std::function<void()> keep) : keep_(std::move(keep)) {}
    void keep() override {
        // Format 1 passes nullptr, which makes an empty function; calling that would throw, hence
        // the test.
        if (keep_) keep_();
    }

  private:
    std::function<void()> keep_;
};

}  // namespace

// The recording is held by reference and must outlive the machine. The budget grows with the play:
// an hour is 360000 hundredths, so 3600 s / 600 + 1 = 7 s of CPU at a scale of 1. CPU the process
// took before construction is not counted, as cpuFrom_ is read here.
ReplayingMachine::ReplayingMachine(const Recording& recording, Counters counters, Machine* shower,
                                   const ReplayCost& cost)
    : rec_(recording),
      observed_(std::move(counters)),
      shower_(shower),
      cpuBudget_(cost.seconds + cost.perPlaySecond * double(recording.playHundredths) / 100.0),
      cpuFrom_(cpuSeconds()) {}

void ReplayingMachine::spend() {
    // The clock of the CPU is looked at now and then: it costs more than a
    // call of the game.
    if (++calls_ % 1024 != 0) return;
    // Looked at on counted calls 1024, 2048 and so on, so a replay with fewer calls is not
    // measured at all.
    if (cpuSeconds() - cpuFrom_ <= cpuBudget_) return;
    char budget[32];
    std::snprintf(budget, sizeof budget, "%.1f", cpuBudget_);
    throw RecordingError{std::string("its replay takes more than the ") + budget +
                         " s of CPU its play allows (a second for every ten minutes of play, "
                         "and a second more)"};
}

// ProgramEnd thrown to the game means that the recorded machine ended it. One that comes from the
// shower is the watcher's own end, so it is turned into WatcherEnded before it can pass for the
// recorded one.
template <class F>
auto ReplayingMachine::onShower(F call) {
    try {
        return call();
    } catch (const ProgramEnd& end) {
        throw WatcherEnded{end.status};
    }
}

void ReplayingMachine::attach(const Displays& displays) {
    observed_.attach(displays);
    if (shower_) shower_->attach(displays);
}

Checkpoint ReplayingMachine::checkpoint() const {
    // shownClock_ is -1 until a first moment is set; such a checkpoint gets moment 0.
    return observed_.checkpoint(std::max(shownClock_, std::int32_t(0)));
}

// Builds one message from everything that differs, such as "at key 5: the screen differs; score
// 120 recorded, 110 replayed".
void ReplayingMachine::compare(const Checkpoint& recorded, const std::string& where) const {
    const Checkpoint now = checkpoint();
    if (recorded.sameAs(now)) return;
    std::string what;
    if (recorded.screen != now.screen) what = "the screen differs";
    for (std::size_t i = 0; i < recorded.counters.size(); ++i) {
        std::int64_t then = recorded.counters[i];
        // A counter the game lacks counts as 0 here. If the recorded value is 0 too, the
        // comparison of sizes below still tells of the difference.
        std::int64_t replayed = i < now.counters.size() ? now.counters[i] : 0;
        if (then == replayed) continue;
        std::string name = i < rec_.counterNames.size() ? rec_.counterNames[i] : "counter";
        what += (what.empty() ? "" : "; ") + name + " " + std::to_string(then) + " recorded, " +
                std::to_string(replayed) + " replayed";
    }
    // Counters the game does not keep, or keeps more of, are named too: a
    // difference is never told without what differs.
    if (recorded.counters.size() != now.counters.size())
        what += (what.empty() ? "" : "; ") + std::string("the recording holds ") +
                std::to_string(recorded.counters.size()) + " counters where the game keeps " +
                std::to_string(now.counters.size());
    throw Diverged{where + ": " + what};
}

bool ReplayingMachine::allAnswered() const {
    // A run's index moves on only when the run is used up, so a run answered in part leaves this
    // false.
    return keyRun_ == rec_.keys.size() && clockRun_ == rec_.clocks.size() &&
           windows_ == rec_.windows.size() && fileCalls_ == rec_.fileCalls.size() &&
           keysTaken_ == rec_.checkpoints.size();
}

void ReplayingMachine::endIfRecorded(Call call) {
    // The end belongs to one kind of call and one number of that kind. Callers come here before
    // taking an answer, so the call that ended the recorded game uses none up.
    const std::uint64_t index = observed_.counted(call);
    const std::optional<MachineEnd>& end = rec_.machineEnd;
    if (end && end->call == call && end->index == index) throw ProgramEnd{end->status};
}

void ReplayingMachine::watcherKeys() {
    if (!shower_) return;
    // Takes all keys that wait, until the shower gives an empty one, so several presses between
    // two looks all count.
    for (std::string key = onShower([&] { return shower_->pollKey(); }); !key.empty();
         key = onShower([&] { return shower_->pollKey(); })) {
        if (key == " ") paused_ = !paused_;
        if (key == "+" || key == "=")
            speedIndex_ = std::min(speedIndex_ + 1, std::size(speeds) - 1);
        if (key == "-" && speedIndex_ > 0) --speedIndex_;
        if (key == "q" || key == "Q") throw WatcherEnded{0};
    }
    showReplayState();
}

void ReplayingMachine::showReplayState() {
    static const char* const shownSpeeds[] = {"¼", "½", "1", "2", "4", "8", "16"};
    // The words and the speeds share one index, so a speed added to one list must be added to the
    // other.
    static_assert(std::size(shownSpeeds) == std::size(speeds));
    std::string words = std::string("replay ×") + shownSpeeds[speedIndex_];
    if (paused_) words += ", paused";
    // pace comes here on each look, so the shower is told only of a change. stateShown_ starts
    // empty, which makes the first call show the speed.
    if (words == stateShown_) return;
    stateShown_ = words;
    onShower([&] { shower_->showState(words); });
}

// Lets seconds of the recorded game go by at the chosen speed, showing the
// screen and taking the watcher's keys meanwhile.
void ReplayingMachine::pace(double seconds) {
    if (!shower_) return;
    // left is in seconds of the recorded game, not of the watcher: at speed 4, half a second of
    // real time takes 2 off it.
    double left = seconds;
    double last = steadySeconds();
    for (;;) {
        watcherKeys();
        double now = steadySeconds();
        if (!paused_) left -= (now - last) * speed();
        // Moves on during a pause too; otherwise the whole pause would be taken off at once when
        // play goes on.
        last = now;
        // A pause holds the replay here even when no time is left to wait.
        if (left <= 0 && !paused_) return;
        // Turned back into real seconds: 2 left at speed 16 is a wait of 0.125 s, while 2 left at
        // speed 1 is cut to 0.25 s so that keys are soon noticed.
        double wait = paused_ ? longestLook : std::min(left / speed(), longestLook);
        // idle takes a moment on the shower's own clock, which has nothing to do with the recorded
        // one.
        onShower([&] { shower_->idle(shower_->clock() + wait); });
    }
}

void ReplayingMachine::paceTo(std::int32_t moment) {
    if (shownClock_ >= 0 && moment != shownClock_) {
        std::int32_t gap = moment - shownClock_;
        // The clock starts again at midnight: from 8639900 to 100 is -8639800, which becomes 200,
        // or 2 s. A clock set back from 5000 to 4900 becomes 8639900, over half a day, and is
        // skipped below.
        if (gap < 0) gap += hundredthsPerDay;
        // A moment a little before the last one shown (the clock set back)
        // is not waited a day for.
        if (gap < hundredthsPerDay / 2) pace(gap / 100.0);
    }
    // Set without a shower as well, since checkpoint() takes its moment from here.
    shownClock_ = moment;
}

std::string ReplayingMachine::pollKey() {
    spend();
    // clock() sets this back to 0 when a reading differs from the last. Poll 100,001 is the first
    // one refused.
    if (++pollsAtOneReading_ > mostPollsAtOneReading)
        throw RecordingError{
            "it polls the keyboard more than 100,000 times between two clock "
            "readings that differ, more than any wait of the game does"};
    // Comes before the key is taken and before RunOut, so a game that the machine ended at this
    // poll ends in the recorded way even if no keys remain.
    endIfRecorded(Call::poll);
    watcherKeys();
    if (keyRun_ == rec_.keys.size()) throw RunOut{};
    const Run<std::string>& run = rec_.keys[keyRun_];
    std::string key = run.value;
    // A run stands for count equal answers: an empty key with count 3 answers three polls, and the
    // third moves on to the next run.
    if (++keyInRun_ == run.count) {
        ++keyRun_;
        keyInRun_ = 0;
    }
    if (!key.empty()) {
        if (keysTaken_ == rec_.checkpoints.size()) throw RunOut{};
        // Each key that is not empty uses up one checkpoint. The cursor moves first, so the
        // message counts keys from 1.
        const Checkpoint& recorded = rec_.checkpoints[keysTaken_++];
        // Compared before the key is returned, so it is the state the game reached before acting
        // on this key.
        compare(recorded, "at key " + std::to_string(keysTaken_));
        // The key comes when the player pressed it.
        paceTo(recorded.at);
    }
    return key;
}

void ReplayingMachine::idle(double) {
    spend();
    endIfRecorded(Call::idle);
    // Shows what changed; the time itself goes by at each clock reading.
    if (shower_) onShower([&] { shower_->idle(0); });
}

double ReplayingMachine::clock() {
    spend();
    if (clockRun_ == rec_.clocks.size()) throw RunOut{};
    const Run<std::int32_t>& run = rec_.clocks[clockRun_];
    std::int32_t reading = run.value;
    // Only a reading that differs frees the polls again; a clock standing still does not.
    if (reading != lastReading_) pollsAtOneReading_ = 0;
    lastReading_ = reading;
    if (++clockInRun_ == run.count) {
        ++clockRun_;
        clockInRun_ = 0;
    }
    // The time is let go by before the answer, so the game gets the reading when its moment has
    // come for the watcher.
    paceTo(reading);
    return reading / 100.0;
}

bool ReplayingMachine::openWindow() {
    if (windows_ == rec_.windows.size()) throw RunOut{};
    bool opened = rec_.windows[windows_++];
    // The game gets the recorded answer whatever the shower's window does; another answer could
    // send it down another path.
    if (opened && shower_) onShower([&] { return shower_->openWindow(); });
    return opened;
}

void ReplayingMachine::sound(int hz, double seconds) {
    // At other speeds the length of the sound, given in seconds, would not fit the pace, so it is
    // left out.
    if (shower_ && speed() == 1 && !paused_) shower_->sound(hz, seconds);
}

void ReplayingMachine::animationStep() {
    spend();
    endIfRecorded(Call::animation);
    if (shower_) onShower([&] { shower_->animationStep(); });
}

void ReplayingMachine::beforeFileBlock() {
    spend();
    // Counts the blocks of a file under Call::read, so a recorded end can fall in the middle of a
    // read.
    endIfRecorded(Call::read);
}

// Reads, writes, holds and keeps share one list, so their order among each other is checked as
// well as their names. The reference points into the recording.
const FileRecord& ReplayingMachine::nextFileCall(FileCall call, const std::string& name) {
    if (fileCalls_ == rec_.fileCalls.size()) throw RunOut{};
    const FileRecord& record = rec_.fileCalls[fileCalls_++];
    if (record.call != call || record.name != name)
        throw Diverged{"at file call " + std::to_string(fileCalls_) + ": the game made " +
                       whatOf(call, name) + " where the recording holds " +
                       whatOf(record.call, record.name)};
    return record;
}

FileAnswer ReplayingMachine::inFolder(const std::string& name, FileWay way) {
    FileAnswer answer;
    // What the game wrote goes before what was stored at the start; an entry without bytes means
    // that the file is known to be missing.
    if (auto file = written_.find(name); file != written_.end()) {
        if (file->second)
            answer.bytes = *file->second;
        else
            answer.openError = error::fileNotFound;
        return answer;
    }
    for (const StoredFile& file : rec_.files)
        if (file.name == name && file.present) {
            answer.bytes = file.bytes;
            return answer;
        }
    // A file of records that is not there is made empty, as in a folder.
    if (way == FileWay::records)
        written_[name] = "";
    else
        answer.openError = error::fileNotFound;
    return answer;
}

FileAnswer ReplayingMachine::readFile(const std::string& name, FileWay way) {
    spend();
    if (rec_.format < 2) {
        // Format 1 holds what the chart gave each load; every other read finds
        // the play folder as it was at the start and as the game wrote it.
        if (way == FileWay::noLink) {
            const FileRecord& chart = nextFileCall(FileCall::read, name);
            // The outcome goes into written_, from where inFolder answers just below; a recorded
            // error leaves no bytes and reads as a file not found.
            written_[name] =
                chart.error ? std::nullopt : std::optional<std::string>(unpackedFor(chart));
        }
        return inFolder(name, way);
    }
    const FileRecord& read = nextFileCall(FileCall::read, name);
    if (read.way != way)
        throw Diverged{"at file call " + std::to_string(fileCalls_) + ": the game read " + name +
                       " otherwise than the recording holds"};
    FileAnswer answer;
    answer.openError = read.error;
    answer.readError = read.readError;
    // Such a record carries no bytes of its own: the read gave just what the file held at the
    // start.
    if (read.fromStart) {
        for (const StoredFile& file : rec_.files)
            if (file.name == name) answer.bytes = file.bytes;
    } else if (!read.error) {
        answer.bytes = unpackedFor(read);
    }
    return answer;
}

void ReplayingMachine::writeFile(const std::string& name, const std::string&,
                                 std::string_view bytes) {
    if (rec_.format >= 2) {
        const FileRecord& write = nextFileCall(FileCall::write, name);
        // Thrown before written_ changes, so a write that failed leaves the earlier content in
        // place.
        if (write.error) throw GameError{write.error};
    }
    written_[name] = std::string(bytes);
}

std::unique_ptr<FileHold> ReplayingMachine::holdFile(const std::string& name, double,
                                                     const std::function<bool()>&) {
    // Format 1 has no records of holds, so none is taken from the list and the keep does nothing.
    if (rec_.format < 2) return std::make_unique<ReplayedHold>(nullptr);
    const FileRecord& hold = nextFileCall(FileCall::hold, name);
    // The two kinds of refusal must stay apart, as the game may handle a refused lock file in its
    // own way.
    if (hold.error && hold.lockFile) throw LockFileError{{hold.error}};
    if (hold.error) throw GameError{hold.error};
    // The keep's answer is taken when the game keeps, not now, since other file calls may lie
    // between. The hold points back to this machine and must not be kept after it is gone.
    return std::make_unique<ReplayedHold>([this] {
        if (int refused = nextFileCall(FileCall::keep, "").error) throw GameError{refused};
    });
}

}  // namespace recording
