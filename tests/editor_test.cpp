// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/font.h"
#include "editor/brushes.h"
#include "editor/play.h"
#include "editor/rescue.h"
#include "editor/route.h"
#include "editor/save_file.h"
#include "golden.h"
#include "launcher/install_paths.h"
#include "screens/glyph_classes.h"
#include "support.h"

// The screen editor driven without a terminal: keys and mouse events in, the
// model and the grid it shows out, files in a working directory of its own.
// GARVOLK_UPDATE_GOLDEN=1 rewrites docs/screenshot-editor.png.

namespace {

// One empty map row. A row has 40 cells, in columns 0 to 39.
const std::string blankRow(40, ' ');

// The verdict names the item count it judged, so a panel that shows it was
// judged again after the last change.
RouteVerdict countingJudge(const ScreenText& s) {
    // The first field is true whatever the map holds, so the tests that open with this judge do
    // not depend on how a route is found.
    return {true, "judged " + std::to_string(itemCount(s.map)) + " items"};
}

// A screen file as the editor writes it, rows as given (blank by default).
std::string screenFile(const std::vector<std::string>& rows = {}, std::string line2 = "5,20,100",
                       std::string line1 = "") {
    // Each row goes two ways: into text, so that mapSum can add it up, and into map as the bytes
    // of the file. Both take the row as given, whatever its length, which is how the tests below
    // make files with short and long rows.
    std::string map;
    ScreenText text;
    for (int r = 1; r <= 32; ++r) {
        std::string row = std::size_t(r - 1) < rows.size() ? rows[std::size_t(r - 1)] : blankRow;
        // The map counts its rows from 1 and the vector counts from 0, so rows[2] becomes map row
        // 3.
        text.map[std::size_t(r)] = row;
        map += row + "\r\n";
    }
    // An empty line1 asks for the checksum that fits the map. Any other text, such as "999", is
    // written as it stands, which makes a file with a wrong checksum.
    if (line1.empty()) line1 = std::to_string(mapSum(text));
    return line1 + "\r\n" + line2 + "\r\n" + map;
}

// A typed character as an event. Keys that have no character go through key() below, which sends 0
// in its place.
KeyEvent ch(char32_t c) {
    return {KeyEvent::character, c};
}
KeyEvent key(KeyEvent::Code code) {
    return {code, 0};
}

// The fixture keeps the files of a test in dir and opens them by relative name, so the names the
// editor saves to and shows are the short ones. The static helpers work on whichever editor they
// are handed, since several tests hold more than one.
class EditorTest : public ::testing::Test {
  protected:
    // Opens a file as the editor would at start. The size matters to the tests: at 80x25 the map
    // is shown 16 rows at a time, while a tall terminal shows it whole.
    Editor open(const std::string& name, int width = 80, int height = 25,
                RouteJudge judge = countingJudge) {
        // A file that does not exist leaves this without a value, which starts a new screen. That
        // differs from a file that exists and is empty, which gives an empty string.
        std::optional<std::string> bytes;
        if (std::filesystem::exists(dir.path() / name)) bytes = dir.read(name);
        Editor e(name, bytes, judge);
        e.resize(width, height);
        return e;
    }
    static void type(Editor& e, std::string_view keys) {
        // The cast through unsigned char keeps a byte above 127 from turning negative and so into
        // a huge character.
        for (char c : keys) e.handle(ch(char32_t(static_cast<unsigned char>(c))));
    }
    static void press(Editor& e, KeyEvent::Code code, int times = 1) {
        for (int i = 0; i < times; ++i) e.handle(key(code));
    }
    // Moves the cursor to a map cell with the arrow keys.
    static void go(Editor& e, int row, int col) {
        while (e.cursorRow() < row) press(e, KeyEvent::down);
        while (e.cursorRow() > row) press(e, KeyEvent::up);
        while (e.cursorCol() < col) press(e, KeyEvent::right);
        while (e.cursorCol() > col) press(e, KeyEvent::left);
    }
    // Draws the editor afresh and joins its rows with a line end after each, so a text searched
    // for here has to stand whole within one grid row.
    static std::string shown(const Editor& e) {
        EditorGrid grid = e.render();
        std::string out;
        for (int r = 1; r <= grid.height(); ++r) out += grid.rowText(r) + "\n";
        return out;
    }
    // The grid cell of a map cell while the whole map, or its View, is shown.
    static const Cell gridCell(const Editor& e, int row, int col) {
        // The grid counts from 1 and gives its first row and column to the frame, while map
        // columns count from 0. With the view at the top, map cell (7, 9) is grid cell (8, 11);
        // with viewTop 4, map row 20 is grid row 17. The row must be in view, or another cell is
        // read.
        return e.render().at(row - e.viewTop() + 1, col + 2);
    }
    WorkingDirectory dir;
};

// Picks each brush by its key, places it on a cell of its own, and compares the brush, the content
// and the drawn cell with the glyph the palette promises.
TEST_F(EditorTest, EveryBrushKeyPlacesItsGlyphWhereItIsShown) {
    Editor e = open("new.asc");
    // A name with no file behind it gives the default content.
    ASSERT_EQ(e.content(), ScreenContent{});
    EXPECT_EQ(e.content().dumpRow, 1);
    EXPECT_EQ(e.content().timeLimit, 300);
    // Counts brushes, not columns. They are laid out 20 to a row on every second column: brush 0
    // at (3, 0), brush 19 at (3, 38), brush 20 at (4, 0). No brush overwrites another, which the
    // item count at the end relies on.
    int col = 0;
    for (const Brush& b : brushes) {
        go(e, 3 + col / 20, col % 20 * 2);
        e.handle(ch(char32_t(b.key)));
        EXPECT_EQ(e.brush(), b.glyph) << b.key;
        type(e, " ");
        EXPECT_EQ(e.content().at(e.cursorRow(), e.cursorCol()), b.glyph) << b.key;
        go(e, 10, 0);  // off the cell, so the cursor does not hide its colours
        Cell c = gridCell(e, 3 + col / 20, col % 20 * 2);
        EXPECT_EQ(c.glyph, b.glyph) << b.key;
        EXPECT_EQ(std::pair(int(c.fg), int(c.bg)), std::pair(14, 2)) << b.key;
        ++col;
    }
    // Each class of the game is in the palette.
    for (std::uint8_t g : {32, 219, 35,  40, 41, 91, 93, 36,  21, 95, 240,
                           17, 153, 154, 1,  2,  19, 20, 224, 60, 62, 94})
        EXPECT_TRUE(std::any_of(brushes.begin(), brushes.end(), [g](const Brush& b) {
            // The cast to int in the failure text shows the glyph as a number instead of a raw
            // byte.
            return b.glyph == g;
        })) << int(g);
    // The panel's item count and route were judged after the last change.
    EXPECT_NE(shown(e).find("judged 2 items"), std::string::npos) << shown(e);
    // Each brush was placed once, so the bin and the liner are the two items counted.
    EXPECT_NE(shown(e).find("2 (1 bin, 1 liner)"), std::string::npos);
}

TEST_F(EditorTest, TheMouseDrawsErasesAndPicksBrushes) {
    Editor e = open("new.asc");
    // Key 1 picks glyph 219, which the checks below look for in the cells the mouse passes.
    type(e, "1");
    // Map cell (row, col) is at grid row row + 1, column col + 2.
    e.handle(MouseEvent{MouseEvent::press, 1, 3, 6});
    // By the rule above, the press at grid (3, 6) is map cell (2, 4), and the two drags reach (2,
    // 5) and (3, 5).
    e.handle(MouseEvent{MouseEvent::drag, 1, 3, 7});
    e.handle(MouseEvent{MouseEvent::drag, 1, 4, 7});
    e.handle(MouseEvent{MouseEvent::release, 1, 4, 7});
    // Grid (5, 7) is map cell (4, 5), which has to stay blank, and the cursor has to stay at (3,
    // 5).
    e.handle(MouseEvent{MouseEvent::drag, 1, 5, 7});  // no button held: nothing drawn
    EXPECT_EQ(e.content().at(2, 4), 219);
    EXPECT_EQ(e.content().at(2, 5), 219);
    EXPECT_EQ(e.content().at(3, 5), 219);
    EXPECT_EQ(e.content().at(4, 5), ' ');
    EXPECT_EQ(std::pair(e.cursorRow(), e.cursorCol()), std::pair(3, 5));
    // The terminal's own cursor stands there too, for terminals without colours.
    EXPECT_EQ(std::pair(e.render().cursorRow(), e.render().cursorCol()), std::pair(4, 7));
    // A drag is one change to undo, and the cursor goes where it was undone.
    type(e, "u");
    // One undo empties all three cells, and the cursor returns to (2, 4), where the drag began.
    EXPECT_EQ(e.content(), ScreenContent{});
    EXPECT_EQ(std::pair(e.cursorRow(), e.cursorCol()), std::pair(2, 4));
    type(e, "r");
    // So is a stroke of the pen, which a redo does not lose.
    go(e, 20, 0);
    // With the pen down each cursor move draws, so three steps right fill columns 0 to 3 of row
    // 20.
    type(e, "d");
    press(e, KeyEvent::right, 3);
    // Redo is asked for while the stroke is fresh. The stroke is a new change, so there is nothing
    // to redo, and its cells must still be there.
    type(e, "r");
    EXPECT_EQ(e.content().at(20, 3), 219);
    EXPECT_EQ(e.message(), "nothing to redo");
    // One undo takes back the whole stroke, while the mouse drag before it, a change of its own,
    // stays.
    type(e, "u");
    EXPECT_EQ(e.content().at(20, 0), ' ');
    EXPECT_EQ(e.content().at(2, 4), 219);
    // Row 20 is the last of the 16 rows shown from viewTop 4, which are rows 5 to 20.
    EXPECT_EQ(e.viewTop(), 4);
    // Brings the view back to the top. Without this, grid row 3 would not be map row 2 and the
    // click would land elsewhere.
    go(e, 1, 0);
    // The third button erases, whichever brush is picked.
    e.handle(MouseEvent{MouseEvent::press, 3, 3, 6});
    e.handle(MouseEvent{MouseEvent::release, 3, 3, 6});
    EXPECT_EQ(e.content().at(2, 4), ' ');

    // A click on the palette picks the brush, on its key or on its glyph.
    EditorGrid grid = e.render();
    // Looks for the key B with the bin glyph right after it, instead of fixing where the palette
    // stands. The search starts at column 45, right of the map and its frame, and stops one column
    // short of the edge because it reads col + 1. It goes through a copy of the grid taken before
    // the click, so the click cannot change what is being searched.
    for (int row = 1; row <= grid.height(); ++row)
        for (int col = 45; col < grid.width(); ++col)
            if (grid.at(row, col).glyph == 'B' && grid.at(row, col + 1).glyph == binGlyph) {
                e.handle(MouseEvent{MouseEvent::press, 1, row, col + 1});
                e.handle(MouseEvent{MouseEvent::release, 1, row, col + 1});
            }
    EXPECT_EQ(e.brush(), binGlyph);
}

// Makes three kinds of change and 200 placements, then walks back through them and forward again,
// comparing the content with copies kept on the way.
TEST_F(EditorTest, DumpPointFillTimeLimitAndUndoRedoWithoutLimit) {
    Editor e = open("new.asc");
    go(e, 7, 9);
    type(e, "@");
    EXPECT_EQ(std::pair(e.content().dumpRow, e.content().dumpCol), std::pair(7, 9));
    // The cursor has to leave the dump point, or its own colours would hide the ones checked next.
    go(e, 8, 9);
    Cell dump = gridCell(e, 7, 9);
    EXPECT_EQ(std::pair(int(dump.fg), int(dump.bg)), std::pair(15, 5));
    EXPECT_NE(shown(e).find("row 7, column 9"), std::string::npos);

    // A rectangle from the marked corner to the cursor.
    go(e, 2, 2);
    // The corner is marked at (2, 2) before the brush is picked, so picking a brush must not drop
    // the mark.
    type(e, "m#");
    go(e, 4, 5);
    type(e, "f");
    // The loops reach one cell past the rectangle on each side, so a fill that is one row or
    // column too large is noticed as well as one too small.
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(e.content().at(r, c), r >= 2 && r <= 4 && c >= 2 && c <= 5 ? '#' : ' ')
                << r << "," << c;

    type(e, "t");
    // Backspace turns 45 into 4, and the 0 typed next makes 40.
    type(e, "45");
    press(e, KeyEvent::backspace);
    type(e, "0");
    press(e, KeyEvent::enter);
    EXPECT_EQ(e.content().timeLimit, 40);
    // Zero is below the smallest time limit, so Enter leaves the question open, and Escape is
    // needed before the keys that follow count as commands again.
    type(e, "t0");
    press(e, KeyEvent::enter);  // refused, still asking
    press(e, KeyEvent::escape);
    EXPECT_EQ(e.content().timeLimit, 40);

    // states[0] is the content before the placements and states[i] the content after i of them,
    // which is the index the undo loop below counts down with.
    std::vector<ScreenContent> states{e.content()};
    for (int i = 0; i < 200; ++i) {
        // Gives 200 different cells: i = 0 is (20, 0), i = 10 is (20, 1) and i = 199 is (29, 19).
        // As no cell is used twice, each placement is a real change and takes one undo.
        go(e, 20 + i % 10, i / 10);
        type(e, "B ");
        states.push_back(e.content());
    }
    // Compares before each undo, so step i checks the state after i placements. After the last
    // undo the state is states[0], checked below the loop.
    for (int i = 200; i > 0; --i) {
        ASSERT_EQ(e.content(), states[std::size_t(i)]);
        type(e, "u");
    }
    EXPECT_EQ(e.content(), states.front());
    type(e, "u");  // the time limit
    // Undoing the time limit brings back the 300 a new screen starts with.
    EXPECT_EQ(e.content().timeLimit, 100 * 3);
    type(e, "uu");  // the fill, the dump point
    EXPECT_EQ(e.content(), ScreenContent{});
    type(e, "u");
    EXPECT_EQ(e.message(), "nothing to undo");
    // Redo runs in the order the changes were made: the dump point, the fill, the time limit. The
    // 200 placements are still waiting to be redone at this point.
    type(e, "rrr");
    EXPECT_EQ(e.content(), states.front());
    // A new change after an undo drops what could be redone.
    type(e, "u1 ");
    // The cell just drawn has dropped both the time limit and the 200 placements from what could
    // be redone.
    type(e, "r");
    EXPECT_EQ(e.message(), "nothing to redo");
}

// The file is reached through a symbolic link and has a mode of its own. A save that put a new
// file in place of the link, or forgot the mode, would fail here.
TEST_F(EditorTest, SavedFileReadsBackAsShownKeepingModeAndLink) {
    dir.write("screen.asc", screenFile());
    // The link's target is relative to the folder the link stands in, so it names real/screen.asc
    // under the working directory.
    std::filesystem::create_directory(dir.path() / "real");
    std::filesystem::rename(dir.path() / "screen.asc", dir.path() / "real" / "screen.asc");
    std::filesystem::create_symlink("real/screen.asc", dir.path() / "link.asc");
    ::chmod("real/screen.asc", 0640);
    Editor e = open("link.asc");
    EXPECT_FALSE(e.modified());
    // The last cell of the map and, below, the first one: the two places where an index off by one
    // would show.
    go(e, 32, 39);
    type(e, "L ");
    go(e, 1, 0);
    // Read key by key: 5 picks glyph 1, the space places it at (1, 0), @ puts the dump point
    // there, and t opens the time limit, which takes 77. This is why the second line of the file
    // is to be 1,0,77.
    type(e, "5 @t77");
    press(e, KeyEvent::enter);
    EXPECT_TRUE(e.modified());
    type(e, "s");
    EXPECT_FALSE(e.modified()) << e.message();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.asc"));
    struct stat st = {};
    ASSERT_EQ(::stat("real/screen.asc", &st), 0);
    // The mask drops the file type and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No new file is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "real"),
                            std::filesystem::directory_iterator()),
              1);

    std::string bytes = dir.read("real/screen.asc");
    std::vector<std::string> rows(32, blankRow);
    // Here rows and columns both count from 0, so this is map cell (32, 39).
    rows[31][39] = char(linerGlyph);
    rows[0][0] = char(1);
    EXPECT_EQ(bytes, screenFile(rows, "1,0,77"));
    ScreenText text = parseScreen(bytes);
    // Adds up the map as read back from the file and compares it with the checksum the file's
    // first line carries.
    EXPECT_EQ(mapSum(text), std::int32_t(text.header.checksum));

    Editor again = open("link.asc");
    EXPECT_EQ(again.content(), e.content());
    EXPECT_FALSE(again.modified());
    EXPECT_NE(shown(again).find("matches"), std::string::npos);
}

