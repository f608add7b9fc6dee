// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#if GARVOLK_HAVE_SDL

#include <SDL.h>

#include "device/backend/window/sdl_library.h"

// The descriptor of the window's connection to its X server, so the game can
// sleep on the window's events and the terminal's input together; -1 when the
// window is not on X (another video driver), where SDL alone can wait.
int x11ConnectionFd(const SdlLibrary& sdl, SDL_Window* window);

#endif
