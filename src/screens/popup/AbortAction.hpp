#pragma once

#include <functional>
#include <optional>

#include "theme/ReasonItem.hpp"

namespace kavri {

/// The session's abort as the popups ask for it: the reason the user chose (or none) and whether
/// the server is also told through the REST cancel call.
using AbortAction = std::function<void(const std::optional<ReasonItem>& reason, bool needSendAPICancel)>;

/// The orchestrator's abort, the one every popup uses unless a test gives it another.
AbortAction sessionAbort();

}  // namespace kavri
