#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class DisplayLink;
class Touch;
class View;

/// A rectangle of the desktop, in pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// What a window manager adds around a window's client area, in pixels (its title bar and
/// borders); all 0 before the window is framed, or with no window manager.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

/// Where a window goes: its scale (pixels per point) and its client area on the desktop.
struct WindowFit {
    double scale = 1;
    PixelRect client;
    bool operator==(const WindowFit&) const = default;
};

/// The window for a screen of `points` on a desktop whose usable area (the display less its
/// panels) is `usable`: at the profile's scale when the client area and `frame` around it fit the
/// usable area, else at the largest quarter step below that does (a quarter at least); the client
/// area covers the whole pixels of the screen at that scale, and the window with its frame is
/// centred in the usable area.
WindowFit fitWindow(Size points, double profileScale, const PixelRect& usable, const WindowFrame& frame);

/// The application's key window on a desktop, for a person in front of it: an SDL window (video
/// subsystem only) showing what the renderer draws of the key window, at the main screen
/// profile's size times a scale (the whole pixels that covers), through the window's own surface
/// (no GL). The main screen takes that scale, as a device's screen has its own pixel density:
/// bitmaps made for the screen (masks, pictures) are drawn one to one.
///
/// A person's input becomes what the UI test driver gives: a left mouse button or one finger is a
/// Touch (press, move, release, through the same hit-testing), the mouse wheel scrolls the scroll
/// view under the pointer, typed text goes to the first responder (backspace, Delete and return as
/// its keys, the arrows, Home and End move its caret, Control-V pastes the desktop's clipboard;
/// Tab and Shift-Tab move the focus between the screen's text fields), or with no text input
/// focused to the settings' handler of such text. The desktop's keyboard is a hardware one: while
/// the window lives, text input brings up no on-screen keyboard, so no keyboard notification is
/// posted and no screen makes room for one. While the window lives, the addresses that screens ask
/// the application to open go to the desktop's browser, web addresses only (desktopLinkOpener).
/// A touch that the desktop also reports as a mouse event counts once, as a touch. A press that
/// continues a run of clicks (the desktop's click count above one) lands on nothing when the
/// screen in front has changed since the run's first press (a screen pushed, presented or
/// dismissed, a card, popup or page shown or taken away) or what lies under the pointer still
/// moves: what came up under the pointer after the first click takes no click that was not aimed
/// at it, so a double click on a button that leads on counts once. Otherwise it is a click
/// wherever it lands (the neighbouring row, the button the first press just missed). Minimising
/// or hiding the window puts the application in the background, restoring or showing it makes it
/// active again; losing the keyboard focus does neither. A request to close the window goes to
/// the settings' handler.
///
/// Frames run on the main run loop's display link: each takes the desktop's events, then draws
/// the key window again when anything it shows may have changed (a main-queue item other than the
/// frames ran since the frame before, it handled an event, a visible camera preview has a newer
/// picture, the key window changed), and puts the pixels on the desktop when they changed or the
/// desktop lost them. Nothing is drawn while the window is hidden; showing it draws again. Every
/// SDL call, the event pump included, is made on the thread that drives the main run loop. One
/// window at a time in a process.
class DesktopWindow {
public:
    struct Settings {
        std::string title = "Kavri";
        /// Pixels per point. None: the screen profile's own scale, or the largest quarter step
        /// below it at which the window and its frame fit the desktop's usable area (fitWindow);
        /// the frame is known once the window manager has framed the window, and the window is
        /// fitted again then.
        std::optional<double> scale;
        /// Called, in a frame, when the person or the desktop asks to close the window (its
        /// close button: WM_DELETE_WINDOW on X11). It must not destroy the window. None: the main
        /// run loop stops.
        std::function<void()> onCloseRequest;
        /// Called with text the person typed while no text input has the focus (the host's own
        /// keys). None: such text goes nowhere.
        std::function<void(const std::string& text)> onUnclaimedText;
        /// Called at the start of every frame, after the desktop's events: for what the host
        /// keeps in step with the screens (the title). It runs inside the frame, so it does not
        /// count as a change that makes the frame draw again.
        std::function<void(DesktopWindow& window)> onFrame;
        /// Called with a line for the terminal each time a screen asks to open an address: which
        /// one the browser was given, or why not (see desktopLinkOpener). None: nothing is told.
        std::function<void(const std::string& line)> onLinkLine;
        /// Gives a web address to the desktop's browser, answering why it could not (nothing: it
        /// did). None: SDL's URL call (xdg-open on Linux). Tests put a double here, so that no
        /// browser starts.
        std::function<std::optional<std::string>(const std::string& url)> browse;
    };

    /// Opens the window and starts its frames. None when there is no desktop to show it on (no
    /// display, an unusable pixel format), with the reason in `error`. Main thread.
    static std::unique_ptr<DesktopWindow> open(Settings settings, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    double scale() const { return scale_; }
    /// The window's size in pixels.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    /// Frames that drew the key window.
    uint64_t drawnFrames() const { return drawn_; }
    /// Frames whose pixels went to the desktop (drawn, or put there again after the desktop lost
    /// them), and when the last one had arrived there.
    uint64_t presentedFrames() const { return presented_; }
    std::chrono::steady_clock::time_point lastPresentTime() const { return lastPresent_; }
    /// The title the desktop shows on the window; set only when it differs.
    void setTitle(const std::string& title);
    const std::string& title() const { return settings_.title; }
    /// The X11 window, for looking at it from outside (tests); 0 on another kind of desktop.
    unsigned long x11Window() const;

private:
    struct Sdl;
    DesktopWindow(Settings settings, std::unique_ptr<Sdl> sdl, double scale);

    void frame();
    void handleEvents();
    Point pointOf(double pixelX, double pixelY) const;
    /// `clicks`: the press's place in a run of fast clicks at one spot (1: it starts one).
    void press(Point point, int clicks);
    /// Whether the screen in front is another than at the first press of the latest run of clicks.
    bool screenChangedSinceRunStarted(View& keyWindow) const;
    void moveTo(Point point);
    void releaseAt(Point point);
    bool mayHaveChanged(View& keyWindow);
    void draw(View& keyWindow);
    void present();
    /// Once the window manager has framed the window: fits it again with its frame, when its
    /// scale is the fitting's (no scale in the settings). True when the frame is known.
    bool fitFramed();

    Settings settings_;
    std::unique_ptr<Sdl> sdl_;
    double scale_;
    int pixelWidth_;
    int pixelHeight_;
    std::unique_ptr<DisplayLink> displayLink_;
    /// The finger or mouse button down now, and which finger (none: the mouse).
    std::unique_ptr<Touch> touch_;
    std::optional<int64_t> finger_;
    /// The screen in front at the first press of the latest run of clicks: the key window, its
    /// layers (screens, pages, overlays) and what each held directly, with whether each showed.
    std::vector<std::pair<std::weak_ptr<View>, bool>> screenAtRunStart_;
    bool hidden_ = false;
    /// Fitted with the window manager's frame, or nothing to fit (a scale of the settings', no
    /// usable area known).
    bool framed_ = false;
    bool eventHandled_ = false;
    bool needsDraw_ = true;
    bool needsPresent_ = false;
    uint64_t itemsAtLastFrame_ = 0;
    std::weak_ptr<View> drawnWindow_;
    uint64_t drawn_ = 0;
    uint64_t presented_ = 0;
    std::chrono::steady_clock::time_point lastPresent_;
};

}  // namespace kavri::platform
