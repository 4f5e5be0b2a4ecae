/*
 * Runs a private Xvfb server and acts on it as a user would. XvfbDisplay spawns the server, reads
 * the display number it chose from a pipe, points DISPLAY at it, and on destruction restores
 * DISPLAY and stops the server with SIGTERM. XHands opens its own Xlib connection, reads window
 * pixels and titles, and finds top-level windows by title prefix. It also injects pointer and key
 * input through XTest, mostly ending with XSync so the server has handled each request before the
 * call returns.
 */
#include "XvfbDisplay.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace kavri::test {

XvfbDisplay::XvfbDisplay(int width, int height) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the server except the dup2 copy at descriptor 9.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // The child sees the pipe's writing end as descriptor 9 (dup2 clears close-on-exec).
    constexpr int kChildFd = 9;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kChildFd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments{"Xvfb", "-displayfd", std::to_string(kChildFd), "-screen", "0",
                                       std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                       // Without it the server starts over whenever its last client leaves, and refuses
                                       // the next one meanwhile.
                                       "-noreset"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // posix_spawnp searches PATH for Xvfb and returns an error number; a failure leaves pid_ at 0
    // so the destructor kills nothing.
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        pid_ = 0;
        ::close(fds[0]);
        return;
    }
    // The number arrives once the server accepts connections; bounded in case it never does.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The parent closed its writing end, so a server that exits makes read return 0 and ends the
    // loop; poll waits 100 ms per round so the 20 second deadline is checked often.
    while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd readable{fds[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    // Without a full line name_ stays empty and running() is false, but a server that did start is
    // still stopped by the destructor.
    if (number.find('\n') == std::string::npos) return;
    // The server's "99\n" becomes the name ":99".
    name_ = ":" + number.substr(0, number.find('\n'));
    // The old DISPLAY is kept for the destructor to put back.
    if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
    ::setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    if (previousDisplay_) {
        ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
    // waitpid reaps the stopped server so no zombie remains.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

XHands::XHands(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XHands::~XHands() {
    if (display_) XCloseDisplay(display_);
}

WindowPixels XHands::pixels(unsigned long window) {
    XWindowAttributes attributes;
    // A failed lookup, such as an id that is no window, gives 0 × 0 pixels.
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    return pixels(window, 0, 0, attributes.width, attributes.height);
}

WindowPixels XHands::pixels(unsigned long window, int x, int y, int width, int height) {
    WindowPixels out;
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return out;
    out.width = image->width;
    out.height = image->height;
    out.rgb.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts of 16 and 8 bring red and green down to one byte when the masks are
            // 0xff0000 and 0x00ff00; blue at 0x0000ff needs none.
            out.rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
            out.rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
            out.rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

std::string XHands::title(unsigned long window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Reads up to 1024 32-bit units of _NET_WM_NAME; with format 8 the item count is the byte
    // count, so the copy needs no terminating zero.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), items);
    }
    // Xlib may return data even when its type differs, so the data is freed on every path before
    // WM_NAME is tried.
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

unsigned long XHands::findWindow(const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    // Only the root's direct children are searched, bottom of the stack first; the first match
    // wins, and an empty prefix matches the first child.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (this->title(children[i]).starts_with(title)) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

void XHands::moveTo(unsigned long window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    // The fake motion is given in root coordinates, hence the translation; screen -1 means the
    // current screen.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XHands::button(unsigned int button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XHands::click(unsigned long window, int x, int y) {
    moveTo(window, x, y);
    button(1, true);
    button(1, false);
}

void XHands::key(unsigned long keysym, bool shift, bool control) {
    // A hand takes a moment between its moves: a release stamped with the very time of its
    // press is lost on the window's side (SDL then takes the key, Shift too, for still held).
    constexpr unsigned long kMillisecondsBetween = 2;
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
    // Modifiers go down before the key and come up after it in reverse order; the last argument
    // delays each event by 2 ms.
    if (control) XTestFakeKeyEvent(display_, controlCode, True, kMillisecondsBetween);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, kMillisecondsBetween);
    XTestFakeKeyEvent(display_, code, True, kMillisecondsBetween);
    XTestFakeKeyEvent(display_, code, False, kMillisecondsBetween);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, kMillisecondsBetween);
    if (control) XTestFakeKeyEvent(display_, controlCode, False, kMillisecondsBetween);
    XSync(display_, False);
}

void XHands::type(const std::string& text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A capital's key is its small letter's, with Shift.
        if (std::isupper(u)) {
            // For ASCII letters and digits the keysym equals the character code, so 'A' is sent as
            // the keysym 'a' with Shift.
            key(static_cast<unsigned long>(std::tolower(u)), true);
        } else {
            key(c == ' ' ? XK_space : static_cast<unsigned long>(u));
        }
    }
}

void XHands::tab(bool shift) {
    key(XK_Tab, shift);
}

void XHands::backspace() {
    key(XK_BackSpace);
}

void XHands::enter() {
    key(XK_Return);
}

void XHands::press(unsigned long keysym, bool control) {
    key(keysym, false, control);
}

void XHands::focus(unsigned long window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

void XHands::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // l[0] holds the WM_DELETE_WINDOW atom, l[1] the time.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XHands::hide(unsigned long window) {
    XUnmapWindow(display_, window);
    XSync(display_, False);
}

void XHands::show(unsigned long window) {
    XMapWindow(display_, window);
    XSync(display_, False);
}

}  // namespace kavri::test
