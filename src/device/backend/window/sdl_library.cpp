// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window/sdl_library.h"

#if GARVOLK_HAVE_SDL

#include <dlfcn.h>

#include <type_traits>

namespace {

// Why get() found no library.
std::string whyNotLoaded;

// dlerror() holds the loader's last words until read, and reading clears them.
std::string loaderSays(const char* otherwise) {
    const char* said = dlerror();
    return said != nullptr ? said : otherwise;
}

}  // namespace

const SdlLibrary* SdlLibrary::get() {
    // Tried once: a library missing at the first window is missing at the next.
    static const std::unique_ptr<SdlLibrary> library = load(sdlLibraryFile, whyNotLoaded);
    return library.get();
}

const std::string& SdlLibrary::loadFailure() {
    return whyNotLoaded;
}

std::unique_ptr<SdlLibrary> SdlLibrary::load(const char* file, std::string& failure) {
    // A library that loads is never closed: SDL's threads and exit handlers
    // live in it.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        failure = loaderSays(file);
        return nullptr;
    }
    std::unique_ptr<SdlLibrary> library(new SdlLibrary);
    library->handle_ = handle;
    // A function pointer is not an object pointer in C++; POSIX guarantees the
    // round trip through dlsym's void*.
    auto find = [&](const char* name, auto& pointer) {
        void* found = dlsym(handle, name);
        if (found == nullptr) {
            failure = loaderSays(name);
            dlclose(handle);
            return false;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(found);
        return true;
    };
#define GARVOLK_SDL_FIND(name) \
    if (!find(#name, library->name)) return nullptr;
    GARVOLK_SDL_FUNCTIONS(GARVOLK_SDL_FIND)
#undef GARVOLK_SDL_FIND
    if (!find("SDL_GetWindowWMInfo", library->SDL_GetWindowWMInfo)) return nullptr;
    failure.clear();
    return library;
}

void* SdlLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

#endif