// Saving takes place over a file somebody else has changed, into a folder that is gone, over a
// folder and over a write-protected file. In each case no bytes may be lost without a yes.
TEST_F(EditorTest, SaveAsksOverAFileChangedSinceAndKeepsItWhenItFails) {
    dir.write("screen.asc", screenFile());
    Editor e = open("screen.asc");
    type(e, "B ");
    // The other file is a valid screen, so it is the difference from what was opened that raises
    // the question, not a fault in the file.
    std::string theirs = screenFile({std::string(40, '#')});
    dir.write("screen.asc", theirs);
    type(e, "s");
    EXPECT_NE(shown(e).find("The file changed on disk"), std::string::npos);
    type(e, "n");
    // The answer n leaves the other file untouched, and the changes stay in the editor for the
    // next save.
    EXPECT_EQ(dir.read("screen.asc"), theirs);
    type(e, "sy");
    EXPECT_EQ(open("screen.asc").content(), e.content());
    type(e, "x s");  // written by the editor itself: no question
    EXPECT_FALSE(e.modified());

    // A folder that went away: the save fails, says so, and keeps the changes.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/screen.asc", screenFile());
    Editor gone = open("sub/screen.asc");
    type(gone, "B ");
    std::filesystem::remove_all(dir.path() / "sub");
    type(gone, "sy");
    EXPECT_EQ(gone.message(), "not saved: error 53 (File not found)");
    EXPECT_TRUE(gone.modified());
    // A failed save must not make the missing folder again.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub"));
    // Nothing is written over a folder, nor over a write-protected file, by the
    // superuser either, and no new file is left beside them.
    std::filesystem::create_directory(dir.path() / "folder.asc");
    EXPECT_EQ(errorOf([] { saveScreenFile("folder.asc", "bytes"); }), 75);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.asc"));
    dir.write("locked.asc", "theirs");
    ::chmod("locked.asc", 0444);
    EXPECT_EQ(errorOf([] { saveScreenFile("locked.asc", "bytes"); }), 70);
    EXPECT_EQ(dir.read("locked.asc"), "theirs");
    // The three are screen.asc, folder.asc and locked.asc, since sub was removed. A temporary file
    // left by a failed save would make four.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              3);
}

