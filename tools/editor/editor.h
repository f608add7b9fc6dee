// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/editor_grid.h"
#include "editor/route_verdict.h"
#include "editor/screen_document.h"

// A key as the editor sees it: a typed character, or one of the keys that
// have no character.
struct KeyEvent {
    enum Code {
        character,
        up,
        down,
        left,
        right,
        pageUp,
        pageDown,
        home,
        end,
        enter,
        escape,
        backspace,
        del
    };
    Code code = character;
    char32_t ch = 0;
};

// A mouse button pressed, moved while held, or let go, at a grid cell; or the
// wheel turned.
struct MouseEvent {
    enum Kind { press, drag, release, wheelUp, wheelDown };
    Kind kind = press;
    int button = 1;  // 1 left, 3 right
    int row = 1;
    int col = 1;
};

using EditorEvent = std::variant<KeyEvent, MouseEvent>;

// The smallest terminal the editor draws in.
constexpr int editorMinWidth = 80;
constexpr int editorMinHeight = 25;
// From this height on the whole map is shown at once.
constexpr int fullMapHeight = mapRows + 2;

// The screen editor without a terminal: events in, a grid of cells out. It
// edits one screen file, keeps every change for undo and redo until it is
// closed, and writes the file only when asked, never one that does not load.
class Editor {
  public:
    // The file's bytes, or nothing for a screen that does not exist yet.
    Editor(std::string name, std::optional<std::string> bytes, RouteJudge judge);

    void resize(int width, int height);
    void handle(const EditorEvent& event);
    // What q and Ctrl-C do: the end, or first the question when changes are
    // not saved.
    void quit();
    EditorGrid render() const;

    bool finished() const { return finished_; }
    // The screen's bytes when the play key was pressed since the last call.
    std::optional<std::string> takePlayRequest();
    // A line for the author, shown until the next key on a line of its own:
    // where the message does not fit, the first of briefer that does says
    // the same in fewer words.
    void tell(std::string message, bool problem = false, std::vector<std::string> briefer = {});

    const std::string& name() const { return name_; }
    const ScreenContent& content() const { return content_; }
    bool modified() const { return content_ != saved_; }
    bool readOnly() const { return !opened_.loads; }
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }
    int viewTop() const { return viewTop_; }
    std::uint8_t brush() const { return brush_; }
    const std::string& message() const { return message_; }

  private:
    enum class Mode { normal, picker, timeInput, question };
    enum class Question { none, quitUnsaved, rewrite, overwriteChanged };

    void key(const KeyEvent& key);
    void normalKey(const KeyEvent& key);
    void pickerKey(const KeyEvent& key);
    void timeKey(const KeyEvent& key);
    void questionKey(const KeyEvent& key);
    void mouse(const MouseEvent& m);

    bool refuseWhenReadOnly();
    void moveCursor(int row, int col);
    void paint(std::uint8_t glyph);
    void fill();
    void commit();
    void beginStroke();
    void endStroke();
    // Lifts the pen and ends a drag, so what they drew is one change.
    void finishStroke();
    void undo();
    void redo();
    void showChange(const ScreenContent& next);
    void save(bool quitAfter);
    void continueSave();
    void ask(Question question);
    bool changedOnDisk() const;
    void write();
    bool rewriteNeeded() const;
    void askToQuit();
    void followCursor();

    // The grid cell of a map cell, and back.
    int shownRows() const;
    bool mapCellAt(int gridRow, int gridCol, int& row, int& col) const;

    void drawMap(EditorGrid& grid) const;
    void drawPanel(EditorGrid& grid) const;
    void drawPalette(EditorGrid& grid, int row) const;
    void drawPicker(EditorGrid& grid) const;
    void drawWarnings(EditorGrid& grid) const;
    void drawMessage(EditorGrid& grid) const;
    std::vector<std::string> warnings() const;
    const RouteVerdict& verdict() const;

    std::string name_;
    RouteJudge judge_;
    OpenedScreen opened_;
    ScreenContent content_;
    ScreenContent saved_;
    std::vector<ScreenContent> history_;
    std::size_t at_ = 0;
    bool stroke_ = false;
    bool rewriteAgreed_ = false;
    // The file's bytes as last read or written: a save over bytes that
    // changed since then asks first.
    std::optional<std::string> onDisk_;
    bool overwriteAgreed_ = false;
    bool quitAfterSave_ = false;

    int width_ = editorMinWidth;
    int height_ = editorMinHeight;
    int cursorRow_ = 1;
    int cursorCol_ = 0;
    int viewTop_ = 0;
    std::uint8_t brush_ = 219;
    bool pen_ = false;
    std::optional<std::pair<int, int>> mark_;
    bool mouseDown_ = false;

    Mode mode_ = Mode::normal;
    Question question_ = Question::none;
    std::string typed_;
    int pickerCode_ = 219;

    std::string message_;
    std::vector<std::string> briefer_;
    bool messageProblem_ = false;
    bool finished_ = false;
    std::optional<std::string> play_;

    mutable std::optional<ScreenContent> judged_;
    mutable RouteVerdict verdict_;
};
