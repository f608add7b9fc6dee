// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window/lost_display.h"

#if GARVOLK_HAVE_SDL && GARVOLK_HAVE_X11

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Xlib cannot go on after its connection is lost; a handler that returns is
// followed by exit(1) all the same.
extern "C" int onDisplayLost(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "garvolk: the window's display %s went away; the game cannot go on\n",
                 name != nullptr ? name : "");
    std::exit(1);
}

// Xlib's own handler prints the refused request raw ("BadDrawable") and ends
// the program with status 1; the game says in its own words what happened,
// and ends the same way.
extern "C" int onRequestRefused(Display* display, XErrorEvent* event) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    if (name == nullptr) name = "";
    if (event->error_code == BadWindow || event->error_code == BadDrawable)
        std::fprintf(stderr,
                     "garvolk: the window on display %s was closed by another program; the game "
                     "cannot go on\n",
                     name);
    else
        std::fprintf(stderr,
                     "garvolk: the window's display %s refused a request of the window (X error "
                     "%d); the game cannot go on\n",
                     name, int(event->error_code));
    std::exit(1);
}

}  // namespace

void endWhenWindowRefused(const SdlLibrary& sdl) {
    // Set before SDL starts on X, which keeps the handler it finds and calls
    // it once SDL has put the display back as it was; the requests SDL
    // expects to be refused it takes under handlers of its own.
    if (void* found = sdl.symbol("XSetErrorHandler"))
        reinterpret_cast<decltype(&XSetErrorHandler)>(found)(onRequestRefused);
}

void endWhenDisplayLost(const SdlLibrary& sdl) {
    const char* driver = sdl.SDL_GetCurrentVideoDriver();
    if (driver == nullptr || sdl.SDL_strcasecmp(driver, "x11") != 0) return;
    // SDL links Xlib, so a look-up through SDL's handle finds the Xlib that
    // holds SDL's connection. SDL on X without Xlib cannot be, so a miss
    // leaves Xlib's own handler, which also ends the program.
    if (void* found = sdl.symbol("XSetIOErrorHandler"))
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(found)(onDisplayLost);
}

#elif GARVOLK_HAVE_SDL

void endWhenWindowRefused(const SdlLibrary&) {}
void endWhenDisplayLost(const SdlLibrary&) {}

#endif
