// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window/x11_connection.h"

#if GARVOLK_HAVE_SDL

// Xlib's names (Display, Window, None, ...) stay in this file.
#include <SDL_syswm.h>

#include <type_traits>

// Finds the window's X connection descriptor by asking SDL for its native window details, with -1
// for every case that has none.
static_assert(std::is_same_v<SdlGetWindowWMInfo, decltype(&SDL_GetWindowWMInfo)>,
              "the loaded SDL_GetWindowWMInfo is typed as SDL declares it");

int x11ConnectionFd([[maybe_unused]] const SdlLibrary& sdl, [[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL needs the caller's version set before the call, to know which layout of info it may
    // fill.
    SDL_VERSION(&info.version);
    if (sdl.SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

#endif
