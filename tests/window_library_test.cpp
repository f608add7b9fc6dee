// SPDX-License-Identifier: GPL-2.0-or-later
// The window's library is loaded as the game loads it, and a missing library
// or function is told in the loader's words.
#if GARVOLK_HAVE_SDL

#include <gtest/gtest.h>

#include <string>

#include "device/backend/window/sdl_library.h"

namespace {

TEST(WindowLibrary, LoadsEveryFunctionTheWindowCalls) {
    std::string failure = "not yet loaded";
    const auto sdl = SdlLibrary::load(sdlLibraryFile, failure);
    ASSERT_NE(sdl, nullptr) << failure;
    EXPECT_EQ(failure, "");
    // A load succeeds only with every function found (the missing case
    // below); the functions found are SDL's own.
    EXPECT_EQ(sdl->SDL_strcasecmp("X11", "x11"), 0);
    // SDL's display library is reached through SDL's handle.
    EXPECT_NE(sdl->symbol("XSetIOErrorHandler"), nullptr);
}

TEST(WindowLibrary, AMissingLibraryOrFunctionIsNamed) {
    struct Case {
        const char* file;
        const char* named;  // what the failure must name
    };
    const Case cases[] = {
        {"libgarvolk-absent.so.0", "libgarvolk-absent.so.0"},
        // A library that loads but is not SDL: the first function is missing.
        {"libz.so.1", "SDL_CreateRGBSurfaceWithFormatFrom"},
    };
    for (const Case& c : cases) {
        std::string failure;
        EXPECT_EQ(SdlLibrary::load(c.file, failure), nullptr) << c.file;
        EXPECT_NE(failure.find(c.named), std::string::npos) << c.file << ": " << failure;
    }
}

}  // namespace

#endif
