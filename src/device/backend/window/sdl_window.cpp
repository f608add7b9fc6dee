// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window_port.h"

#if GARVOLK_HAVE_SDL

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/backend/window/lost_display.h"
#include "device/backend/window/sdl_keys.h"
#include "device/backend/window/sdl_library.h"
#include "device/backend/window/window_icon.h"
#include "device/backend/window/x11_connection.h"
#include "device/palette.h"
#include "device/screen_picture.h"

namespace {

constexpr int screenWidth = ScreenPicture::width;
constexpr int screenHeight = ScreenPicture::height;

// Where the window cannot hand its events to the game's own wait (not on X),
// SDL waits for them, and looks at the terminal between waits this far apart.
constexpr int terminalLookMs = 50;

// SDL's offscreen and dummy drivers start when there is no display at all; they
// count as a display only when asked for by name.
bool namedByUser(const SdlLibrary& sdl, const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (!wanted) return false;
    std::string list = wanted;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (sdl.SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool realDisplay(const SdlLibrary& sdl) {
    const char* driver = sdl.SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool headless =
        sdl.SDL_strcasecmp(driver, "offscreen") == 0 || sdl.SDL_strcasecmp(driver, "dummy") == 0;
    return !headless || namedByUser(sdl, driver);
}

extern "C" void unheardWaylandLine(const char*, va_list) {}

// The Wayland library SDL uses writes its own complaints on standard error
// when SDL looks for a Wayland display ("error: XDG_RUNTIME_DIR is invalid or
// not set in the environment." on a machine with no display at all); the game
// says itself what matters, so those lines are never written. The library
// found by its name is the one SDL linked, or the one it will load by that
// name.
void quietWayland() {
    void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (wayland == nullptr) return;
    using Handler = void (*)(const char*, va_list);
    if (void* set = dlsym(wayland, "wl_log_set_handler_client"))
        reinterpret_cast<void (*)(Handler)>(set)(unheardWaylandLine);
    // The handle stays open, and the library with it, handler set.
}

class SdlWindow : public WindowPort {
  public:
    SdlWindow() = default;
    // The window owns its SDL handles: one of them, never two.
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow() override { destroy(); }

    bool open() override {
        if (window_) {
            sdl_->SDL_ShowWindow(window_);
            return true;
        }
        if (failed_) return false;
        failed_ = !create();
        if (failed_) destroy();
        return !failed_;
    }

    bool isOpen() const override { return window_ != nullptr; }

    // A changed picture is drawn at most once per display refresh, what
    // changed meanwhile gathered; one the window lost (uncovered, resized) at
    // once.
    void present(const Displays& displays) override {
        if (!window_) return;
        const Uint32 now = sdl_->SDL_GetTicks();
        pending_ = united(pending_, picture_.compose(displays, now));
        heldBack_ = false;
        if (pending_.empty() && !exposed_) return;
        if (now - lastPresent_ < refreshMs_ && !exposed_) {
            heldBack_ = true;
            return;
        }
        draw(exposed_);
        pending_ = {};
        exposed_ = false;
        lastPresent_ = now;
    }

    int msToNextChange() const override {
        if (!window_) return -1;
        Uint32 now = sdl_->SDL_GetTicks();
        int ms = picture_.msToNextChange(now);
        if (heldBack_) {
            int due = int(std::max<Sint64>(0, Sint64(lastPresent_ + refreshMs_) - now));
            ms = ms < 0 ? due : std::min(ms, due);
        }
        return ms;
    }

    WindowEvent pump(int ms, int alsoFd, KeyBuffer& keys) override {
        SDL_Event e;
        if (!sdl_->SDL_PollEvent(&e)) {
            if (ms <= 0 || !waitForEvent(ms, alsoFd) || !sdl_->SDL_PollEvent(&e))
                return WindowEvent::none;
        }
        WindowEvent found = WindowEvent::none;
        do
            if (handle(e, keys) == WindowEvent::closed) found = WindowEvent::closed;
        while (sdl_->SDL_PollEvent(&e));
        return found;
    }

    void setTitle(const std::string& title) override {
        title_ = title;
        if (window_) sdl_->SDL_SetWindowTitle(window_, title_.c_str());
    }

  private:
    // Sleeps until the window has an event, alsoFd has input, or ms pass;
    // false when nothing came. SDL has already taken in what the X server sent
    // (a poll for events that found none does), so the connection is quiet.
    bool waitForEvent(int ms, int alsoFd) {
        if (xFd_ >= 0) {
            pollfd fds[2] = {{xFd_, POLLIN, 0}, {alsoFd, POLLIN, 0}};
            return poll(fds, alsoFd >= 0 ? 2 : 1, ms) > 0;
        }
        if (alsoFd < 0) return sdl_->SDL_WaitEventTimeout(nullptr, ms) == 1;
        for (int left = ms; left > 0; left -= terminalLookMs) {
            if (sdl_->SDL_WaitEventTimeout(nullptr, std::min(left, terminalLookMs)) == 1)
                return true;
            pollfd input = {alsoFd, POLLIN, 0};
            if (poll(&input, 1, 0) > 0) return true;
        }
        return false;
    }

    void destroy() {
        if (texture_) sdl_->SDL_DestroyTexture(texture_);
        if (renderer_) sdl_->SDL_DestroyRenderer(renderer_);
        if (window_) sdl_->SDL_DestroyWindow(window_);
        if (videoStarted_) sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        videoStarted_ = false;
        xFd_ = -1;
    }

    bool create() {
        // The class a desktop entry matches the window by, whatever the
        // program file is called.
        setenv("SDL_VIDEO_X11_WMCLASS", "garvolk", 1);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", "garvolk", 1);
        sdl_ = SdlLibrary::get();
        if (!sdl_) return false;
        quietWayland();
        endWhenWindowRefused(*sdl_);
        if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted_ = true;
        if (!realDisplay(*sdl_)) return false;
        endWhenDisplayLost(*sdl_);
        int scale = 1;
        SDL_Rect usable;
        if (sdl_->SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w / screenWidth, usable.h / screenHeight));
        SDL_DisplayMode mode;
        if (sdl_->SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            refreshMs_ = Uint32(1000 / mode.refresh_rate);
        sdl_->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        window_ =
            sdl_->SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return false;
        showIcon();
        sdl_->SDL_SetWindowMinimumSize(window_, screenWidth / 2, screenHeight / 2);
        // SDL's software renderer, drawing straight into the window's own
        // framebuffer (without the hint SDL would load OpenGL to make it). One
        // 640x480 picture scaled by whole multiples, redrawn only where it
        // changed, is light work for the game's thread; OpenGL would start a
        // pool of threads and, where it is itself done in software (llvmpipe
        // or softpipe, as under Xvfb or in a plain virtual machine), compile
        // shaders at the first picture, seconds on a busy machine.
        sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = sdl_->SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        sdl_->SDL_RenderSetLogicalSize(renderer_, screenWidth, screenHeight);
        texture_ = sdl_->SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
        if (!texture_) return false;
        sdl_->SDL_StartTextInput();
        xFd_ = x11ConnectionFd(*sdl_, window_);
        // Only a window that opens holds a picture: a game in the terminal
        // never needs one.
        frame_.assign(std::size_t(screenWidth * screenHeight), argb(0));
        exposed_ = true;
        return true;
    }

    // The desktop entry's icon, built into the game, on the window: SDL
    // copies it, so the pixels need not outlive the call.
    void showIcon() {
        std::vector<Uint32> pixels(std::size(windowIcon));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = argb(windowIcon[i]);
        SDL_Surface* icon = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), windowIconSize, windowIconSize, 32, windowIconSize * 4,
            SDL_PIXELFORMAT_ARGB8888);
        // A window without its icon is still the game's window.
        if (!icon) return;
        sdl_->SDL_SetWindowIcon(window_, icon);
        sdl_->SDL_FreeSurface(icon);
    }

    // The screen's picture handed to the window: only the rectangle that
    // changed is scaled onto the window where the window keeps what was drawn
    // on it (scaling by whole multiples); otherwise the whole picture is.
    void draw(bool whole) {
        int w = 0, h = 0;
        sdl_->SDL_GetRendererOutputSize(renderer_, &w, &h);
        bool wholeMultiples = w >= screenWidth && h >= screenHeight;
        bool partial = wholeMultiples && !whole;
        SDL_Rect changed = partial ? SDL_Rect{pending_.x, pending_.y, pending_.w, pending_.h}
                                   : SDL_Rect{0, 0, screenWidth, screenHeight};
        if (changed.w == 0) return;
        for (int y = changed.y; y < changed.y + changed.h; ++y)
            for (int x = changed.x; x < changed.x + changed.w; ++x)
                frame_[std::size_t(y * screenWidth + x)] = argb(picture_.at(x, y));
        const Uint32* from = &frame_[std::size_t(changed.y * screenWidth + changed.x)];
        sdl_->SDL_UpdateTexture(texture_, &changed, from, screenWidth * int(sizeof(Uint32)));
        sdl_->SDL_RenderSetIntegerScale(renderer_, wholeMultiples ? SDL_TRUE : SDL_FALSE);
        if (partial) {
            sdl_->SDL_RenderCopy(renderer_, texture_, &changed, &changed);
        } else {
            sdl_->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            sdl_->SDL_RenderClear(renderer_);
            sdl_->SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        }
        sdl_->SDL_RenderPresent(renderer_);
    }

    static Uint32 argb(int colour) {
        const Rgb& c = palette[std::size_t(colour)];
        return 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
    }

    // The smallest rectangle holding both.
    static ScreenPicture::Rect united(const ScreenPicture::Rect& a, const ScreenPicture::Rect& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
        return {left, top, right - left, bottom - top};
    }

    WindowEvent handle(const SDL_Event& e, KeyBuffer& keys) {
        switch (e.type) {
            case SDL_QUIT:
                return WindowEvent::closed;
            case SDL_WINDOWEVENT:
                exposed_ = true;
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& k = e.key.keysym;
                bool enter = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER;
                if (enter && (k.mod & KMOD_ALT)) {
                    if (!e.key.repeat) toggleFullscreen();
                    break;
                }
                std::string code = keyFromKeysym(k);
                if (!code.empty()) keys.push(code);
                break;
            }
            case SDL_TEXTINPUT:
                for (std::string& key : keysFromText(e.text.text)) keys.push(std::move(key));
                break;
            default:
                break;
        }
        return WindowEvent::none;
    }

    void toggleFullscreen() {
        bool full = sdl_->SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        sdl_->SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        exposed_ = true;
    }

    // Set once the window is first made, and kept: SDL stays loaded.
    const SdlLibrary* sdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::string title_ = "GARVOLK";
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int xFd_ = -1;
    bool videoStarted_ = false;
    bool failed_ = false;
    bool exposed_ = false;
    bool heldBack_ = false;
    // The screen's picture, what the window shows of it, and the rectangle
    // changed since it was last shown.
    ScreenPicture picture_;
    std::vector<Uint32> frame_;
    ScreenPicture::Rect pending_;
    Uint32 refreshMs_ = 16;
    Uint32 lastPresent_ = 0;
};

}  // namespace

std::unique_ptr<WindowPort> makeWindow() {
    return std::make_unique<SdlWindow>();
}

std::string windowLibraryFailure() {
    return SdlLibrary::loadFailure();
}

#else

// Built without SDL: there is no window, so no graphics display.
std::unique_ptr<WindowPort> makeWindow() {
    return nullptr;
}

std::string windowLibraryFailure() {
    return "";
}

#endif
