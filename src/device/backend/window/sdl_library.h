// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#if GARVOLK_HAVE_SDL

#include <SDL.h>

#include <memory>
#include <string>

// SDL is loaded only when the window is first made: a game played in the
// terminal never maps SDL and the fifty libraries it brings (sound servers,
// Wayland, X, ...), which would cost it more memory than all the rest of the
// game. Each function the window calls is named once here and typed from
// SDL's own declaration, so the compiler checks every call against SDL's
// headers as if the game were linked with it.
#define GARVOLK_SDL_FUNCTIONS(X)          \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateRenderer)                 \
    X(SDL_CreateTexture)                  \
    X(SDL_CreateWindow)                   \
    X(SDL_DestroyRenderer)                \
    X(SDL_DestroyTexture)                 \
    X(SDL_DestroyWindow)                  \
    X(SDL_FreeSurface)                    \
    X(SDL_GetCurrentVideoDriver)          \
    X(SDL_GetDesktopDisplayMode)          \
    X(SDL_GetDisplayUsableBounds)         \
    X(SDL_GetRendererOutputSize)          \
    X(SDL_GetTicks)                       \
    X(SDL_GetWindowFlags)                 \
    X(SDL_InitSubSystem)                  \
    X(SDL_PollEvent)                      \
    X(SDL_QuitSubSystem)                  \
    X(SDL_RenderClear)                    \
    X(SDL_RenderCopy)                     \
    X(SDL_RenderPresent)                  \
    X(SDL_RenderSetIntegerScale)          \
    X(SDL_RenderSetLogicalSize)           \
    X(SDL_SetHint)                        \
    X(SDL_SetRenderDrawColor)             \
    X(SDL_SetWindowFullscreen)            \
    X(SDL_SetWindowIcon)                  \
    X(SDL_SetWindowMinimumSize)           \
    X(SDL_SetWindowTitle)                 \
    X(SDL_ShowWindow)                     \
    X(SDL_StartTextInput)                 \
    X(SDL_UpdateTexture)                  \
    X(SDL_WaitEventTimeout)               \
    X(SDL_strcasecmp)

// SDL_syswm.h brings all of Xlib's names with it, so the one function declared
// there is typed by hand; x11_connection.cpp, which includes it, checks the
// type against SDL's declaration.
struct SDL_SysWMinfo;
using SdlGetWindowWMInfo = SDL_bool(SDLCALL*)(SDL_Window*, SDL_SysWMinfo*);

class SdlLibrary {
  public:
    // The library as the window uses it: loaded the first time it is asked
    // for, and kept to the end of the program (SDL's threads and exit handlers
    // run from it). nullptr when it or one of its functions is missing; why is
    // then in loadFailure().
    static const SdlLibrary* get();
    static const std::string& loadFailure();

    // Loads the library of the given file. nullptr when it cannot be loaded or
    // lacks a function the window calls, with why (the loader's own words,
    // naming the file or the function) in failure.
    static std::unique_ptr<SdlLibrary> load(const char* file, std::string& failure);

    // A symbol of the library or of a library it links (libX11, which SDL
    // drives the display through); nullptr when there is none.
    void* symbol(const char* name) const;

#define GARVOLK_SDL_POINTER(name) decltype(&::name) name = nullptr;
    GARVOLK_SDL_FUNCTIONS(GARVOLK_SDL_POINTER)
#undef GARVOLK_SDL_POINTER
    SdlGetWindowWMInfo SDL_GetWindowWMInfo = nullptr;

  private:
    SdlLibrary() = default;

    void* handle_ = nullptr;
};

// The file the game loads SDL from: the library's run-time name (its soname),
// which the Debian package depends on.
inline constexpr const char* sdlLibraryFile = "libSDL2-2.0.so.0";

#endif
