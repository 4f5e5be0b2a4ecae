#pragma once

// An X server of the test's own, and a person's hands on it: the tests of the desktop window run
// without a display of the machine's. No X11 header shows here: its macros (None, Status, ...)
// would clash with the framework's names.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace kavri::test {

/// Xvfb on a display it chooses itself (-displayfd: the server takes a free number and writes it
/// to a pipe), with one screen of width × height pixels at 24 bits, stopped by its process id.
/// DISPLAY names it while it lives.
class XvfbDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
    std::optional<std::string> previousDisplay_;
};

/// The pixels of an X window, 8-bit red, green and blue per pixel, row by row.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

/// A person's hands on the X server, through a connection of their own: the pointer, the
/// buttons and the keyboard moved by the XTest extension (as a real device would, not through
/// the window's program), and what a window manager would send or do. Windows are X window ids.
class XHands {
public:
    explicit XHands(const std::string& display);
    ~XHands();
    XHands(const XHands&) = delete;
    XHands& operator=(const XHands&) = delete;

    bool ready() const { return display_ && hasXTest_; }

    /// What the X server holds of the window now: all of it, or the rectangle of `width` ×
    /// `height` pixels at (x, y).
    WindowPixels pixels(unsigned long window);
    WindowPixels pixels(unsigned long window, int x, int y, int width, int height);
    /// The window's title as the desktop shows it (_NET_WM_NAME, else WM_NAME); empty without one.
    std::string title(unsigned long window);
    /// A top-level window whose title begins with `title`; 0 when there is none.
    unsigned long findWindow(const std::string& title);
    /// Moves the pointer to a pixel of the window.
    void moveTo(unsigned long window, int x, int y);
    /// Presses (down) or releases the pointer's button (1 left, 4 and 5 the wheel).
    void button(unsigned int button, bool down);
    void click(unsigned long window, int x, int y);
    /// Types letters (capitals with Shift held), digits and spaces.
    void type(const std::string& text);
    /// The Tab key, with Shift held when `shift`.
    void tab(bool shift = false);
    void backspace();
    void enter();
    /// A key by its X keysym (XK_Left, XK_Home, XK_Delete...), with Control held when `control`.
    void press(unsigned long keysym, bool control = false);
    /// Gives the window the keyboard, as a window manager does when it is clicked.
    void focus(unsigned long window);
    /// The window manager's close request: WM_DELETE_WINDOW in a WM_PROTOCOLS message.
    void requestClose(unsigned long window);
    void hide(unsigned long window);
    void show(unsigned long window);

private:
    void key(unsigned long keysym, bool shift = false, bool control = false);

    _XDisplay* display_;
    bool hasXTest_ = false;
};

}  // namespace kavri::test
