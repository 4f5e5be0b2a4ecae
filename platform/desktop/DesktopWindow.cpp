#include "platform/desktop/DesktopWindow.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/desktop/DesktopLinks.hpp"
#include "platform/dispatch/DisplayLink.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/CameraPreviewView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TextCaret.hpp"
#include "platform/ui/Touch.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

/// Points of content one notch of a mouse wheel scrolls.
constexpr double kWheelStep = 40;

/// The display's usable area; none when the desktop does not tell.
std::optional<PixelRect> usableArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
    return PixelRect{usable.x, usable.y, usable.w, usable.h};
}

/// The whole pixels a length of points covers at `scale`: at a scale such as 1.25 a last, partly
/// covered column would show the dark behind the screen as a line.
int wholePixels(double points, double scale) {
    return static_cast<int>(std::floor(points * scale + 1e-9));
}

/// Whether a camera preview that the renderer draws (not hidden, not transparent) has a newer
/// picture than it drew.
bool previewHasNewPicture(const View& view) {
    if (view.isHidden() || view.alpha() <= 0) return false;
    if (auto* preview = dynamic_cast<const CameraPreviewView*>(&view); preview && preview->hasNewPicture()) return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [](const auto& sub) { return previewHasNewPicture(*sub); });
}

/// The clipboard's text into the focused text input as one paste; false when there is no text to
/// paste or no text input has the focus.
bool pasteClipboard(Window& window) {
    char* text = SDL_GetClipboardText();  // "" when there is none
    const std::string pasted = text ? text : "";
    SDL_free(text);
    return !pasted.empty() && UiTestDriver::paste(window, pasted);
}

/// A key that edits or moves in the window's focused text input (what it types comes as text
/// input instead, and a key held with Control types nothing); whether a text input took it.
bool pressKey(Window& window, const SDL_Keysym& keysym) {
    switch (keysym.sym) {
        case SDLK_BACKSPACE: return UiTestDriver::deleteBackward(window);
        case SDLK_DELETE: return UiTestDriver::deleteForward(window);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return UiTestDriver::pressReturn(window);
        // Tab is no text (SDL sends none for it): it moves between the fields.
        case SDLK_TAB: return UiTestDriver::pressTab(window, (keysym.mod & KMOD_SHIFT) != 0);
        case SDLK_LEFT: return UiTestDriver::moveCaret(window, CaretMovement::left);
        case SDLK_RIGHT: return UiTestDriver::moveCaret(window, CaretMovement::right);
        case SDLK_HOME: return UiTestDriver::moveCaret(window, CaretMovement::lineStart);
        case SDLK_END: return UiTestDriver::moveCaret(window, CaretMovement::lineEnd);
        case SDLK_v: return (keysym.mod & KMOD_CTRL) != 0 && pasteClipboard(window);
        default: return false;
    }
}

/// A view that shows: not hidden, not transparent, not on its way off the screen.
bool shows(const View& view) {
    return !view.isHidden() && view.alpha() > 0 && !view.isLeavingScreen();
}

/// Whether `view` covers the whole of `layer`, as a screen, a page or an overlay covers what it
/// lies in (half a point of rounding allowed).
bool coversWhole(const View& view, const View& layer) {
    constexpr double kRounding = 0.5;
    const Rect frame = view.frame();
    const Rect inside = layer.bounds();
    return frame.minX() <= inside.minX() + kRounding && frame.minY() <= inside.minY() + kRounding &&
           frame.maxX() >= inside.maxX() - kRounding && frame.maxY() >= inside.maxY() - kRounding;
}

/// The layers of `layer` that show (the views covering it whole: screens, pages, overlays, down
/// to the screens' own layers) and what each holds directly, with whether it shows, appended to
/// `into`. A scroll view is looked at, not into: its rows and its scrolling are its content, not
/// the screen.
void collectScreen(const View& layer, std::vector<std::pair<std::weak_ptr<View>, bool>>& into) {
    for (const auto& sub : layer.subviews()) {
        const bool shown = shows(*sub);
        into.emplace_back(sub, shown);
        if (shown && !dynamic_cast<const ScrollView*>(sub.get()) && coversWhole(*sub, layer)) collectScreen(*sub, into);
    }
}

/// The screen in front on the key window: the window, its layers and what each holds directly.
std::vector<std::pair<std::weak_ptr<View>, bool>> screenOn(View& keyWindow) {
    std::vector<std::pair<std::weak_ptr<View>, bool>> screen{{keyWindow.weak_from_this(), true}};
    collectScreen(keyWindow, screen);
    return screen;
}

}  // namespace

