// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#if GARVOLK_HAVE_SDL

#include "device/backend/window/sdl_library.h"

// When the X server under the window goes away (killed, or its connection
// cut), nothing of the window can go on: the program says which display was
// lost and ends with status 1. exit(3) takes it out, so the terminal is given
// back on the way (Terminal's exit hook). Watches only when SDL drives X11;
// the handler goes to the very Xlib SDL has loaded.
void endWhenDisplayLost(const SdlLibrary& sdl);
// When the X server refuses a request of the window (another client destroyed
// it: "xdotool windowclose"), the program says so in its own words and ends
// with status 1 the same way. Set before SDL's video starts; harmless when SDL
// drives another display.
void endWhenWindowRefused(const SdlLibrary& sdl);

#endif
