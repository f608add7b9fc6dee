// SPDX-License-Identifier: GPL-2.0-or-later
// Recorded games replayed: what the player saw at every key, how the game
// ended, a path that changed, a recording cut short, and recordings that do
// not load.

#include "device/backend/recording/recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/backend/recording/bytes.h"
#include "device/backend/recording/recording_file.h"
#include "device/backend/recording/replaying_machine.h"
#include "device/backend/recording/writer.h"
#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/file_lock.h"
#include "editor/demo.h"
#include "editor/route.h"
#include "failure/rule.h"
#include "game/startup.h"
#include "recorder/session.h"
#include "recorder/witness.h"
#include "saves_ahead.h"
#include "screens/glyph_classes.h"
#include "screens/screen_parser.h"
#include "state/state.h"
#include "support.h"

namespace fs = std::filesystem;
using namespace recording;

namespace {

// Binary mode keeps the line ends and every byte as stored. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped play folder, as the build lays it out, in the working folder.
void shippedFolderInto(const WorkingDirectory& dir) {
    for (const auto& entry : fs::directory_iterator(fs::path(GARVOLK_BINARY_DIR) / "play"))
        if (entry.path().filename() != "garvolk.bin")
            dir.write(entry.path().filename().string(), fileBytes(entry.path()));
}

// The writer hands over its output in pieces and the callback joins them. With the default
// argument no clock is passed to the recorder. A test that depends on when data is flushed must
// pass one.
std::string recordOn(Machine& machine, std::function<double()> seconds = {}) {
    std::string bytes;
    Writer writer([&](std::string_view more) { bytes += more; });
    session::record(machine, writer, std::move(seconds));
    return bytes;
}

// What the displays show at every key poll, taken on the way to the machine it
// wraps: the console's glyphs and colours, and the planar screen's planes
// while graphics is selected.
class Snapshots : public Machine {
  public:
    // Keeps a reference, so the wrapped machine must outlive this one.
    explicit Snapshots(Machine& inner) : inner_(inner) {}
    std::vector<std::string> shots;

    void attach(const Displays& displays) override {
        displays_ = &displays;
        inner_.attach(displays);
    }
    std::string pollKey() override {
        std::string shot =
            textSnapshot(displays_->console()) + colourSnapshot(displays_->console());
        if (displays_->graphicsSelected)
            for (int k = 0; k < 4; ++k)
                shot.append(reinterpret_cast<const char*>(displays_->planar.plane(k)),
                            PlanarScreen::planeSize);
        shots.push_back(std::move(shot));
        return inner_.pollKey();
    }
    void idle(double until) override { inner_.idle(until); }
    double clock() override { return inner_.clock(); }
    bool openWindow() override { return inner_.openWindow(); }
    void sound(int hz, double seconds) override { inner_.sound(hz, seconds); }
    void animationStep() override { inner_.animationStep(); }
    void beforeFileBlock() override { inner_.beforeFileBlock(); }
    bool endingAsked() override { return inner_.endingAsked(); }
    FileAnswer readFile(const std::string& name, FileWay way) override {
        return inner_.readFile(name, way);
    }
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override {
        inner_.writeFile(name, newName, bytes);
    }
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override {
        return inner_.holdFile(name, patience, endingAsked);
    }

  private:
    Machine& inner_;
    const Displays* displays_ = nullptr;
};

// A short game: the display question answered, a few steps, a forced
// pick-up, a key that does nothing, then Q.
void scriptShortGame(ScriptedMachine& machine, bool graphics) {
    // The answer typed to the display question has to match whether a window can be opened.
    machine.setWindowAvailable(graphics);
    machine.type(graphics ? "y\r" : "n\r");
    // Nine keys follow at 0.4 second steps, from 36008 up to q at 36011.2. Other tests pick their
    // moments between these times, so a change here moves them as well.
    const double start = 36000 + 8;
    const std::string keys[] = {ScriptedMachine::right(),
                                ScriptedMachine::right(),
                                ScriptedMachine::down(),
                                " ",
                                ScriptedMachine::left(),
                                "z",
                                ScriptedMachine::up(),
                                ScriptedMachine::up(),
                                "q"};
    for (std::size_t i = 0; i < std::size(keys); ++i)
        machine.keyAt(start + 0.4 * double(i), keys[i]);
}

// The parameter chooses the display: true plays in the graphics window, false in text.
class Recordings : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { shippedFolderInto(dir); }
    void TearDown() override { resetState(); }
    WorkingDirectory dir;
};