WindowFit fitWindow(Size points, double profileScale, const PixelRect& usable, const WindowFrame& frame) {
    const int roomWidth = usable.width - frame.left - frame.right;
    const int roomHeight = usable.height - frame.top - frame.bottom;
    const auto fits = [&](double scale) {
        return wholePixels(points.width, scale) <= roomWidth && wholePixels(points.height, scale) <= roomHeight;
    };
    double scale = profileScale;
    if (!fits(scale)) {
        scale = std::floor(std::min(roomWidth / points.width, roomHeight / points.height) * 4) / 4;
        while (scale > 0.25 && !fits(scale)) scale -= 0.25;
        scale = std::max(0.25, std::min(scale, profileScale));
    }
    WindowFit fit{scale, {0, 0, wholePixels(points.width, scale), wholePixels(points.height, scale)}};
    fit.client.x = usable.x + frame.left + (roomWidth - fit.client.width) / 2;
    fit.client.y = usable.y + frame.top + (roomHeight - fit.client.height) / 2;
    return fit;
}

/// The SDL side: the video subsystem while the window lives, the window, and a Cairo surface
/// over the window surface's pixels.
struct DesktopWindow::Sdl {
    SDL_Window* window = nullptr;
    cairo_surface_t* target = nullptr;
    void* targetPixels = nullptr;

