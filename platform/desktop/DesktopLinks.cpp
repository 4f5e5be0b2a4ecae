/*
 * Builds the desktop's URL opener. Each address is first checked by refusal(), then given to the
 * browse callback, and each outcome is reported as one terminal line.
 */
#include "platform/desktop/DesktopLinks.hpp"

#include "platform/foundation/URL.hpp"

namespace kavri::platform {
namespace {

/// Why the desktop does not open `url`; nothing for a web address.
std::optional<std::string> refusal(const std::string& url) {
    const auto parsed = URL::fromString(url);
    // An address that does not parse has no scheme and is treated like one with an empty scheme.
    const std::string scheme = parsed ? parsed->scheme() : "";
    if (scheme == "http" || scheme == "https") return std::nullopt;
    // Checked before the empty-scheme case, so the settings address gets its own reason whatever
    // its scheme parses as.
    if (url == Application::openSettingsURLString) return "the desktop has no app settings";
    if (scheme.empty()) return "not an address";
    return "only web addresses (http, https) open, not " + scheme + ":";
}

}  // namespace

Application::UrlOpener desktopLinkOpener(Browse browse, std::function<void(const std::string& line)> say) {
    return [browse = std::move(browse), say = std::move(say)](const std::string& url) {
        // With no `say` the lines are dropped, but the result is the same.
        const auto tell = [&say](const std::string& line) {
            if (say) say(line);
        };
        if (const auto reason = refusal(url)) {
            tell("link refused: " + url + " (" + *reason + ")");
            return false;
        }
        if (!browse) {
            tell("link not opened, no window: would have opened " + url);
            return false;
        }
        // Any answer from browse is a failure; an empty optional means the browser took the
        // address.
        if (const auto problem = browse(url)) {
            tell("link not opened: " + url + " (" + *problem + ")");
            return false;
        }
        tell("link given to the browser: " + url);
        return true;
    };
}

}  // namespace kavri::platform