TEST_P(Recordings, ReplayShowsWhatThePlayerSawAtEveryKeyPoll) {
    ScriptedMachine player;
    scriptShortGame(player, GetParam());
    Snapshots recorded(player);
    const std::string bytes = recordOn(recorded);
    const Recording rec = readRecording(bytes);
    ASSERT_TRUE(rec.ending);
    EXPECT_EQ(rec.ending->status, 0);
    EXPECT_EQ(rec.graphics(), GetParam());

    ReplayingMachine replaying(rec, witness::counters);
    Snapshots replayed(replaying);
    installDevices(replayed);
    resetState();
    putInForce(FailureRule::fallbackHandler);
    Ending ending = session::playToEnd([] { startUp(); });
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(replaying.allAnswered());
    ASSERT_EQ(replayed.shots.size(), recorded.shots.size());
    ASSERT_GT(recorded.shots.size(), 9u);
    for (std::size_t i = 0; i < recorded.shots.size(); ++i)
        ASSERT_EQ(replayed.shots[i], recorded.shots[i]) << "at poll " << i + 1;
}

// Bool() supplies false and then true, so the test runs once for each display.
INSTANTIATE_TEST_SUITE_P(TextAndWindow, Recordings, ::testing::Bool());

class RecordingRun : public ::testing::Test {
  protected:
    void SetUp() override { shippedFolderInto(dir); }
    void TearDown() override { resetState(); }
    WorkingDirectory dir;
};

// A machine whose end comes from outside the game: a signal or the window
// closed, at a key poll, an idle wait or a file's block, once the clock has
// reached a moment.
enum class EndAt { poll, idle, fileBlock };

class EndingMachine : public ScriptedMachine {
  public:
    // The end comes at the first call of the chosen kind once the clock has reached the given
    // moment. The other kinds of call go on as usual.
    EndingMachine(int status, double at, EndAt where) : status_(status), at_(at), where_(where) {}
    std::string pollKey() override {
        // The check comes before the key is fetched, so the poll that ends the game returns no
        // key.
        endHere(EndAt::poll);
        return ScriptedMachine::pollKey();
    }
    void idle(double until) override {
        endHere(EndAt::idle);
        ScriptedMachine::idle(until);
    }
    void beforeFileBlock() override { endHere(EndAt::fileBlock); }

  private:
    void endHere(EndAt where) {
        // As the real machine ends: the status alone.
        if (where == where_ && clock() >= at_) throw ProgramEnd{status_};
    }
    int status_;
    double at_;
    EndAt where_;
};

TEST_F(RecordingRun, EndsTheMachineCausedReplayAsTheyCame) {
    struct Case {
        int status;
        double at;
        EndAt where;
    };
    // The last: the first block of a file the game reads, the chart of the
    // first game, a moment after the title.
    // A window closes only where one opened.
    for (const Case& c : {Case{143, 36009.5, EndAt::idle}, Case{0, 36009.5, EndAt::idle},
                          Case{129, 36009.5, EndAt::poll}, Case{143, 36001, EndAt::fileBlock}}) {
        EndingMachine player(c.status, c.at, c.where);
        scriptShortGame(player, c.status == 0);
        const Recording rec = readRecording(recordOn(player));
        ASSERT_TRUE(rec.machineEnd);
        ASSERT_TRUE(rec.ending);
        EXPECT_EQ(rec.ending->status, c.status);
        session::Replayed replayed = session::replay(rec);
        EXPECT_EQ(replayed.diverged, "");
        EXPECT_EQ(replayed.ending.status, c.status);
        EXPECT_FALSE(replayed.cutShort);
        EXPECT_TRUE(replayed.machineEnded);
    }
}

// A recording machine tells the machine it wraps when a line is read, so an
// answer pasted whole, past the fifteen keys the keyboard holds in play,
// reaches the game whole there too.
TEST_F(RecordingRun, APastedAnswerReachesTheGameWhole) {
    ScriptedMachine player;
    player.paste(std::string(40, ' ') + "n\r");
    player.keyAt(36000 + 8, "q");
    player.setBudget(600);
    const Recording rec = readRecording(recordOn(player));
    ASSERT_TRUE(rec.ending);
    EXPECT_EQ(rec.ending->status, 0);
    EXPECT_EQ(rec.ending->message, "");
    EXPECT_FALSE(player.keysLeft());
    EXPECT_EQ(session::replay(rec).diverged, "");
}

