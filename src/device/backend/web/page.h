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

// The game's news of its course (GameNews, numbered from 0) and, as 5, a
// name the chart took.
void page_game_news(int news);

// Whether the browser can deflate and inflate (its compression streams),
// which recording and watching need.
int page_can_record();
// Deflates size bytes (zlib's format) and keeps them for page_take_deflated:
// their size, or -1 when the browser would not.
int page_deflate(const char* bytes, int size);
void page_take_deflated(char* into);
// Inflates the packed bytes into into (room bytes kept): 1 when they are one
// stream that gives exactly size bytes and ends where they end, else 0.
int page_inflate(const char* packed, int packedSize, double size, char* into, int room);
// The recording of the program so far goes on with these bytes.
void page_recording_add(const char* bytes, int size);

// A few words of the machine's for the one watching (a replay's speed and
// pause); "" for none.
void page_show_state(const char* words);

// The recording the visitor asked to watch: its size, then its bytes.
int page_watch_size();
void page_watch_take(char* into);
// The watch is over: the replay's exit status, what it says of the end (as
// the line shown below the screen), and where the replay left the
// recording's path or why the recording is refused ("" when neither).
void page_watch_ended(int status, const char* said, const char* diverged, const char* refused);
}
