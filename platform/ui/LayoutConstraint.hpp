#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kavri::platform {

class View;

enum class LayoutAttribute {
    notAnAttribute,
    left,
    right,
    top,
    bottom,
    leading,
    trailing,
    width,
    height,
    centerX,
    centerY
};
enum class LayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };

using LayoutPriority = float;
constexpr LayoutPriority kLayoutPriorityRequired = 1000;
constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750;
constexpr LayoutPriority kLayoutPriorityDefaultLow = 250;

/// One side of a constraint: a view, or that view's safe-area guide, and an attribute of it.
struct LayoutItem {
    std::weak_ptr<View> view;
    bool safeAreaGuide = false;

    std::shared_ptr<View> lock() const { return view.lock(); }
    bool isEmpty() const { return view.expired(); }
};

class LayoutConstraint;

/// An attribute of a view (or of its safe-area guide) from which constraints are made, in the
/// anchor style: `a.leadingAnchor().constraint(equalTo: b.leadingAnchor(), 16)`.
class LayoutAnchor {
public:
    LayoutAnchor(LayoutItem item, LayoutAttribute attribute) : item_(std::move(item)), attribute_(attribute) {}

    std::shared_ptr<LayoutConstraint> constraint(const LayoutAnchor& equalTo, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqual(const LayoutAnchor& other,
                                                                   double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqual(const LayoutAnchor& other, double constant = 0) const;
    /// For dimensions: this = other × multiplier + constant.
    std::shared_ptr<LayoutConstraint> constraint(const LayoutAnchor& equalTo, double multiplier, double constant) const;
    /// For dimensions: this = constant (and the inequalities).
    std::shared_ptr<LayoutConstraint> constraint(double equalToConstant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqual(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqual(double constant) const;

    const LayoutItem& item() const { return item_; }
    LayoutAttribute attribute() const { return attribute_; }

private:
    LayoutItem item_;
    LayoutAttribute attribute_;
};

/// A linear relation between two view attributes, kept as inspectable data:
///   first.attribute  (relation)  second.attribute × multiplier + constant
/// or, without a second item, first.attribute (relation) constant.
///
/// An active constraint is held by its first item's view and takes part in every layout pass of
/// the hierarchy that contains its items; a constraint whose items are not in one hierarchy (or
/// have been released) is left out of the pass. Items are held weakly. Changing the constant,
/// priority or active flag asks the hierarchy for a new layout pass.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(LayoutItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                     LayoutItem secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    const LayoutItem& firstItem() const { return first_; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    const LayoutItem& secondItem() const { return second_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant);
    LayoutPriority priority() const { return priority_; }
    void setPriority(LayoutPriority priority);
    bool isActive() const { return active_; }
    void setActive(bool active);

    std::string identifier;
    /// Kept only so that a copy keeps it; the layer has no archives.
    bool shouldBeArchived = false;

    /// Activation order, which breaks ties between constraints of one priority.
    uint64_t activationSequence() const { return sequence_; }

private:
    void requestLayout() const;
    void markItems() const;

    LayoutItem first_;
    LayoutAttribute firstAttribute_;
    LayoutRelation relation_;
    LayoutItem second_;
    LayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    LayoutPriority priority_ = kLayoutPriorityRequired;
    bool active_ = false;
    uint64_t sequence_ = 0;
};

}  // namespace kavri::platform
