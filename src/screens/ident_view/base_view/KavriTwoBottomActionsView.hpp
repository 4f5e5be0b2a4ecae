#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriBaseView.hpp"

namespace kavri {

/// Two buttons side by side, an outlined one on the left and a filled one on the right, without
/// the card look; screens put it into a card's slot and wire the buttons.
class KavriTwoBottomActionsView : public KavriBaseView {
public:
    using KavriBaseView::KavriBaseView;

    // Outlets.
    std::shared_ptr<KavriGhostButton> firstButton;
    std::shared_ptr<KavriPrimaryButton> secondButton;

    const std::optional<std::string>& firstButtonTitle() const { return firstButtonTitle_; }
    void setFirstButtonTitle(std::optional<std::string> title);
    const std::optional<std::string>& secondButtonTitle() const { return secondButtonTitle_; }
    void setSecondButtonTitle(std::optional<std::string> title);

private:
    std::optional<std::string> firstButtonTitle_;
    std::optional<std::string> secondButtonTitle_;
};

}  // namespace kavri
