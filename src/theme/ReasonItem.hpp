#pragma once

#include <optional>
#include <string>

#include "theme/KavriTextService.hpp"

namespace kavri {

/// An abort reason the user chose.
struct ReasonItem {
    KavriTextService::Keys key;
    std::string title;
    bool needDescription = false;
    std::optional<std::string> extraDescription;

    /// The user's own text when the reason asks for one and it is there, else the title.
    std::string reasonText() const { return needDescription && extraDescription ? *extraDescription : title; }
};

}  // namespace kavri