// A shipped screen has to be in the very layout the editor writes: it opens without a warning, and
// saving it gives the same bytes.
TEST_F(EditorTest, EveryShippedScreenSavedUnchangedStaysByteForByte) {
    std::filesystem::path screens = std::filesystem::path(GARVOLK_SOURCE_DIR) / "data" / "screens";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(screens)) {
        if (entry.path().extension() != ".asc") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        dir.write("screen.asc", original);
        Editor e = open("screen.asc");
        EXPECT_FALSE(e.readOnly()) << entry.path();
        // This text announces that a save would change the layout, so its absence shows the file
        // needs no question.
        EXPECT_EQ(shown(e).find("Saving asks"), std::string::npos) << entry.path();
        type(e, "s");
        // rfind with position 0 tests whether the message begins with the word. As nothing was
        // changed, it also shows that s saves an unmodified screen.
        EXPECT_EQ(e.message().rfind("saved", 0), 0u) << entry.path() << ": " << e.message();
        EXPECT_EQ(dir.read("screen.asc"), original) << entry.path();
        ++seen;
    }
    // Without a lower bound, an empty or misplaced folder would pass, because the loop would have
    // nothing to check.
    EXPECT_GE(seen, 10);
}

TEST_F(EditorTest, FileThatDoesNotLoadIsShownReadOnlyAndNeverWritten) {
    // Bare LF line ends and a file cut short after its header.
    std::string lineFeeds = screenFile();
    // Removes the carriage return of each CR LF pair and leaves the line feed. Each pass removes
    // one pair, so the loop ends.
    for (std::size_t at; (at = lineFeeds.find("\r\n")) != std::string::npos;)
        lineFeeds.erase(at, 1);
    for (const std::string& bytes : {lineFeeds, std::string("1248\r\n5,20,100\r\n#  #\r\n")}) {
        dir.write("broken.asc", bytes);
        Editor e = open("broken.asc");
        EXPECT_TRUE(e.readOnly());
        std::string screen = shown(e);
        EXPECT_NE(screen.find("Does not load: error 62"), std::string::npos) << screen;
        // Runs through the keys that would draw, fill, set the dump point and the time limit, undo
        // or start the game. The Enter after them would complete the time limit's question if it
        // had opened.
        type(e, "1 x@fdtup");
        press(e, KeyEvent::enter);
        e.handle(MouseEvent{MouseEvent::press, 1, 3, 3});
        type(e, "s");
        EXPECT_EQ(e.message(), "this file does not load: it is shown read-only and never written");
        EXPECT_FALSE(e.takePlayRequest());
        EXPECT_FALSE(e.modified());
        // With nothing modified, q ends the editor at once, without a question.
        type(e, "q");
        EXPECT_TRUE(e.finished());
        EXPECT_EQ(dir.read("broken.asc"), bytes);
    }
    // What can be seen of the rows is shown.
    dir.write("broken.asc", "1248\r\n5,20,100\r\n#  #\r\n");
    // The row holds four characters, and the # in column 3 is the last of them.
    EXPECT_EQ(open("broken.asc").content().at(1, 3), '#');
}

