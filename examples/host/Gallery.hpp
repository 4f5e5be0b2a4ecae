#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.hpp"

namespace kavri::host {

/// The screens a session showed its user, as pictures of the host's key window in a folder: one
/// each time what the user sees changes (a new front-most screen, a new session state on the
/// identification screen, a message of the server) and one before each of the user's actions,
/// numbered in order ("001.png", ...). A picture that shows exactly what the one before it showed
/// is not kept, so a screen that waits for the camera is one picture, not one per frame.
///
/// Each picture is checked for layout faults (layout_check) and recorded with the front-most
/// screen, the session state, the texts shown on screen and the user's actions taken while it was
/// in front. finish() writes "index.html", one self-contained page showing every picture in order
/// with its record (so that a reader finds a screen by searching the page for its texts), and
/// "layout-faults.txt", one line per fault (empty when there are none).
///
/// Main queue only (lines heard on another thread are handled on the main queue).
class Gallery : public std::enable_shared_from_this<Gallery> {
public:
    /// `scale`: pixels per point of the pictures. `sessionState` tells the session's state now.
    Gallery(std::filesystem::path folder, std::shared_ptr<platform::Window> window, double scale,
            std::function<std::string()> sessionState);

    /// A progress line of the scripted user, without its "host | " prefix: a new screen ("screen
    /// <name>") is pictured at once, an action ("user ...") just before it is done and noted under
    /// the picture, a server's message ("message"/"confirmation") once the screen shows it, the result's screen as
    /// the result comes ("result ...").
    void heard(const std::string& line);
    /// The session state changed: pictured once the screens have followed it. A state that
    /// ends before its picture was taken is pictured at once, with the screen it showed.
    void sessionStateChanged();
    /// Pictures the window now, `event` saying why.
    /// `state`: the session state the picture shows (by default, the state now).
    void take(const std::string& event, const std::optional<std::string>& state = std::nullopt);
    /// Writes the page and the fault list; `result` is shown at the page's top.
    void finish(const std::string& result);

    const std::filesystem::path& folder() const { return folder_; }
    size_t pictureCount() const { return pictures_.size(); }
    /// Every layout fault found, as "<picture> <screen> | <fault>".
    const std::vector<std::string>& layoutFaults() const { return faults_; }

private:
    struct Picture {
        std::string file;
        std::string event;
        std::string screen;
        std::string sessionState;
        std::vector<std::string> actions;
        std::vector<std::string> faults;
        std::vector<std::string> texts;  // shown on screen, in drawing order
    };
    /// Takes a picture after `delay` seconds of the framework's clock unless another is asked for
    /// meanwhile.
    void takeSoon(const std::string& event, double delay);

    const std::filesystem::path folder_;
    const std::shared_ptr<platform::Window> window_;
    const double scale_;
    const std::function<std::string()> sessionState_;
    std::vector<Picture> pictures_;
    std::vector<uint8_t> lastPng_;
    std::vector<std::string> faults_;
    uint64_t pending_ = 0;                             // the latest takeSoon() request; an earlier one is dropped
    std::optional<std::string> stateAwaitingPicture_;  // a state whose picture is still to come
};

}  // namespace kavri::host
