// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window_port.h"

#if GARVOLK_HAVE_SDL

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "device/backend/window/lost_display.h"
#include "device/backend/window/sdl_keys.h"
#include "device/backend/window/sdl_library.h"
#include "device/backend/window/window_icon.h"
#include "device/backend/window/x11_connection.h"
#include "device/palette.h"
#include "device/picture.h"

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
// The 80x25 text display is 640x400 in the font, shown centred on the 4:3
// screen as a monitor would show it.
constexpr int textTop = (screenHeight - 25 * 16) / 2;

// Blinking cells change every 0.47 s, the cursor twice as often, as on a PC.
constexpr Uint32 blinkMs = 470;
constexpr Uint32 cursorBlinkMs = 235;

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

// Milliseconds from now to the next change of a blink of the given period.
int msToNextPhase(Uint32 now, Uint32 period) {
    return int(period - now % period);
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

    void present(const PlanarScreen& screen, const Caret& caret, int caretColour) override {
        if (!window_) return;
        Uint32 now = sdl_->SDL_GetTicks();
        caretShown_ = caret.visible;
        blinkShown_ = false;
        bool cursorOn = caret.visible && now / cursorBlinkMs % 2 == 0;
        Shown shown{true, screen.version(), cursorOn, caret.row, caret.col, caretColour, false};
        if (!due(shown, now)) return;
        draw([&screen] { return planarPicture(screen); }, 0, shown, whole_);
    }

    void present(const TextScreen& text, const Caret& caret) override {
        if (!window_) return;
        Uint32 now = sdl_->SDL_GetTicks();
        caretShown_ = caret.visible;
        blinkShown_ = hasBlink(text);
        bool blinkOn = now / blinkMs % 2 == 0;
        bool cursorOn = caret.visible && now / cursorBlinkMs % 2 == 0;
        bool onScreen = caret.row >= 1 && caret.row <= text.rows() && caret.col >= 1 &&
                        caret.col <= TextScreen::columns;
        int caretColour = onScreen ? text.cell(caret.row, caret.col).fg : 0;
        Shown shown{false,       text.version(),        cursorOn, caret.row, caret.col,
                    caretColour, blinkShown_ && blinkOn};
        if (!due(shown, now)) return;
        draw([&text, blinkOn] { return textPicture(text, blinkOn); }, textTop, shown, whole_);
    }

    int msToNextChange() const override {
        if (!window_) return -1;
        Uint32 now = sdl_->SDL_GetTicks();
        int ms = -1;
        auto sooner = [&ms](int candidate) { ms = ms < 0 ? candidate : std::min(ms, candidate); };
        if (heldBack_) sooner(int(std::max<Sint64>(0, Sint64(lastPresent_ + refreshMs_) - now)));
        if (caretShown_) sooner(msToNextPhase(now, cursorBlinkMs));
        if (blinkShown_) sooner(msToNextPhase(now, blinkMs));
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

  private:
    // What the window shows, so an unchanged picture is not drawn again.
    struct Shown {
        bool graphics = false;
        std::uint64_t version = ~std::uint64_t(0);
        bool cursor = false;
        int row = 0, col = 0;
        int cursorColour = 0;
        bool blinkOn = false;
        bool operator==(const Shown&) const = default;
    };

    // A changed picture is drawn at most once per display refresh; one the
    // window lost (uncovered, resized) at once.
    bool due(const Shown& shown, Uint32 now) {
        heldBack_ = false;
        if (!exposed_ && shown == shown_) return false;
        if (now - lastPresent_ < refreshMs_ && !exposed_) {
            heldBack_ = true;
            return false;
        }
        shown_ = shown;
        whole_ = exposed_;
        exposed_ = false;
        lastPresent_ = now;
        return true;
    }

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
            sdl_->SDL_CreateWindow("GARVOLK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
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
        // Only a window that opens holds pictures: a game in the terminal
        // never needs them.
        for (auto* picture : {&base_, &frame_, &next_})
            picture->assign(std::size_t(screenWidth * screenHeight), 0);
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

    // Whether any cell blinks; looked for again only when the text changed.
    bool hasBlink(const TextScreen& text) {
        if (text.version() == blinkVersion_ && &text == blinkText_) return blinkFound_;
        blinkText_ = &text;
        blinkVersion_ = text.version();
        blinkFound_ = false;
        for (int row = 1; row <= text.rows() && !blinkFound_; ++row)
            for (int col = 1; col <= TextScreen::columns; ++col)
                if (text.cell(row, col).blink) blinkFound_ = true;
        return blinkFound_;
    }

    // The picture, top rows down, and the line editor's cursor over it. Only
    // the rectangle that changed is scaled onto the window where the window
    // keeps what was drawn on it (scaling by whole multiples); otherwise the
    // whole picture is.
    void draw(const std::function<Picture()>& picture, int top, const Shown& shown, bool whole) {
        // A blink of the caret alone leaves the picture beneath as it was.
        Shown beneath = shown;
        beneath.cursor = false;
        if (whole || !(beneath == beneathShown_)) {
            Picture p = picture();
            for (int y = 0; y < screenHeight; ++y) {
                Uint32* row = &base_[std::size_t(y * screenWidth)];
                int py = y - top;
                for (int x = 0; x < screenWidth; ++x)
                    row[x] = argb(py >= 0 && py < p.height ? p.at(x, py) : 0);
            }
            beneathShown_ = beneath;
            textRows_ = p.height / 16;
        }
        std::copy(base_.begin(), base_.end(), next_.begin());
        // The line editor's cursor: an underline in the colour of its cell.
        if (shown.cursor && shown.row >= 1 && shown.row <= textRows_ && shown.col >= 1 &&
            shown.col <= TextScreen::columns) {
            for (int line = 14; line < 16; ++line) {
                Uint32* row =
                    &next_[std::size_t((top + (shown.row - 1) * 16 + line) * screenWidth)];
                for (int x = (shown.col - 1) * 8; x < shown.col * 8; ++x)
                    row[x] = argb(shown.cursorColour);
            }
        }
        int w = 0, h = 0;
        sdl_->SDL_GetRendererOutputSize(renderer_, &w, &h);
        bool wholeMultiples = w >= screenWidth && h >= screenHeight;
        bool partial = wholeMultiples && !whole;
        SDL_Rect changed = partial ? changedRect() : SDL_Rect{0, 0, screenWidth, screenHeight};
        frame_.swap(next_);
        if (changed.w == 0) return;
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

    // The smallest rectangle holding every pixel of the new picture that
    // differs from the one shown; empty when none does.
    SDL_Rect changedRect() const {
        int left = screenWidth, right = -1, topRow = -1, bottomRow = -1;
        for (int y = 0; y < screenHeight; ++y) {
            const Uint32* now = &next_[std::size_t(y * screenWidth)];
            const Uint32* was = &frame_[std::size_t(y * screenWidth)];
            if (std::equal(now, now + screenWidth, was)) continue;
            if (topRow < 0) topRow = y;
            bottomRow = y;
            int x = 0;
            while (now[x] == was[x]) ++x;
            left = std::min(left, x);
            x = screenWidth - 1;
            while (now[x] == was[x]) --x;
            right = std::max(right, x);
        }
        if (topRow < 0) return SDL_Rect{0, 0, 0, 0};
        return SDL_Rect{left, topRow, right - left + 1, bottomRow - topRow + 1};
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
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int xFd_ = -1;
    bool videoStarted_ = false;
    bool failed_ = false;
    bool exposed_ = false;
    bool heldBack_ = false;
    bool whole_ = true;
    // The picture without the caret, what the window shows, and the picture
    // about to replace it.
    Shown beneathShown_;
    int textRows_ = 0;
    std::vector<Uint32> base_;
    std::vector<Uint32> frame_;
    std::vector<Uint32> next_;
    bool caretShown_ = false;
    bool blinkShown_ = false;
    const TextScreen* blinkText_ = nullptr;
    std::uint64_t blinkVersion_ = 0;
    bool blinkFound_ = false;
    Uint32 refreshMs_ = 16;
    Uint32 lastPresent_ = 0;
    Shown shown_;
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