// Another game merges into the chart between two reads of this one (two games
// of one screen without items, each cleared at once): the replay reads what
// this game read each time, the save's fresh read among them, and touches no
// folder, neither the one it was recorded in nor the one it is replayed in.
const char* const mergedChart = "\"ANOTHER\",990\r\n\"TWO\",980\r\n\"THREE\",970\r\n";

class MergingMachine : public ScriptedMachine {
  public:
    // What happens to the chart while the game asks for another game.
    explicit MergingMachine(std::function<void()> atAgain =
                                [] {
                                    std::ofstream("highscr.dat", std::ios::binary) << mergedChart;
                                })
        : atAgain_(std::move(atAgain)) {}

    std::string pollKey() override {
        const Caret& caret = devices().caret;
        if (queued_.empty() && caret.visible) {
            const std::string row = devices().console().rowText(caret.row);
            if (row.find("again") != std::string::npos) {
                atAgain_();
                queued_ = secondGame_ ? "n\r" : "y\r";
                secondGame_ = true;
            } else {
                queued_ = row.find("VGA") != std::string::npos ? "n\r" : "\r";
            }
        }
        if (!queued_.empty()) {
            std::string key(1, queued_[0]);
            queued_.erase(0, 1);
            return key;
        }
        // The second game quits as soon as it is in play.
        return " ";
    }

  private:
    std::function<void()> atAgain_;
    std::string queued_;
    bool secondGame_ = false;
};

// The folder's one screen, the first shipped one without its items: cleared
// the moment it is drawn.
void oneEmptyScreen(const WorkingDirectory& dir) {
    std::string screen = dir.read("screen1.asc");
    for (int n = 2; n <= 10; ++n) fs::remove(dir.path() / ("screen" + std::to_string(n) + ".asc"));
    const ScreenText text = parseScreen(screen);
    for (char& glyph : screen)
        if (isItem(std::uint8_t(glyph))) glyph = ' ';
    const ScreenText empty = parseScreen(screen);
    dir.write("screen1.asc", screen.substr(0, text.checksumBegin) + std::to_string(mapSum(empty)) +
                                 screen.substr(text.checksumEnd));
}

TEST_F(RecordingRun, TheChartIsReplayedAsEachReadFoundIt) {
    oneEmptyScreen(dir);
    MergingMachine player;
    player.setBudget(3600);
    const Recording rec = readRecording(recordOn(player));
    std::vector<std::pair<FileWay, std::string>> chartReads;
    for (const FileRecord& call : rec.fileCalls)
        if (call.call == FileCall::read && call.name == "highscr.dat")
            chartReads.emplace_back(call.way,
                                    call.fromStart ? "the start's" : call.bytes.unpacked());
    // The first game's load, its save reading the chart afresh, and the second
    // game's load finding what the other game stored.
    const std::vector<std::pair<FileWay, std::string>> expected = {
        {FileWay::noLink, "the start's"},
        {FileWay::replaced, "the start's"},
        {FileWay::noLink, mergedChart}};
    EXPECT_EQ(chartReads, expected);
    const std::string chartAfter = dir.read("highscr.dat");
    WorkingDirectory elsewhere;
    session::Replayed replayed = session::replay(rec);
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_EQ(replayed.ending.status, 0);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(dir.read("highscr.dat"), chartAfter);
}

// A game on a machine that saves the entry ahead, as the web page's does,
// replays natively: the save made ahead is not in the recording, and the
// game's own save after the chart replays as the machine answered it.
TEST_F(RecordingRun, ASaveMadeAheadIsNotRecordedAndTheGameReplays) {
    oneEmptyScreen(dir);
    SavesAhead<MergingMachine> player;
    player.setBudget(3600);
    const Recording rec = readRecording(recordOn(player));
    int holds = 0;
    for (const FileRecord& call : rec.fileCalls)
        if (call.call == FileCall::hold && call.name == "highscr.dat") ++holds;
    // The first game's own save; the second game quits before its chart.
    EXPECT_EQ(holds, 1);
    session::Replayed replayed = session::replay(rec);
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_EQ(replayed.ending.status, 0);
}

