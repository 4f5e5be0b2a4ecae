/*
 * Changes a constraint's multiplier by building a copy with the same items and settings and
 * swapping it into the caller's variable.
 */
#include "theme/helper/NSLayoutConstraintExtension.hpp"

namespace kavri {

void NSLayoutConstraintExtension::setMultiplier(double multiplier,
                                                std::shared_ptr<platform::LayoutConstraint>& constraint) {
    // A null constraint is left as it is, and nothing is activated.
    if (!constraint) return;
    // The old constraint is deactivated before the copy is activated, so the two are never active
    // together.
    platform::LayoutConstraint::deactivate({constraint});
    auto replacement = std::make_shared<platform::LayoutConstraint>(
        constraint->firstItem(), constraint->firstAttribute(), constraint->relation(), constraint->secondItem(),
        constraint->secondAttribute(), multiplier, constraint->constant());
    replacement->setPriority(constraint->priority());
    replacement->shouldBeArchived = constraint->shouldBeArchived;
    replacement->identifier = constraint->identifier;
    platform::LayoutConstraint::activate({replacement});
    constraint = replacement;
}

}  // namespace kavri
