/*
 * Builds constraints from anchors and manages their activation. An active constraint sits in the
 * constraints list of its first item's view, and each change that matters to layout marks both
 * items' views as needing layout. Constant-only factories fill the second side with an empty item
 * and notAnAttribute, which the layout engine reads as a comparison with the constant alone.
 * Constraints must be owned by a shared_ptr, as the factories ensure, because activation stores
 * shared_from_this().
 */
#include "platform/ui/LayoutConstraint.hpp"

#include <algorithm>

#include "platform/ui/View.hpp"

namespace kavri::platform {
namespace {
// Shared by all constraints and starting at 1, so a sequence of 0 means the constraint was never
// activated; each activation takes the next value.
uint64_t nextSequence = 1;
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& equalTo, double constant) const {
    return constraint(equalTo, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& equalTo, double multiplier,
                                                           double constant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::equal, equalTo.item_,
                                              equalTo.attribute_, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqual(const LayoutAnchor& other,
                                                                             double constant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::greaterThanOrEqual, other.item_,
                                              other.attribute_, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqual(const LayoutAnchor& other,
                                                                          double constant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::lessThanOrEqual, other.item_,
                                              other.attribute_, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(double equalToConstant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::equal, LayoutItem{},
                                              LayoutAttribute::notAnAttribute, 1, equalToConstant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqual(double constant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::greaterThanOrEqual, LayoutItem{},
                                              LayoutAttribute::notAnAttribute, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqual(double constant) const {
    return std::make_shared<LayoutConstraint>(item_, attribute_, LayoutRelation::lessThanOrEqual, LayoutItem{},
                                              LayoutAttribute::notAnAttribute, 1, constant);
}

LayoutConstraint::LayoutConstraint(LayoutItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   LayoutItem secondItem, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : first_(std::move(firstItem)),
      firstAttribute_(firstAttribute),
      relation_(relation),
      second_(std::move(secondItem)),
      secondAttribute_(secondAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        if (c) c->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        if (c) c->setActive(false);
    }
}

void LayoutConstraint::setConstant(double constant) {
    // Skipping an unchanged constant avoids marking views for layout for nothing.
    if (constant_ == constant) return;
    constant_ = constant;
    requestLayout();
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
    // Clamped to 1...1000, so 1200 becomes 1000 (required) and 0 becomes 1. Unlike setConstant, an
    // unchanged value still requests layout.
    priority_ = std::clamp(priority, 1.0f, kLayoutPriorityRequired);
    requestLayout();
}

void LayoutConstraint::setActive(bool active) {
    if (active_ == active) return;
    auto owner = first_.lock();
    // With the first item's view released there is no list to join or leave, so the call does
    // nothing and the active flag keeps its old value.
    if (!owner) return;
    auto& list = owner->constraints_;
    if (active) {
        list.push_back(shared_from_this());
        // Reactivating takes a new, later sequence, so the constraint then loses ties to
        // constraints of its priority that were activated meanwhile.
        sequence_ = nextSequence++;
    } else {
        list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
    }
    active_ = active;
    markItems();
}

void LayoutConstraint::requestLayout() const {
    // Inactive constraints take no part in layout, so changing them needs no new pass.
    if (active_) markItems();
}

void LayoutConstraint::markItems() const {
    if (auto v = first_.lock()) v->setNeedsLayout();
    if (auto v = second_.lock()) v->setNeedsLayout();
}

}  // namespace kavri::platform
