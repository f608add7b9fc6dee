// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window/x11_connection.h"

#if GARVOLK_HAVE_SDL

// Xlib's names (Display, Window, None, ...) stay in this file.
#include <SDL_syswm.h>

int x11ConnectionFd([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

#endif