TEST_F(EditorTest, WrongChecksumOpensAndIsSignedOnSave) {
    // A map in good order with a checksum that does not fit it. Loading accepts this, unlike the
    // broken files above.
    dir.write("screen.asc", screenFile({}, "5,20,100", "999"));
    Editor e = open("screen.asc");
    EXPECT_FALSE(e.readOnly());
    EXPECT_NE(shown(e).find("wrong: signed on save"), std::string::npos);
    type(e, "s");
    // The save went through on s alone, with no question, and wrote the checksum that fits the
    // map.
    EXPECT_EQ(dir.read("screen.asc"), screenFile());
    EXPECT_NE(shown(e).find("matches"), std::string::npos);
}

// Rows too short or too long and bytes after the map can be loaded, but saving would change them,
// so the editor warns and waits for a yes.
TEST_F(EditorTest, RowsOfAnotherLengthAreChangedOnlyWhenTheAuthorAgrees) {
    std::vector<std::string> rows(32, blankRow);
    // Map row 3 is two cells short of 40, and below it map row 6 is four too long.
    rows[2] = std::string(38, '#');
    rows[5] = blankRow + "tail";
    // The note is 19 characters and a CR LF, which makes the 21 bytes the warning counts.
    std::string bytes = screenFile(rows, "5,20,100", "12345") + "notes after the map\r\n";
    dir.write("odd.asc", bytes);
    Editor e = open("odd.asc");
    EXPECT_FALSE(e.readOnly());
    std::string screen = shown(e);
    for (const char* warning :
         {"wrong: signed on save", "Short rows (◄), padded on save: 3",
          "Long rows (►), cut on save: 6", "21 bytes after row 32: dropped", "Saving asks"})
        EXPECT_NE(screen.find(warning), std::string::npos) << warning << "\n" << screen;
    // The rows are flagged on the frame: padded, cut.
    EXPECT_EQ(e.render().at(4, 42).glyph, 17);
    // Column 42 is the frame's right side, as map column 39 is drawn in column 41. Map row 6
    // stands in grid row 7.
    EXPECT_EQ(e.render().at(7, 42).glyph, 16);
    // The first cell missing from the short row reads as a blank.
    EXPECT_EQ(e.content().at(3, 38), ' ');

    // Both n and, below, Escape refuse the question, and the file keeps its odd rows and its wrong
    // checksum.
    type(e, "sn");
    EXPECT_EQ(dir.read("odd.asc"), bytes);
    type(e, "s");
    press(e, KeyEvent::escape);
    EXPECT_EQ(dir.read("odd.asc"), bytes);
    type(e, "sy");
    // After the yes the two rows have 40 cells each, the short one padded with two blanks and the
    // long one without its tail. The note is gone and the checksum fits the new map.
    rows[2] += "  ";
    rows[5] = blankRow;
    EXPECT_EQ(dir.read("odd.asc"), screenFile(rows));
    EXPECT_EQ(shown(e).find("after row 32"), std::string::npos);
}

