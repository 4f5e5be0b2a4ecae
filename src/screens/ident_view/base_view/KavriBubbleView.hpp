#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedView.hpp"

namespace kavri {

/// The rounded hint bubble over the middle of a camera hole: a hint text with an optional icon,
/// darker (alpha 0.9) and rounder (10 points) than the other cards.
class KavriBubbleView : public KavriRoundedView {
public:
    using KavriRoundedView::KavriRoundedView;

    static constexpr double bubbleBackgroundAlpha = 0.9;
    static constexpr double bubbleCornerRadius = 10;

    // Outlets.
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::ImageView> iconView;

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    const std::optional<bool>& isIconHidden() const { return isIconHidden_; }
    /// A value hides or shows the icon; none leaves it as it is.
    void setIconHidden(std::optional<bool> hidden);

    void initCommon() override;

    // Layout outlets: the text's leading edge beside the icon, or at the bubble's edge while the
    // icon is hidden; one of the two is active.
    std::shared_ptr<platform::LayoutConstraint> titleBesideIcon;
    std::shared_ptr<platform::LayoutConstraint> titleAlone;

private:
    std::optional<std::string> message_;
    std::optional<bool> isIconHidden_;
};

}  // namespace kavri
