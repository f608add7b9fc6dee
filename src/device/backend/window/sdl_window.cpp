#include "device/backend/window_port.h"

#if GARVOLK_HAVE_SDL

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "device/backend/window/lost_display.h"
#include "device/cp437.h"
#include "device/devices.h"
#include "device/keys.h"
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

// A key the PC keyboard has no code for, still delivered as an extended key.
constexpr int scanOther = 0xFF;

std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

// SDL's offscreen and dummy drivers start when there is no display at all; they
// count as a display only when asked for by name.
bool namedByUser(const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (!wanted) return false;
    std::string list = wanted;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool realDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool headless =
        SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    return !headless || namedByUser(driver);
}

// The window's renderer: SDL's software renderer, writing straight into the
// window's own framebuffer. One 640x480 picture scaled by whole multiples is
// light work for the game's thread, and an OpenGL context would start a pool of
// threads and, where OpenGL is itself done in software (llvmpipe or softpipe,
// as under Xvfb or in a plain virtual machine), compile its shaders at the
// first picture, which costs seconds on a busy machine.
SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The code page 437 byte of a typed character, or -1 when it has none.
int cp437Byte(char32_t c) {
    if (c >= 32 && c < 127) return int(c);
    for (int code = 128; code < 256; ++code)
        if (cp437ToUnicode(std::uint8_t(code)) == c) return code;
    return -1;
}

// The code points of a UTF-8 string; a broken sequence is skipped.
std::u32string decodeUtf8(const char* text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int extra = *p < 0x80             ? 0
                    : (*p & 0xE0) == 0xC0 ? 1
                    : (*p & 0xF0) == 0xE0 ? 2
                    : (*p & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        char32_t c = extra == 0 ? *p : char32_t(*p & (0x3F >> extra));
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = c << 6 | char32_t(*p & 0x3F);
        }
        if (ok) out += c;
    }
    return out;
}

// The keypad without Num Lock: the moving keys printed on it.
int keypadScan(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8:
            return scanUp;
        case SDLK_KP_2:
            return scanDown;
        case SDLK_KP_4:
            return scanLeft;
        case SDLK_KP_6:
            return scanRight;
        case SDLK_KP_7:
            return scanHome;
        case SDLK_KP_1:
            return scanEnd;
        case SDLK_KP_9:
            return scanPageUp;
        case SDLK_KP_3:
            return scanPageDown;
        case SDLK_KP_0:
            return scanInsert;
        case SDLK_KP_PERIOD:
            return scanDelete;
        case SDLK_KP_5:
            return 76;
        default:
            return 0;
    }
}

// A key that makes no character: its keyboard code, or "" when it gives none
// (shifts, locks) or its character arrives as text.
std::string keyCode(const SDL_Keysym& k) {
    switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return std::string(1, char(keyEnter));
        case SDLK_ESCAPE:
            return std::string(1, char(keyEscape));
        case SDLK_BACKSPACE:
            return std::string(1, char(keyBackspace));
        case SDLK_TAB:
            return k.mod & KMOD_SHIFT ? extended(15) : std::string(1, char(keyTab));
        case SDLK_UP:
            return extended(scanUp);
        case SDLK_DOWN:
            return extended(scanDown);
        case SDLK_LEFT:
            return extended(scanLeft);
        case SDLK_RIGHT:
            return extended(scanRight);
        case SDLK_HOME:
            return extended(scanHome);
        case SDLK_END:
            return extended(scanEnd);
        case SDLK_PAGEUP:
            return extended(scanPageUp);
        case SDLK_PAGEDOWN:
            return extended(scanPageDown);
        case SDLK_INSERT:
            return extended(scanInsert);
        case SDLK_DELETE:
            return extended(scanDelete);
        case SDLK_F11:
            return extended(133);
        case SDLK_F12:
            return extended(134);
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return "";
        default:
            break;
    }
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return extended(scanF1 + int(k.sym - SDLK_F1));
    if (int scan = keypadScan(k.sym)) return k.mod & KMOD_NUM ? "" : extended(scan);
    // Control and a letter is its control code, as on a PC.
    if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && k.sym >= SDLK_a && k.sym <= SDLK_z)
        return std::string(1, char(k.sym - SDLK_a + 1));
    // Printable keys and the keypad's characters arrive as text.
    if (k.sym >= SDLK_SPACE && k.sym < SDLK_DELETE) return "";
    if (k.sym >= SDLK_KP_DIVIDE && k.sym <= SDLK_KP_PERIOD) return "";
    return extended(scanOther);
}

class SdlWindow : public WindowPort {
  public:
    ~SdlWindow() override { destroy(); }

    bool open() override {
        if (window_) {
            SDL_ShowWindow(window_);
            return true;
        }
        if (failed_) return false;
        failed_ = !create();
        if (failed_) destroy();
        return !failed_;
    }

    bool isOpen() const override { return window_ != nullptr; }

