#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.hpp"

namespace kavri {

struct NSLayoutConstraintExtension {
    /// Replaces `constraint` by an active copy with another multiplier (items, attributes,
    /// relation, constant, priority, archiving flag and identifier kept); the old one is
    /// deactivated and the caller's variable holds the new one afterwards.
    static void setMultiplier(double multiplier, std::shared_ptr<platform::LayoutConstraint>& constraint);
};

}  // namespace kavri