    ~Sdl() {
        if (target) cairo_surface_destroy(target);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<DesktopWindow> DesktopWindow::open(Settings settings, std::string& error) {
    KAVRI_ASSERT_MAIN_THREAD();
    // A desktop's window, never SDL's invisible or full-screen fallbacks (offscreen, console),
    // unless the environment names a driver itself. With an X display named and no Wayland one,
    // X11 alone: a Wayland attempt would look for a compositor and complain on the terminal (no
    // XDG_RUNTIME_DIR) whether or not the X display answers.
    const char* xDisplay = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const bool xOnly = xDisplay && *xDisplay && !(waylandDisplay && *waylandDisplay);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, xOnly ? "x11" : "x11,wayland");
    // The window surface's own pixels, never a GL texture behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Interrupting the process stays the host's business, and closing the window is a close
    // request, not the end of the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window stands in for a touch screen, where every touch acts: a click that also brings
    // the window the focus is a tap too (SDL drops one that comes within moments of the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("no desktop display to open a window on (") +
                (display ? std::string("DISPLAY=") + display + " does not answer" : "DISPLAY is not set") +
                "; SDL: " + SDL_GetError() + ")";
        return nullptr;
    }
    auto sdl = std::make_unique<Sdl>();
    const Size points = Screen::main().bounds().size;
    // Fitted to the usable area with no frame yet: the window manager frames the window once it
    // is shown, and fitFramed() fits it again then.
    const auto usable = settings.scale ? std::nullopt : usableArea();
    const double asked = settings.scale.value_or(Screen::main().scale());
    const WindowFit fit = usable ? fitWindow(points, asked, *usable, {})
                                 : WindowFit{asked,
                                             {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              wholePixels(points.width, asked), wholePixels(points.height, asked)}};
    const double scale = fit.scale;
    const PixelRect& client = fit.client;
    sdl->window = SDL_CreateWindow(settings.title.c_str(), client.x, client.y, client.width, client.height, 0);
    if (!sdl->window) {
        error = std::string("the desktop refused the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    const SDL_Surface* surface = SDL_GetWindowSurface(sdl->window);
    if (!surface) {
        error = std::string("the window has no surface to draw in (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Cairo draws 32-bit words 0xAARRGGBB; the desktop's pixels must be the same words.
    if (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        error = std::string("the desktop's pixel format ") + SDL_GetPixelFormatName(surface->format->format) +
                " is not 32-bit RGB";
        return nullptr;
    }
    // The screen the framework lays itself out for is this window now: bitmaps made for the
    // screen (masks, pictures) take its pixel density and are drawn one to one, not resampled.
    auto profile = Screen::main().profile();
    profile.scale = scale;
    Screen::main().setProfile(std::move(profile));
    SDL_StartTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(settings), std::move(sdl), scale));
}

DesktopWindow::DesktopWindow(Settings settings, std::unique_ptr<Sdl> sdl, double scale)
    : settings_(std::move(settings)), sdl_(std::move(sdl)), scale_(scale) {
    SDL_GetWindowSize(sdl_->window, &pixelWidth_, &pixelHeight_);
    framed_ = settings_.scale.has_value() || !usableArea();
    // The window manager may have framed the window as it was shown.
    if (!framed_) framed_ = fitFramed();
    // The person types on the desktop's keyboard: nothing comes up on the screen to make room for.
    Application::shared().setOnScreenKeyboard(false);
    Browse browse = settings_.browse;
    if (!browse) {
        browse = [](const std::string& url) -> std::optional<std::string> {
            if (SDL_OpenURL(url.c_str()) == 0) return std::nullopt;
            return std::string("the desktop could not start a browser: ") + SDL_GetError();
        };
    }
    Application::shared().setUrlOpener(desktopLinkOpener(std::move(browse), settings_.onLinkLine));
    itemsAtLastFrame_ = MainRunLoop::shared().itemsStarted();
    displayLink_ = std::make_unique<DisplayLink>([this](double) { frame(); });
    displayLink_->start();
}

DesktopWindow::~DesktopWindow() {
    KAVRI_ASSERT_MAIN_THREAD();
    displayLink_->invalidate();
    Application::shared().setOnScreenKeyboard(true);
    Application::shared().setUrlOpener(nullptr);
}

unsigned long DesktopWindow::x11Window() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl_->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

void DesktopWindow::setTitle(const std::string& title) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (title == settings_.title) return;
    settings_.title = title;
    SDL_SetWindowTitle(sdl_->window, title.c_str());
}

bool DesktopWindow::fitFramed() {
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(sdl_->window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return false;
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return false;
    const auto usable = usableArea();
    if (!usable) return true;
    // Never above the profile's scale, never above the scale the window has: a window that fitted
    // without its frame only shrinks.
    const auto fit = fitWindow(Screen::main().bounds().size, scale_, *usable, frame);
    if (fit.scale != scale_) {
        scale_ = fit.scale;
        auto profile = Screen::main().profile();
        profile.scale = scale_;
        Screen::main().setProfile(std::move(profile));
        SDL_SetWindowSize(sdl_->window, fit.client.width, fit.client.height);
        pixelWidth_ = fit.client.width;
        pixelHeight_ = fit.client.height;
        // The surface is made again at the new size.
        if (sdl_->target) cairo_surface_destroy(sdl_->target);
        sdl_->target = nullptr;
        sdl_->targetPixels = nullptr;
        needsDraw_ = true;
    }
    SDL_SetWindowPosition(sdl_->window, fit.client.x, fit.client.y);
    return true;
}

void DesktopWindow::frame() {
    KAVRI_ASSERT_MAIN_THREAD();
    handleEvents();
    if (!framed_) framed_ = fitFramed();
    if (settings_.onFrame) settings_.onFrame(*this);
    auto keyWindow = Application::shared().keyWindow();
    if (!hidden_ && keyWindow && mayHaveChanged(*keyWindow)) draw(*keyWindow);
    // This frame is a main-queue item of its own: the next one counts from here.
    itemsAtLastFrame_ = MainRunLoop::shared().itemsStarted();
    eventHandled_ = false;
    if (needsPresent_ && !hidden_) present();
}

bool DesktopWindow::mayHaveChanged(View& keyWindow) {
    const bool otherWork = MainRunLoop::shared().itemsStarted() > itemsAtLastFrame_ + 1;
    return otherWork || eventHandled_ || needsDraw_ || drawnWindow_.lock().get() != &keyWindow ||
           previewHasNewPicture(keyWindow);
}

void DesktopWindow::handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                // A touch that SDL also reports as the mouse counts as the touch alone.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || touch_) break;
                finger_.reset();
                press(pointOf(event.button.x, event.button.y), event.button.clicks);
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
                moveTo(pointOf(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || finger_) break;
                releaseAt(pointOf(event.button.x, event.button.y));
                break;
            case SDL_FINGERDOWN:
                if (touch_) break;  // one finger at a time
                finger_ = event.tfinger.fingerId;
                press(pointOf(event.tfinger.x * pixelWidth_, event.tfinger.y * pixelHeight_), 1);
                break;
            case SDL_FINGERMOTION:
                if (finger_ != event.tfinger.fingerId) break;
                moveTo(pointOf(event.tfinger.x * pixelWidth_, event.tfinger.y * pixelHeight_));
                break;
            case SDL_FINGERUP:
                if (finger_ != event.tfinger.fingerId) break;
                releaseAt(pointOf(event.tfinger.x * pixelWidth_, event.tfinger.y * pixelHeight_));
                finger_.reset();
                break;
            case SDL_MOUSEWHEEL: {
                auto keyWindow = Application::shared().keyWindow();
                if (event.wheel.which == SDL_TOUCH_MOUSEID || !keyWindow) break;
                // Positive y turns the wheel away from the person: towards the start of the content.
                const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                Touch::scrollAt(*keyWindow, pointOf(event.wheel.mouseX, event.wheel.mouseY),
                                flip * event.wheel.preciseX * kWheelStep, -flip * event.wheel.preciseY * kWheelStep);
                eventHandled_ = true;
                break;
            }
            case SDL_TEXTINPUT: {
                auto keyWindow = Application::shared().keyWindow();
                if (keyWindow && UiTestDriver::typeIntoFirstResponder(*keyWindow, event.text.text)) {
                    eventHandled_ = true;
                } else if (settings_.onUnclaimedText) {
                    settings_.onUnclaimedText(event.text.text);
                    eventHandled_ = true;
                }
                break;
            }
            case SDL_KEYDOWN: {
                auto keyWindow = Application::shared().keyWindow();
                if (keyWindow && pressKey(*keyWindow, event.key.keysym)) eventHandled_ = true;
                break;
            }
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        if (settings_.onCloseRequest) {
                            settings_.onCloseRequest();
                        } else {
                            MainRunLoop::shared().stop();
                        }
                        eventHandled_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        hidden_ = true;
                        touch_.reset();
                        finger_.reset();
                        Application::shared().setApplicationState(ApplicationState::background);
                        eventHandled_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        hidden_ = false;
                        Application::shared().setApplicationState(ApplicationState::active);
                        eventHandled_ = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // The desktop lost the window's pixels: the drawing is still good.
                        needsPresent_ = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Fitted again once framed: the surface has the new size, and nothing on it.
                        needsDraw_ = true;
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

Point DesktopWindow::pointOf(double pixelX, double pixelY) const {
    return {pixelX / scale_, pixelY / scale_};
}

void DesktopWindow::press(Point point, int clicks) {
    auto keyWindow = Application::shared().keyWindow();
    if (!keyWindow) return;
    // Lays the window out first: the press and the screen are judged as shown.
    auto touch = std::make_unique<Touch>(*keyWindow, point);
    // A person who double-clicks means one click. The later presses of the run count as clicks
    // wherever they land (the neighbouring row, the button the first press just missed, a row the
    // first one reloaded), unless the screen in front has changed since the run's first press or
    // what lies under the pointer still moves: a screen that the first press brought in, what a
    // closing popup uncovered, a card or a page that came or went, was not aimed at.
    if (clicks <= 1) {
        screenAtRunStart_ = screenOn(*keyWindow);
    } else if (screenChangedSinceRunStarted(*keyWindow)) {
        return;
    } else if (auto under = keyWindow->hitTestAtRest(point); under && under->isInMotion()) {
        return;
    }
    touch_ = std::move(touch);
    eventHandled_ = true;
}

bool DesktopWindow::screenChangedSinceRunStarted(View& keyWindow) const {
    const auto now = screenOn(keyWindow);
    if (now.size() != screenAtRunStart_.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        // A view gone since (its weak pointer empty) is a change, whatever now lies in its place.
        const auto then = screenAtRunStart_[i].first.lock();
        if (!then || then != now[i].first.lock() || screenAtRunStart_[i].second != now[i].second) return true;
    }
    return false;
}

void DesktopWindow::moveTo(Point point) {
    if (!touch_) return;
    touch_->move(point);
    eventHandled_ = true;
}

void DesktopWindow::releaseAt(Point point) {
    if (!touch_) return;
    // Taken out first: what the tap does may reach back into the window.
    auto touch = std::move(touch_);
    touch->release(point);
    eventHandled_ = true;
}

void DesktopWindow::draw(View& keyWindow) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
    if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) return;
    if (surface->pixels != sdl_->targetPixels) {
        if (sdl_->target) cairo_surface_destroy(sdl_->target);
        sdl_->target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                           CAIRO_FORMAT_ARGB32, surface->w, surface->h, surface->pitch);
        sdl_->targetPixels = surface->pixels;
    }
    Renderer::renderInto(keyWindow, scale_, sdl_->target);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    drawnWindow_ = keyWindow.weak_from_this();
    ++drawn_;
    needsDraw_ = false;
    needsPresent_ = true;
}

void DesktopWindow::present() {
    if (SDL_UpdateWindowSurface(sdl_->window) != 0) return;
    needsPresent_ = false;
    ++presented_;
    lastPresent_ = std::chrono::steady_clock::now();
}

}  // namespace kavri::platform
