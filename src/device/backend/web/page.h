// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// What the page does for the web machine: these are written in JavaScript
// (page.js beside this file) and run on the page's one thread.
extern "C" {

// Milliseconds of a steady clock.
double page_now_ms();
// Seconds since local midnight by the browser's clock.
double page_clock();
// The keys pressed since the last call, one a line: three flags (Shift,
// Control, Alt as 1 or 0) and the browser's name of the key. The caller frees
// it; null when none came.
char* page_take_keys();
// Gives the browser its event loop back until ms pass, or sooner when
// wakeOnKey and a key is pressed.
void page_wait(int ms, int wakeOnKey);

// Draws the rectangle of a 640x480 picture of red, green, blue and alpha
// bytes on the canvas.
void page_show_picture(const std::uint8_t* rgba, int x, int y, int w, int h);
// The screen's characters, as the page keeps them for screen readers.
void page_show_text(const char* utf8);
// The game has begun (reading 1) or ended (0) reading a typed line, whose
// prompt stands in the screen's row.
void page_line_read(int reading, int row);

// The sample rate of the page's sound, 0 while it is not playing (before the
// visitor's first key or click, or in a page without sound).
int page_audio_rate();
// The sound's own clock, in seconds.
double page_audio_time();
// Plays count samples from the audio clock time when on.
void page_audio_play(const float* samples, int count, double when);

// Whether the page's sound has a voice of its own on the sound's thread (an
// audio worklet running the native voice), and hands it a sound the speaker
// started at now (steady seconds). Without one the samples are rendered here
// and played with page_audio_play.
int page_voice_ready();
void page_voice_add(int hz, double seconds, double now);

// The chart's lock, shared by every tab of the site: waits for it, then
// brings the chart in from the browser's storage into the play folder.
void page_chart_lock();
// Lets the lock go; with keep, first puts the play folder's chart into the
// storage and waits until the storage holds it. 0, or the error number of a
// storage that refused it.
int page_chart_unlock(int keep);

// The program has ended with the exit status and the message the terminal
// would give.
void page_ended(int status, const char* message);
}
