#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Application.hpp"

namespace kavri::platform {

/// How a desktop opens the addresses the screens hand to Application::open (a consent screen's
/// document links, a finish screen's redirect): a web address (http or https) goes to `browse`,
/// anything else is refused, since the desktop has no handler that the framework could trust with
/// it (a file, a script, a host's own scheme) and no app settings to show. Each request is told to
/// `say` in a line for the terminal, which address the browser was given or why it was not: a
/// browser may come up later, or not at all without a word (a bare X server).
///
/// `browse` gives the browser a web address and answers why it could not (nothing: it did).
/// None: there is no window to open a browser over (a headless run); the line tells which
/// address would have been opened, and nothing opens. The opener answers whether the browser
/// was given the address.
using Browse = std::function<std::optional<std::string>(const std::string& url)>;
Application::UrlOpener desktopLinkOpener(Browse browse, std::function<void(const std::string& line)> say);

}  // namespace kavri::platform
