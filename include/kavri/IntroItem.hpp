#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kavri {

/// One page of the intro screen, as the server's resources describe it. The framework makes
/// the items from the resources; there is no parameterless constructor.
class IntroItem {
public:
    IntroItem(std::optional<std::string> title, std::optional<std::string> imageUrl)
        : title(std::move(title)), imageUrl(std::move(imageUrl)) {}

    std::optional<std::string> title;
    std::optional<std::string> imageUrl;

    bool operator==(const IntroItem&) const = default;
};

}  // namespace kavri
