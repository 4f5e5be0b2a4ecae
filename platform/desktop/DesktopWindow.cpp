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
#include "platform/ui/TextCaret.hpp"
#include "platform/ui/Touch.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

/// Points of content one notch of a mouse wheel scrolls.
constexpr double kWheelStep = 40;

/// The profile's scale when the window fits the desktop's usable area at it, else the largest
/// quarter step that fits.
double fittingScale(Size points, double profileScale) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return profileScale;
    const double fits = std::min(usable.w / points.width, usable.h / points.height);
    if (fits >= profileScale) return profileScale;
    return std::max(0.25, std::floor(fits * 4) / 4);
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

}  // namespace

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
    // unless the environment names a driver itself.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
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
    const double scale = settings.scale.value_or(fittingScale(points, Screen::main().scale()));
    // The whole pixels the screen covers: at a scale such as 1.25 a last, partly covered column
    // would show the dark behind the screen as a line.
    const auto wholePixels = [scale](double length) { return static_cast<int>(std::floor(length * scale + 1e-9)); };
    sdl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   wholePixels(points.width), wholePixels(points.height), 0);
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

void DesktopWindow::frame() {
    KAVRI_ASSERT_MAIN_THREAD();
    handleEvents();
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
    auto touch = std::make_unique<Touch>(*keyWindow, point);
    // A person who double-clicks means one click. The later presses of the run go on counting
    // on the view the first one landed on (a box ticked and unticked), but land on nothing once
    // something else is under the pointer, or nothing was at the first: a screen that the first
    // press brought in, or one still coming in, was not aimed at.
    if (clicks <= 1) {
        runStartedOn_ = touch->landedOn();
    } else if (auto first = runStartedOn_.lock(); !first || touch->landedOn() != first) {
        return;
    }
    touch_ = std::move(touch);
    eventHandled_ = true;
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