// The chart's troubles come back in the replay as they came: a wait for its
// lock that gave up (another program held it, and this one was asked to end
// meanwhile), and a chart that became unreadable between two games (a folder
// in its place), where the replay once found no chart at all.
TEST_F(RecordingRun, TheChartsTroublesAreReplayedAsTheyCame) {
    oneEmptyScreen(dir);
    struct Case {
        const char* what;
        bool lockHeld;
        std::function<void()> atAgain;
        FileCall call;
        FileWay way;
        int error;
    };
    const std::string shippedChart = dir.read("highscr.dat");
    const Case cases[] = {
        {"the lock's wait gave up", true, [] {}, FileCall::hold, FileWay::plain,
         error::permissionDenied},
        {"the chart became unreadable", false,
         [] {
             fs::remove("highscr.dat");
             fs::create_directory("highscr.dat");
         },
         FileCall::read, FileWay::noLink, error::pathFileAccessError},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.path() / "highscr.dat");
        dir.write("highscr.dat", shippedChart);
        MergingMachine player(c.atAgain);
        player.setBudget(3600);
        std::optional<FileLock> other;
        if (c.lockHeld) {
            other.emplace("highscr.dat");
            // The request to end comes once the wait has begun.
            player.askToEndWhen([asked = 0]() mutable { return ++asked > 1; });
        }
        const Recording rec = readRecording(recordOn(player));
        other.reset();
        ASSERT_TRUE(rec.ending) << c.what;
        const bool recorded = std::any_of(rec.fileCalls.begin(), rec.fileCalls.end(), [&](auto& f) {
            return f.call == c.call && f.name == "highscr.dat" && f.error == c.error &&
                   (c.call != FileCall::read || f.way == c.way);
        });
        EXPECT_TRUE(recorded) << c.what;
        WorkingDirectory elsewhere;
        const session::Replayed replayed = session::replay(rec);
        EXPECT_EQ(replayed.diverged, "") << c.what;
        EXPECT_EQ(replayed.ending.status, rec.ending->status) << c.what;
        EXPECT_EQ(replayed.ending.message, rec.ending->message) << c.what;
        EXPECT_TRUE(fs::is_empty(elsewhere.path())) << c.what;
    }
}

// A replay opens no file: played where the working folder is gone, so that
// any file opened by name would fail, a recording plays to its end, and so
// does one of format 1, made before every file came through the machine (two
// games of two screens without items, the first one's name stored).
TEST_F(RecordingRun, AReplayNeedsNoFolder) {
    ScriptedMachine player;
    scriptShortGame(player, false);
    const Recording rec = readRecording(recordOn(player));
    const Recording old = readRecording(
        fileBytes(fs::path(GARVOLK_SOURCE_DIR) / "tests" / "recordings" / "format1.rec"));
    ASSERT_EQ(old.format, 1);
    WorkingDirectory gone;
    fs::remove(gone.path());
    session::Replayed replayed = session::replay(rec);
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_FALSE(replayed.cutShort);
    EXPECT_EQ(replayed.ending.status, 0);
    replayed = session::replay(old);
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_EQ(replayed.refused, "");
    EXPECT_FALSE(replayed.cutShort);
    ASSERT_EQ(replayed.games.size(), 2u);
    for (const session::GameResult& game : replayed.games) {
        EXPECT_EQ(game.ending, "completed");
        EXPECT_EQ(game.screens, 2);
        EXPECT_EQ(game.score, 200);
    }
    EXPECT_EQ(replayed.games[0].name, "Tess");
}

TEST_F(RecordingRun, AChangedPathIsNamedAtItsFirstDifference) {
    ScriptedMachine player;
    scriptShortGame(player, false);
    const Recording rec = readRecording(recordOn(player));
    struct Case {
        const char* change;
        std::function<void(Recording&)> make;
        const char* named;
    };
    const Case cases[] = {
        {"a step the other way",
         [](Recording& r) {
             for (recording::Run<std::string>& run : r.keys)
                 if (run.value == ScriptedMachine::right()) {
                     run.value = ScriptedMachine::left();
                     return;
                 }
         },
         "at key 4: the screen differs; playerCol"},
        {"a score the game never made", [](Recording& r) { r.ending->last.counters[1] += 10; },
         "at the end: totalScore 10 recorded, 0 replayed"},
        {"the game ending otherwise", [](Recording& r) { r.ending->status = 1; },
         "at the end: replayed, the player pressed Q, where the recording says a fatal error"},
        {"a key more than the game takes",
         [](Recording& r) {
             r.keys.push_back({"x", 1});
             r.checkpoints.push_back({});
         },
         "the game ended before the recording did"},
        // Every difference is told with where it is.
        {"a read of another file", [](Recording& r) { r.fileCalls.front().name = "other.dat"; },
         "at file call 1: the game made a read of "},
        {"a read made another way",
         [](Recording& r) {
             FileRecord& read = r.fileCalls.front();
             read.way = read.way == FileWay::plain ? FileWay::records : FileWay::plain;
         },
         "at file call 1: the game read "},
        {"answers that end before the game does",
         [](Recording& r) {
             r.keys.resize(r.keys.size() / 2);
             r.clocks.resize(r.clocks.size() / 2);
         },
         "at the end: the game went on where the recording ends"},
    };
    for (const Case& c : cases) {
        Recording changed = rec;
        c.make(changed);
        session::Replayed replayed = session::replay(changed);
        EXPECT_NE(replayed.diverged.find(c.named), std::string::npos)
            << c.change << ": " << replayed.diverged;
        EXPECT_EQ(replayed.exitStatus(), 1) << c.change;
    }
    EXPECT_EQ(session::replay(rec).diverged, "");
}