TEST_F(EditorTest, AnotherLayoutOfTheSameScreenIsRewrittenOnlyWhenAgreed) {
    // The # in the first row gives the next lines a place to put a NUL byte: it is the first one
    // in the file, as the header has none.
    std::string canonical = screenFile({"#" + blankRow.substr(1)});
    std::string nul = canonical;
    nul.insert(nul.find('#'), 1, '\0');
    std::string spaced = canonical;
    spaced.replace(spaced.find("5,20,100"), 8, " 5, 20, 100 ");
    // Three files that read as the same screen and differ in their bytes: a NUL byte inside a row,
    // blanks around the numbers of the header, and no line end after the last row.
    for (const std::string& bytes : {nul, spaced, canonical.substr(0, canonical.size() - 2)}) {
        dir.write("screen.asc", bytes);
        Editor e = open("screen.asc");
        // The content is the same, so the warning below concerns the layout alone.
        EXPECT_EQ(e.content(), openScreen(canonical).content);
        EXPECT_NE(shown(e).find("Another layout"), std::string::npos) << shown(e);
        type(e, "sn");
        EXPECT_EQ(dir.read("screen.asc"), bytes);
        type(e, "sy");
        EXPECT_EQ(dir.read("screen.asc"), canonical);
    }
}

TEST_F(EditorTest, UnsavedChangesAreAskedAboutBeforeQuitting) {
    dir.write("screen.asc", screenFile());
    std::string before = dir.read("screen.asc");
    {
        Editor e = open("screen.asc");
        type(e, "q");
        EXPECT_TRUE(e.finished());  // nothing to lose
    }
    {
        Editor e = open("screen.asc");
        // Picks the bin, places it and asks to quit, so the q meets an unsaved change.
        type(e, "B q");
        EXPECT_FALSE(e.finished());
        EXPECT_NE(shown(e).find("Unsaved changes. Save them?"), std::string::npos);
        // Escape takes back the wish to quit, and the editor goes on with its change still
        // unsaved.
        press(e, KeyEvent::escape);
        EXPECT_FALSE(e.finished());
        type(e, "q");
        e.handle(ch(3));  // Ctrl-C while asked: the same question
        type(e, "n");
        EXPECT_TRUE(e.finished());
        EXPECT_EQ(dir.read("screen.asc"), before);
    }
    {
        Editor e = open("screen.asc");
        type(e, "1 ");
        // Asks the same question as the q key, which y then answers by saving before the editor
        // ends.
        e.quit();
        type(e, "y");
        EXPECT_TRUE(e.finished());
        EXPECT_EQ(open("screen.asc").content(), e.content());
    }
    {
        // Ctrl-C leaves the time limit's line and asks as q does.
        std::string saved = dir.read("screen.asc");
        Editor e = open("screen.asc");
        // The time limit's line is still open, with 12 typed, when Ctrl-C arrives.
        type(e, "B t12");
        e.handle(ch(3));
        EXPECT_NE(shown(e).find("Unsaved changes. Save them?"), std::string::npos);
        type(e, "n");
        EXPECT_TRUE(e.finished());
        EXPECT_EQ(dir.read("screen.asc"), saved);
    }
    {
        // Undone back to what is saved is nothing to lose.
        Editor e = open("screen.asc");
        // Draws a cell, undoes it and quits. What counts is whether the content differs from the
        // saved one, not whether keys have changed it.
        type(e, "1 uq");
        EXPECT_TRUE(e.finished());
    }
}

