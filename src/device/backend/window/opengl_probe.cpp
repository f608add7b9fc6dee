#include "device/backend/window/opengl_probe.h"

#if GARVOLK_HAVE_SDL

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// How long the child may take to open the display and an OpenGL context.
constexpr int answerMs = 3000;

enum Answer : char { software = 's', hardware = 'h' };

// In the child: a hidden window with an OpenGL context, and its renderer's name.
[[noreturn]] void answer(int out) {
    char reply = hardware;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window =
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned glRenderer = 0x1F01;
        auto getString =
            context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        const auto* name =
            getString ? reinterpret_cast<const char*>(getString(glRenderer)) : nullptr;
        if (name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe")))
            reply = software;
    }
    ssize_t written = write(out, &reply, 1);
    // Nothing of the game's runs here: no handlers, no buffers, no terminal.
    _exit(written == 1 ? 0 : 1);
}

}  // namespace

bool onlySoftwareOpenGl() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        answer(pipeFds[1]);
    }
    close(pipeFds[1]);
    char reply = hardware;
    if (child > 0) {
        pollfd in = {pipeFds[0], POLLIN, 0};
        int ready = 0;
        do ready = poll(&in, 1, answerMs);
        while (ready < 0 && errno == EINTR);
        if (ready > 0 && read(pipeFds[0], &reply, 1) != 1) reply = hardware;
        // A child that hangs on the display is not waited for forever.
        if (ready <= 0) kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipeFds[0]);
    return reply == software;
}

#else

bool onlySoftwareOpenGl() {
    return false;
}

#endif
