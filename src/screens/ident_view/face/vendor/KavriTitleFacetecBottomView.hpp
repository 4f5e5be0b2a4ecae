#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card of the face-liveness instruction: a title and, below it, a slot that takes
/// the start button.
class KavriTitleFacetecBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::View> bottomView;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);

    /// Centres a full-width view of `height` in the slot, 15 points in from each side.
    void addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height);

    /// The title in the Message colour, bold, 22 points on a small screen and 24 otherwise.
    void initCommon() override;

private:
    std::optional<std::string> title_;
};

}  // namespace kavri