TEST_F(EditorTest, ControlCodesAreMarkedAndForbiddenBytesRefused) {
    Editor e = open("new.asc");
    // The code page table: arrows move over it, Enter picks.
    type(e, "g");
    // Walks left until the table stands on byte 0. The panel has to show both the digit at that
    // place and the text 0 (00), since either might appear alone for another byte.
    while (e.render().at(20, 44).glyph != '0' || shown(e).find("0 (00)") == std::string::npos)
        press(e, KeyEvent::left);
    press(e, KeyEvent::enter);
    EXPECT_NE(e.message().find("cannot stand in a screen file"), std::string::npos);
    // Byte 26 is forbidden in a screen file without being marked as a control code, so it needs
    // its own case in the second check.
    for (std::uint8_t g : {10, 13, 26}) {
        EXPECT_TRUE(isForbiddenGlyph(g));
        EXPECT_TRUE(isControlGlyph(g) || g == 26);
    }
    // The refusal left the table open on byte 0, so nine steps to the right reach byte 9.
    press(e, KeyEvent::right, 9);  // byte 9, the tab
    press(e, KeyEvent::enter);
    EXPECT_EQ(e.brush(), 9);
    go(e, 6, 6);
    type(e, " ");
    // The tab is let into the map, but with a message, and the cell is marked in colours of its
    // own.
    EXPECT_NE(e.message().find("control code"), std::string::npos);
    go(e, 7, 6);
    Cell marked = gridCell(e, 6, 6);
    EXPECT_EQ(std::pair(int(marked.fg), int(marked.bg)), std::pair(15, 4));
    EXPECT_NE(shown(e).find("Control codes (1, first at row 6,"), std::string::npos) << shown(e);
    for (std::uint8_t g = 1; g < 32; ++g)
        EXPECT_EQ(isControlGlyph(g), g == 7 || (g >= 9 && g <= 13) || g >= 28) << int(g);
}

// The terminal of 25 lines shows 16 map rows between frame rows 1 and 18. A dashed frame says that
// more rows lie beyond it.
TEST_F(EditorTest, TheViewPagesInStepsOfFourAndTheTallTerminalShowsAll) {
    Editor e = open("new.asc");
    EXPECT_EQ(e.viewTop(), 0);
    // Row 17 is the first one below the view of rows 1 to 16, so the view moves four rows down, to
    // 5 to 20.
    go(e, 17, 0);
    EXPECT_EQ(e.viewTop(), 4);
    EXPECT_EQ(e.render().at(1, 2).glyph, '-');   // rows above
    EXPECT_EQ(e.render().at(18, 2).glyph, '-');  // and below
    // More pages than the map has: the cursor stops at row 32 and the view at 32 - 16 = 16.
    press(e, KeyEvent::pageDown, 5);
    EXPECT_EQ(e.cursorRow(), 32);
    EXPECT_EQ(e.viewTop(), 16);
    // Nothing lies below the last row, so the lower frame is a solid line again.
    EXPECT_EQ(e.render().at(18, 2).glyph, 196);
    press(e, KeyEvent::pageUp);
    // The cursor has moved up but is still within rows 17 to 32, so the view stays.
    EXPECT_EQ(e.viewTop(), 16);
    // Forty lines have room for the 32 rows and both frame rows, which then stand in grid rows 1
    // and 34.
    e.resize(100, 40);
    EXPECT_EQ(e.viewTop(), 0);
    EditorGrid tall = e.render();
    EXPECT_EQ(tall.at(1, 2).glyph, 196);
    EXPECT_EQ(tall.at(34, 2).glyph, 196);
    EXPECT_EQ(tall.at(34, 1).glyph, 192);
    EXPECT_EQ(tall.width(), 100);
    // One column short of the smallest size, so the editor asks for a larger terminal.
    e.resize(79, 25);
    EXPECT_NE(shown(e).find("at least 80x25"), std::string::npos);
}

