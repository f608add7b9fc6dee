// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The console services the game calls, as statements over the installed
// devices. Text operations work on the text display or, while the graphics
// display is selected, on its 30-row grid. Rows and columns count from 1.

void cls();
// Selects the colour text display: nothing when it is on already; otherwise
// the screen is cleared, the colours become 7 on 0 and the cursor goes home.
void screenText();
// Selects the graphics display: nothing when it is on already; otherwise it is
// cleared and the foreground becomes 15. Error 5 when no window can be opened.
void screenGraphics();
bool graphicsSelected();

void color(int fg);          // the background stays
void color(int fg, int bg);  // in the graphics display only fg counts
void locate(int row, int col);

void print(std::string_view text);           // one text item, no line end
void printLine(std::string_view text = {});  // one text item, then a line end
void printGlyph(std::uint8_t glyph);         // one glyph as a text item
void printNumber(double value);              // a number item in the number form
void lineEnd();
void tab(int column);
int cursorRow();
int cursorCol();

// The keyboard poll that never waits: "", one byte, or 0 and a scan code.
std::string inkey();
// A key-waiting loop: polls until a key arrives and uses it up.
std::string waitKey();
// Seconds since midnight, with hundredths.
double timer();
// Uniform in [0, 1).
double rnd();
// Seeds the random numbers from the clock.
void randomize();

// Reads a line after the prompt, with "? " after it when mark is set: the line
// editor, then the parse of the typed line (see line_editor.h).
std::string lineInput(std::string_view prompt, bool mark);

// Between two polls of every waiting loop: what the loop waits for (a key, the
// clock) can change no sooner than a key or the next whole second.
void idle();

// Keeps reading the clock until it is no longer below the whole second target.
// A target at or past midnight (86,400) ends once the clock has wrapped to 0.
void waitUntil(std::int32_t target);

// Whole seconds: the nearest, an exact half to the even neighbour.
std::int32_t roundSeconds(double seconds);