// A program that dies in the middle of a game (a crash, not an ending it can
// write down) leaves what was flushed, at most a second old, and that plays
// to its end.
struct Crash {};

class CrashingMachine : public ScriptedMachine {
  public:
    std::string pollKey() override {
        // The last scripted key before this moment is at 36010.8, and q is not due until 36011.2.
        // The game is thus still in play when it dies.
        if (clock() >= 36000 + 11) throw Crash{};
        return ScriptedMachine::pollKey();
    }
};

TEST_F(RecordingRun, ACrashLeavesARecordingThatPlaysToTheLastSecond) {
    CrashingMachine player;
    scriptShortGame(player, false);
    std::string bytes;
    Writer writer([&](std::string_view more) { bytes += more; });
    // The recorder takes its time from the scripted clock, so flushing follows game time and not
    // the speed of the test. Crash passes through record and leaves no ending behind.
    EXPECT_THROW(session::record(player, writer, [&] { return player.clock(); }), Crash);
    // The writer is still alive here, so the bytes are only those it had handed over before the
    // crash.
    const Recording rec = readRecording(bytes);
    EXPECT_FALSE(rec.ending);
    ASSERT_FALSE(rec.clocks.empty());
    // Clock values are stored in hundredths of a second. The last one kept must be at least
    // 3601000, one second before the crash at 36011.
    EXPECT_GE(rec.clocks.back().value, (36000 + 11 - 1) * 100);
    EXPECT_GE(rec.checkpoints.size(), 5u);
    session::Replayed replayed = session::replay(rec);
    // Running out of recording is reported as cut short and not as a difference, so the exit
    // status remains 0.
    EXPECT_TRUE(replayed.cutShort);
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_EQ(replayed.exitStatus(), 0);
}

TEST_F(RecordingRun, TenMinutesOfWaitingFoldIntoAFewRuns) {
    ScriptedMachine player;
    player.type("n\r");
    // Ten minutes at a quarter of a second per step make 2400 steps. Equal answers in a row are
    // stored as one run with a count, which is why fewer than 40 key runs are enough.
    player.setIdleStep(0.25);
    player.keyAt(36000 + 600, "q");
    const std::string bytes = recordOn(player);
    const Recording rec = readRecording(bytes);
    std::size_t files = 0;
    // Used only in the failure message, to show how much of the size the stored files could
    // explain.
    for (const StoredFile& file : rec.files) files += file.bytes.size();
    EXPECT_LT(rec.keys.size(), 40u);
    // The files are packed; what the game was answered is a few bytes a second.
    EXPECT_LT(bytes.size(), 32u * 1024) << "files hold " << files << " bytes";
}

// Why the bytes do not load as a recording, or "loaded".
std::string refusal(const std::string& bytes) {
    try {
        readRecording(bytes);
    } catch (const RecordingError& error) {
        return error.reason;
    }
    return "loaded";
}