// A message is its line alone, whole or in fewer words where the line is
// short (the tall terminal's, beside the map), never cut inside a word; the
// panel's row keeps the file's state and the pen's apart and whole.
TEST_F(EditorTest, EveryMessageFitsItsLineWhole) {
    // The text of a grid row from a column on, without its blank end.
    auto line = [](const EditorGrid& grid, int row, int col) {
        std::string text;
        for (; col <= grid.width(); ++col) text += char(grid.at(row, col).glyph);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    // Makes an action from a text to be typed, with \r standing for Enter. The lambda keeps a view
    // of the text, not a copy, so it must be given a string that outlives it, such as a literal.
    auto keys = [](std::string_view typed) {
        return [typed](Editor& e) {
            for (char c : typed) e.handle(c == '\r' ? key(KeyEvent::enter) : ch(char32_t(c)));
        };
    };
    struct Case {
        int height;
        std::function<void(Editor&)> act;
        const char* line;
    };
    const Case cases[] = {
        {25, keys("m"), "corner marked: move to the other corner and press f to fill"},
        {34, keys("m"), "corner marked: f fills to here"},
        {34, keys("d"), "pen down: d or Esc lifts it"},
        {34, keys("f"), "m marks a corner first"},
        {34, keys("%"), "that key does nothing here"},
        {25, keys("t0\r"),
         "the time limit is 1 to 32767 seconds; Time limit in seconds (Enter, Esc): _"},
        {34, keys("t0\r"), "1 to 32767 s; Time limit (s): _"},
        {34,
         [](Editor& e) {
             // The full message has 53 characters, but beside the map there are 37 columns, 44 to
             // 80. The list holds the shorter wording to use there. With no such list, as in the
             // next case, the message is cut between words and ends in three dots.
             e.tell("the game ended with exit status 0; back in the editor", false,
                    {"the game ended with status 0"});
         },
         "the game ended with status 0"},
        {34, [](Editor& e) { e.tell("a message said in many words with nothing shorter"); },
         "a message said in many words with..."},
    };
    for (const Case& c : cases) {
        Editor e = open("new.asc", 80, c.height);
        // A longer message first: nothing of it may stay beside the next.
        e.tell(
            "the longest message of all, which fills the message line to its very end and "
            "more");
        c.act(e);
        // At 25 lines the message has the whole bottom row. At 34 lines the map's frame takes the
        // left of it, and the message starts at column 44.
        const int left = c.height == 25 ? 1 : 44;
        EXPECT_EQ(line(e.render(), c.height, left), c.line) << c.height;
    }
    // Marked on a new screen at 80 columns: the state in fewer words.
    Editor e = open("new.asc");
    keys("m")(e);
    EXPECT_EQ(line(e.render(), 2, 44), "new screen, not saved   corner marked");
}

TEST_F(EditorTest, PlayKeyHandsOverTheScreenAndKeepsCursorAndHistory) {
    Editor e = open("new.asc");
    go(e, 9, 9);
    type(e, "B ");
    type(e, "p");
    std::optional<std::string> screen = e.takePlayRequest();
    ASSERT_TRUE(screen);
    // The request is handed over once. A second one without another p would start the game again.
    EXPECT_FALSE(e.takePlayRequest());
    ScreenText text = parseScreen(*screen);
    // The screen was never saved, yet the bytes handed to the game carry a checksum that fits.
    EXPECT_EQ(mapSum(text), std::int32_t(text.header.checksum));
    EXPECT_EQ(itemCount(text.map), 1);
    e.tell("the game ended with exit status 0; back in the editor");
    EXPECT_EQ(std::pair(e.cursorRow(), e.cursorCol()), std::pair(9, 9));
    // The undo after the return from the game still finds the bin placed before it.
    type(e, "u");
    EXPECT_EQ(e.content(), ScreenContent{});
}

TEST_F(EditorTest, TheGameIsFoundInTheBuildOrTheInstalledLayout) {
    namespace fs = std::filesystem;
    auto program = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms::owner_all);
    };
    // Each data file holds its own name, so a copy can be told by its content further down.
    auto data = [](const fs::path& folder) {
        fs::create_directories(folder);
        for (const char* name : playFolderData) std::ofstream(folder / name) << name;
    };
    std::string looked;
    EXPECT_FALSE(findGame((dir.path() / "build").string(), looked));
    // With neither layout in place, the text has to name both programs that were looked for, so
    // that a user can see what is missing where.
    EXPECT_NE(looked.find("no game program " + (dir.path() / "build" / "garvolk").string()),
              std::string::npos)
        << looked;
    const Install install = installBeside(dir.path() / "build");
    EXPECT_NE(looked.find("no game program " + install.game.string()), std::string::npos) << looked;

    // Installed where the build installs it: the player's command beside the
    // tool is not the game.
    const fs::path bin = dir.path() / "usr" / "bin";
    program(bin / "garvolk");
    program(installBeside(bin).game);
    data(installBeside(bin).data);
    std::optional<GamePlace> installed = findGame(bin.string(), looked);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->program, installBeside(bin).game.string());
    EXPECT_EQ(installed->data, installBeside(bin).data.string());

    // The build folder now has its program, but its play folder is still empty. The search has to
    // name the first missing data file.
    program(dir.path() / "build" / "garvolk");
    fs::create_directories(dir.path() / "build" / "play");
    findGame((dir.path() / "build").string(), looked);
    EXPECT_NE(looked.find("no " + (dir.path() / "build" / "play" / "sprite.grf").string()),
              std::string::npos)
        << looked;
    data(dir.path() / "build" / "play");
    std::optional<GamePlace> built = findGame((dir.path() / "build").string(), looked);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->data, (dir.path() / "build" / "play").string());

    std::string folder = makePlayFolder(*built, screenFile());
    EXPECT_EQ(dir.read(folder + "/screen1.asc"), screenFile());
    EXPECT_EQ(dir.read(folder + "/highscr.dat"), "highscr.dat");
    // This is the data file of that name, not the program: the program made above begins with
    // #!/bin/sh.
    EXPECT_EQ(dir.read(folder + "/garvolk"), "garvolk");
    removePlayFolder(folder);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(EditorTest, APlayFolderThatCannotBeMadeFailsThePlayAlone) {
    std::filesystem::create_directory(dir.path() / "play");
    for (const char* name : {"sprite.grf", "garvolk", "highscr.dat"})
        dir.write("play/" + std::string(name), name);
    // The data folder is complete, which leaves TMPDIR as the cause of the failures below.
    GamePlace game{(dir.path() / "garvolk").string(), (dir.path() / "play").string()};
    dir.write("a-file", "not a folder");
    const char* before = std::getenv("TMPDIR");
    // Keeps a copy of the text, because the pointer from getenv need not stay valid once setenv
    // has run.
    std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        std::string tmpdir;
        int error;
    };
    const Case cases[] = {
        {"/nonexistent", error::fileNotFound},
        {(dir.path() / "a-file").string(), error::pathNotFound},
        {"", error::fileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TMPDIR=" + c.tmpdir);
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        int number = -1;
        // A failure has to come as one of the program's numbered errors. Any other exception is
        // reported here, and number then stays -1 and fails the comparison as well.
        try {
            number = errorOf([&] { makePlayFolder(game, screenFile()); });
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a numbered error: " << e.what();
        }
        EXPECT_EQ(number, c.error);
    }
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow, and a variable that was not set is removed.
    if (kept)
        ::setenv("TMPDIR", kept->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(EditorTest, EndingWithoutTheAuthorsWordKeepsTheChangesBesideTheFile) {
    dir.write("town.asc", screenFile());
    // The plain rescue name is taken, so a new copy has to go to the next one, town.asc.rescue-2.
    dir.write("town.asc.rescue", "an older rescue");
    struct Case {
        const char* name;
        bool changed;
        // Stands in for the editor's run: it returns the exit status or throws, as a run cut off
        // by a failure would.
        std::function<int()> run;
        int status;
        const char* kept;  // the rescue copy written, or nullptr
        const char* said;  // on standard error
    };
    // The first case ends with status 0 and writes no copy even though there are changes, since an
    // ordinary end means the author was asked. 129 and 143 are 128 plus the signal numbers 1 and
    // 15.
    const Case cases[] = {
        {"closed", true, [] { return 0; }, 0, nullptr, ""},
        {"a signal, changes not saved", true, [] { return 129; }, 129, "town.asc.rescue-2",
         "garvolk-screen edit: the changes not saved to town.asc are kept in town.asc.rescue-2\n"},
        {"a signal, nothing to save", false, [] { return 143; }, 143, nullptr, ""},
        {"a failure, changes not saved", true,
         []() -> int { throw std::runtime_error("filesystem error: no such place"); }, editorFailed,
         "town.asc.rescue-2",
         "garvolk-screen edit: the editor cannot go on: filesystem error: no such place\n"
         "garvolk-screen edit: the changes not saved to town.asc are kept in town.asc.rescue-2\n"},
        {"a numbered failure, nothing to save", false,
         []() -> int { throw GameError{error::deviceUnavailable}; }, editorFailed, nullptr,
         "garvolk-screen edit: the editor cannot go on: error 68 (Device unavailable)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the copy of the case before, or it would be found again and push the next
        // copy to another name.
        std::filesystem::remove(dir.path() / "town.asc.rescue-2");
        Editor e = open("town.asc");
        if (c.changed) type(e, "1 ");
        std::ostringstream said;
        // A returned status is passed on as it is, whether or not a copy was written. An exception
        // becomes editorFailed.
        EXPECT_EQ(editWithRescue(e, said, c.run), c.status);
        EXPECT_EQ(said.str(), c.said);
        EXPECT_EQ(std::filesystem::exists(dir.path() / "town.asc.rescue-2"), c.kept != nullptr);
        if (c.kept) {
            // The copy is a complete screen file with the changes in it.
            EXPECT_EQ(dir.read(c.kept), screenBytes(e.content()));
        }
        // Neither the screen nor an older rescue is ever written over.
        EXPECT_EQ(dir.read("town.asc"), screenFile());
        EXPECT_EQ(dir.read("town.asc.rescue"), "an older rescue");
    }
}

TEST_F(EditorTest, ARescueThatCannotBeWrittenIsSaidToBeLost) {
    // There is no folder named gone, so neither the screen nor a copy beside it can be written.
    Editor e = open("gone/town.asc");
    type(e, "1 ");
    std::ostringstream said;
    // The failed rescue is told in words, while the exit status stays that of the signal.
    EXPECT_EQ(editWithRescue(e, said, [] { return 130; }), 130);
    EXPECT_EQ(said.str(),
              "garvolk-screen edit: the changes not saved to gone/town.asc are lost: no copy can "
              "be written beside it: error 53 (File not found)\n");
}

// The README's picture of the editor: the first shipped screen with a corner
// marked and a rectangle drawn out.
Picture gridPicture(const EditorGrid& grid) {
    // A cell is 8 pixels wide and 16 high, so the grid of 80x25 gives a picture of 640x400.
    Picture p{grid.width() * 8, grid.height() * 16, {}};
    p.colours.resize(std::size_t(p.width * p.height));
    for (int row = 1; row <= grid.height(); ++row)
        for (int col = 1; col <= grid.width(); ++col) {
            const Cell& cell = grid.at(row, col);
            const std::uint8_t* glyph = fontGlyph(cell.glyph);
            for (int line = 0; line < 16; ++line)
                for (int bit = 0; bit < 8; ++bit) {
                    std::size_t at =
                        std::size_t(((row - 1) * 16 + line) * p.width + (col - 1) * 8 + bit);
                    // The highest bit of a glyph's byte is its leftmost pixel. A set bit takes the
                    // cell's foreground colour, a clear one its background.
                    p.colours[at] = (glyph[line] & (0x80 >> bit)) ? cell.fg : cell.bg;
                }
        }
    return p;
}

TEST_F(EditorTest, ScreenshotOfTheFirstShippedScreen) {
    std::filesystem::path shipped =
        std::filesystem::path(GARVOLK_SOURCE_DIR) / "data" / "screens" / "screen1.asc";
    std::ifstream in(shipped, std::ios::binary);
    dir.write("screen1.asc",
              {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    // Uses the real route judge in place of the counting one, as the picture shows its verdict.
    Editor e = open("screen1.asc", 80, 25, route::verdict);
    press(e, KeyEvent::up, 2);
    // Draws with the pen three cells to the right, lifts it, moves four rows down without drawing
    // and picks the bin.
    type(e, "1d");
    press(e, KeyEvent::right, 3);
    type(e, "d");
    press(e, KeyEvent::down, 4);
    type(e, "B");
    // The count of steps comes from the real judge, so the panel holds a route before the picture
    // is compared.
    EXPECT_NE(shown(e).find("steps,"), std::string::npos) << shown(e);
    Picture shot = gridPicture(e.render());
    EXPECT_TRUE(matchesGolden(
        std::filesystem::path(GARVOLK_SOURCE_DIR) / "docs" / "screenshot-editor.png", shot));
}

}  // namespace