    void present(const Devices& devices) override {
        if (!window_) return;
        Uint32 now = SDL_GetTicks();
        bool blinkOn = now / blinkMs % 2 == 0;
        bool cursorOn = now / cursorBlinkMs % 2 == 0;
        const TextScreen& text = devices.graphics ? devices.grid : devices.text;
        Shown shown{devices.graphics,
                    devices.graphics ? devices.planar.version() : devices.text.version(),
                    devices.caret.visible && cursorOn,
                    devices.caret.row,
                    devices.caret.col,
                    !devices.graphics && blinkOn && hasBlink(text)};
        if (!exposed_ && shown == shown_) return;
        if (now - lastPresent_ < refreshMs_ && !exposed_) return;
        shown_ = shown;
        exposed_ = false;
        lastPresent_ = now;
        draw(devices, blinkOn, shown.cursor);
    }

    void pump(int ms, std::deque<std::string>& keys) override {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, ms)) return;
        do handle(e, keys);
        while (SDL_PollEvent(&e));
    }

    bool closeRequested() const override { return closeRequested_; }

  private:
    // What the window shows, so an unchanged picture is not drawn again.
    struct Shown {
        bool graphics = false;
        std::uint64_t version = ~std::uint64_t(0);
        bool cursor = false;
        int row = 0, col = 0;
        bool blinkOn = false;
        bool operator==(const Shown&) const = default;
    };

    void destroy() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        videoStarted_ = false;
    }

    bool create() {
        // The class a desktop entry matches the window by, whatever the
        // program file is called.
        setenv("SDL_VIDEO_X11_WMCLASS", "garvolk", 1);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", "garvolk", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted_ = true;
        if (!realDisplay()) return false;
        endWhenDisplayLost();
        int scale = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w / screenWidth, usable.h / screenHeight));
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
            refreshMs_ = Uint32(1000 / mode.refresh_rate);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        window_ = SDL_CreateWindow("GARVOLK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return false;
        SDL_SetWindowMinimumSize(window_, screenWidth / 2, screenHeight / 2);
        renderer_ = createRenderer(window_);
        if (!renderer_) return false;
        SDL_RenderSetLogicalSize(renderer_, screenWidth, screenHeight);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
        if (!texture_) return false;
        SDL_StartTextInput();
        exposed_ = true;
        return true;
    }

    static bool hasBlink(const TextScreen& text) {
        for (int row = 1; row <= text.rows(); ++row)
            for (int col = 1; col <= TextScreen::columns; ++col)
                if (text.cell(row, col).blink) return true;
        return false;
    }

    void draw(const Devices& devices, bool blinkOn, bool cursorOn) {
        const TextScreen& text = devices.graphics ? devices.grid : devices.text;
        Picture picture =
            devices.graphics ? planarPicture(devices.planar) : textPicture(text, blinkOn);
        int top = devices.graphics ? 0 : textTop;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < screenHeight; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < screenWidth; ++x) {
                int py = y - top;
                int colour = py >= 0 && py < picture.height ? picture.at(x, py) : 0;
                const Rgb& c = palette[std::size_t(colour)];
                row[x] = 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
            }
        }
        // The line editor's cursor: an underline in the colour of its cell.
        const auto& caret = devices.caret;
        if (cursorOn && caret.row >= 1 && caret.row <= text.rows() && caret.col >= 1 &&
            caret.col <= TextScreen::columns) {
            const Rgb& c = palette[text.cell(caret.row, caret.col).fg];
            for (int line = 14; line < 16; ++line) {
                int y = top + (caret.row - 1) * 16 + line;
                auto* row =
                    reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
                for (int x = (caret.col - 1) * 8; x < caret.col * 8; ++x)
                    row[x] = 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
            }
        }
        SDL_UnlockTexture(texture_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_RenderSetIntegerScale(renderer_,
                                  w >= screenWidth && h >= screenHeight ? SDL_TRUE : SDL_FALSE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void handle(const SDL_Event& e, std::deque<std::string>& keys) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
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
                std::string code = keyCode(k);
                if (!code.empty()) keys.push_back(code);
                break;
            }
            case SDL_TEXTINPUT:
                for (char32_t c : decodeUtf8(e.text.text))
                    if (int byte = cp437Byte(c); byte >= 0) keys.emplace_back(1, char(byte));
                break;
            default:
                break;
        }
    }

    void toggleFullscreen() {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        exposed_ = true;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool videoStarted_ = false;
    bool failed_ = false;
    bool closeRequested_ = false;
    bool exposed_ = false;
    Uint32 refreshMs_ = 16;
    Uint32 lastPresent_ = 0;
    Shown shown_;
};

}  // namespace

std::unique_ptr<WindowPort> makeWindow() {
    return std::make_unique<SdlWindow>();
}

#else

// Built without SDL: there is no window, so no graphics display.
std::unique_ptr<WindowPort> makeWindow() {
    return nullptr;
}

#endif