// Recordings that do not load, each with its reason.
// A screen read as the game went on that is not the screen stored at the
// start is told: the stored screens, which name the set, are not all the
// game played. A read of the stored file, of another file, or of a screen
// that was missing at the start and still is, tells nothing.
TEST(RecordingRead, AScreenReadOtherThanTheOneStoredIsTold) {
    struct Case {
        const char* what;
        std::string name;
        FileAnswer answer;
        bool changed;
    };
    const Case cases[] = {
        {"the stored screen", "screen1.asc", {0, "abc", 0}, false},
        {"other bytes", "screen1.asc", {0, "abd", 0}, true},
        {"gone", "screen1.asc", {error::fileNotFound, "", 0}, true},
        {"cut by a failed read", "screen1.asc", {0, "ab", error::deviceIoError}, true},
        {"still missing", "screen2.asc", {error::fileNotFound, "", 0}, false},
        {"made since", "screen2.asc", {0, "new", 0}, true},
        {"the chart", "highscr.dat", {0, "other", 0}, false},
    };
    for (const Case& c : cases) {
        std::string bytes;
        Writer writer([&](std::string_view more) { bytes += more; });
        writer.header("1.0.0", "2026-12-18T12:00:00Z", {"one"});
        writer.file({"screen1.asc", true, "abc"});
        writer.file({"screen2.asc", false, ""});
        writer.file({"highscr.dat", true, "chart"});
        writer.play();
        writer.read(c.name, FileWay::plain, c.answer);
        writer.flush();
        EXPECT_EQ(readRecording(bytes).screensChanged, c.changed) << c.what;
    }
}

TEST_F(RecordingRun, BadRecordingsSayWhy) {
    ScriptedMachine player;
    scriptShortGame(player, false);
    const std::string good = recordOn(player);
    const std::size_t body = good.find("\n\n") + 2;
    // A recording of one file, made here.
    auto made = [](const std::string& name, const std::string& another = "") {
        std::string bytes;
        Writer writer([&](std::string_view more) { bytes += more; });
        writer.header("1.0.0", "2026-12-18T12:00:00Z", {"one"});
        writer.file({name, true, "bytes"});
        if (!another.empty()) writer.file({another, true, "other bytes"});
        writer.play();
        writer.flush();
        return bytes;
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bad = good;
        bad.replace(bad.find(from), from.size(), to);
        return bad;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "it is cut short inside its header"},
        {"no recording", "screen1.asc\r\n", "it is no recording of this game"},
        {"newer format", replaced("format 2\n", "format 3\n"),
         "it was made in format 3 by a newer version of the game; this one reads format 2"},
        {"format no number", replaced("format 2\n", "format one\n"), "it is corrupt: the format"},
        {"header cut", good.substr(0, body - 10), "it is cut short inside its header"},
        {"a header line too long", replaced("program ", "program " + std::string(4096, 'v')),
         "it is corrupt: a header line is longer than 4,096 bytes"},
        {"a long header line cut",
         replaced("program ", "program " + std::string(4096, 'v')).substr(0, 4130),
         "it is corrupt: a header line is longer than 4,096 bytes"},
        {"files cut", good.substr(0, body + 40), "it is cut short inside its files"},
        {"unknown record", made("screen1.asc") + "\x7f",
         "it is corrupt: an unknown record 127 at byte"},
        // Else the check would name the screens stored last, and the replay
        // play those stored first.
        {"a file stored twice", made("screen1.asc", "screen1.asc"),
         "it is corrupt: the file screen1.asc is stored twice"},
        {"a file outside its folder", made("../screen1.asc"),
         "it is corrupt: a file named \"../screen1.asc\""},
        {"damaged file",
         good.substr(0, body) +
             [&] {
                 std::string rest = good.substr(body);
                 rest[30] = char(rest[30] ^ 0x55);
                 return rest;
             }(),
         "it is corrupt: a stored file is damaged"},
        {"bytes after the ending", good + "\x11", "it is corrupt: bytes after the ending"},
    };
    for (const Case& c : cases) {
        const std::string why = refusal(c.bytes);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // Cut short anywhere after its files, a recording loads as far as it goes.
    const Recording whole = readRecording(good);
    const Recording cut = readRecording(good.substr(0, good.size() - 40));
    EXPECT_FALSE(cut.ending);
    EXPECT_LE(cut.checkpoints.size(), whole.checkpoints.size());
}

