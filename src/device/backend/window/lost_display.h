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

#endif
