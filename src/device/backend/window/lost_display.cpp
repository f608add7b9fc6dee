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

}  // namespace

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

void endWhenDisplayLost(const SdlLibrary&) {}

#endif