// What a recording may ask is bounded by what a game can do, and past any
// bound it is refused with the reason, at once or as soon as the replay
// meets it: no recording, however small, takes a core, all the memory or the
// disk.
TEST_F(RecordingRun, WhatARecordingMayAskIsBounded) {
    // A recording of the given files and answers, made here.
    auto made = [](const std::vector<StoredFile>& files, const std::function<void(Writer&)>& play,
                   std::size_t counters = 1) {
        std::string bytes;
        Writer writer([&](std::string_view more) { bytes += more; });
        std::vector<std::string> names;
        for (std::size_t i = 0; i < counters; ++i) names.push_back("c" + std::to_string(i));
        writer.header("1.0.0", "2026-12-18T12:00:00Z", names);
        for (const StoredFile& file : files) writer.file(file);
        writer.play();
        play(writer);
        writer.flush();
        return bytes;
    };
    auto none = [](Writer&) {};
    // A stored file by hand, its packed bytes followed by more.
    auto withBytesAfterItsStream = [&] {
        std::string bytes = made({}, none);
        bytes.pop_back();  // the start of play
        bytes += char(0x01);
        putBytes(bytes, "screen1.asc");
        bytes += char(1);
        putNumber(bytes, 5);
        putBytes(bytes, pack("bytes") + "more");
        return bytes + char(0x02);
    };
    std::vector<StoredFile> fullFolder;
    for (int n = 1; n <= 65; ++n)
        fullFolder.push_back(
            {"screen" + std::to_string(n) + ".asc", true, std::string(fileByteBound + 1, '\0')});
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a file larger than the game reads",
         made({{"screen1.asc", true, std::string(fileByteBound + 2, ' ')}}, none),
         "it is corrupt: a file size of 1048578"},
        {"bytes after a stored file's stream", withBytesAfterItsStream(),
         "it is corrupt: a stored file is damaged (screen1.asc)"},
        {"more files than a play folder holds", made(fullFolder, none),
         "its files hold more than any play folder (64 MiB)"},
        {"a clock that never moves",
         made({},
              [](Writer& w) {
                  for (int i = 0; i < 100002; ++i) w.clock(3600000);
              }),
         "it reads the clock more than 100,000 times in a row without its moving"},
        {"more than a day of play",
         made({},
              [](Writer& w) {
                  for (std::int32_t at : {0, 4000000, 8000000, 3360000}) w.clock(at);
              }),
         "it holds more than 24 hours of play"},
        {"more answers than a day of play",
         made({},
              [](Writer& w) {
                  for (int i = 0; i < 800000; ++i) w.key("x");
              }),
         "its answers take more memory than a day of play takes (56 MiB)"},
    };
    for (const Case& c : cases) {
        const std::string why = refusal(c.bytes);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }

    // A file format 1 stored larger is cut to what the game reads of one.
    std::string old = std::string(firstLine) + "format 1\nprogram 1.0.0\ndate d\ncounters\n\n";
    old += char(0x01);
    putBytes(old, "garvolk");
    old += char(1);
    putNumber(old, 2 * fileByteBound);
    putBytes(old, pack(std::string(2 * fileByteBound, 'g')));
    old += char(0x02);
    const Recording cutToTheBound = readRecording(old);
    ASSERT_EQ(cutToTheBound.files.size(), 1u);
    EXPECT_EQ(cutToTheBound.files[0].bytes, std::string(fileByteBound + 1, 'g'));

    // Bytes that are no recording are refused by their first line, however
    // many follow.
    EXPECT_THROW(checkFirstLine("GARVOLK recordinG"), RecordingError);
    EXPECT_NO_THROW(checkFirstLine("GARVOLK rec"));

    // The replay's own bounds: polls at one clock reading, and its CPU.
    ScriptedMachine player;
    scriptShortGame(player, false);
    const Recording rec = readRecording(recordOn(player));
    const session::Replayed spent = session::replay(rec, nullptr, ReplayCost{0, 0});
    EXPECT_NE(spent.refused.find("its replay takes more than the 0.0 s of CPU its play allows"),
              std::string::npos)
        << spent.refused;
    EXPECT_EQ(spent.exitStatus(), 2);
    Recording polls;
    polls.keys = {{"", std::uint64_t(1) << 62}};
    ReplayingMachine polled(polls, witness::counters);
    std::string refused;
    try {
        for (std::uint64_t n = 0; n <= mostPollsAtOneReading; ++n) polled.pollKey();
    } catch (const RecordingError& error) {
        refused = error.reason;
    }
    EXPECT_NE(refused.find("it polls the keyboard more than 100,000 times between two clock"),
              std::string::npos)
        << refused;

    // A header naming more counters than the game keeps is told as such.
    ScriptedMachine again;
    scriptShortGame(again, false);
    std::string more = recordOn(again);
    const std::string counters = "counters ";
    const std::size_t line = more.find("\n" + counters) + 1;
    std::string names = more.substr(line, more.find('\n', line) - line);
    for (std::size_t n = 13; n < 64; ++n) names += " extra" + std::to_string(n);
    more.replace(line, more.find('\n', line) - line, names);
    const session::Replayed told = session::replay(readRecording(more));
    EXPECT_NE(
        told.diverged.find("at key 1: the recording holds 64 counters where the game keeps 13"),
        std::string::npos)
        << told.diverged;
}

// The file a recording is written to is taken at once or refused at once:
// never waited on (a FIFO), never through a link, and one that is there is
// kept unless replacing it is asked, and then kept until the first bytes.
TEST(RecordingFileTest, IsARegularFileTakenWithoutWaiting) {
    WorkingDirectory dir;
    dir.write("old.rec", "the old recording");
    ASSERT_EQ(::mkfifo("fifo.rec", 0600), 0);
    ASSERT_EQ(::symlink("old.rec", "link.rec"), 0);
    fs::create_directory("folder.rec");
    struct Refused {
        const char* path;
        bool replace;
        const char* reason;
    };
    for (const Refused& c : {Refused{"fifo.rec", true, "it is a FIFO, not a regular file"},
                             Refused{"link.rec", true, "it is a link, not a regular file"},
                             Refused{"folder.rec", true, "it is a folder, not a regular file"},
                             Refused{"/dev/null", true, "it is a device, not a regular file"},
                             Refused{"old.rec", false, "it exists already (--force replaces it)"},
                             Refused{"fifo.rec", false, "it is a FIFO, not a regular file"},
                             Refused{"folder.rec", false, "it is a folder, not a regular file"}}) {
        try {
            RecordingFile file(c.path, c.replace);
            ADD_FAILURE() << c.path << " was taken";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << c.path << ": " << error.reason;
        }
    }
    {
        RecordingFile old("old.rec", true);
        EXPECT_EQ(dir.read("old.rec"), "the old recording");
        old.write("new");
        old.write(" bytes");
    }
    EXPECT_EQ(dir.read("old.rec"), "new bytes");
    // A program that never started leaves what was there as it was.
    RecordingFile("old.rec", true).discard();
    RecordingFile("new.rec", false).discard();
    EXPECT_EQ(dir.read("old.rec"), "new bytes");
    EXPECT_FALSE(fs::exists("new.rec"));
}

TEST(Demos, TheRouteOfEveryShippedScreenClearsIt) {
    const fs::path play = fs::path(GARVOLK_BINARY_DIR) / "play";
    int screens = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(GARVOLK_SOURCE_DIR) / "data" / "screens")) {
        if (entry.path().extension() != ".asc") continue;
        ++screens;
        WorkingDirectory dir;
        const std::string screen = fileBytes(entry.path());
        route::Route found = route::findRoute(parseScreen(screen));
        ASSERT_TRUE(found.found) << entry.path();
        std::map<std::string, std::string> files = {{"screen1.asc", screen}};
        for (const char* name : {"sprite.grf", "garvolk", "highscr.dat"})
            files[name] = fileBytes(play / name);
        std::string bytes;
        Writer writer([&](std::string_view more) { bytes += more; });
        Ending ending = demo::recordRoute(found.moves, MemoryFolder(std::move(files)), writer);
        EXPECT_EQ(ending.message, demo::cleared) << entry.path();
        const Recording rec = readRecording(bytes);
        ASSERT_TRUE(rec.ending);
        EXPECT_TRUE(rec.ending->stopped);
        // As a player's game starts: the question stands a second before "n"
        // answers it, and the title its own time before the route's first key.
        ASSERT_GE(rec.checkpoints.size(), 3u);
        const std::int32_t asked = rec.clocks.front().value;
        EXPECT_GE(rec.checkpoints[0].at - asked, 90) << entry.path();
        EXPECT_LE(rec.checkpoints[0].at - asked, 150) << entry.path();
        EXPECT_GE(rec.checkpoints[2].at - rec.checkpoints[1].at, 250) << entry.path();
        session::Replayed replayed = session::replay(rec);
        EXPECT_EQ(replayed.diverged, "") << entry.path();
        EXPECT_EQ(replayed.ending.message, demo::cleared) << entry.path();
        EXPECT_EQ(state.screenNumber, 2) << entry.path();
        // The demo was played, and replayed, on no folder.
        EXPECT_TRUE(fs::is_empty(dir.path())) << entry.path();
        resetState();
    }
    EXPECT_EQ(screens, 10);
}

}  // namespace
