#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card with a title, a message and a slot below them in which a screen places a
/// full-width bar (addViewAtBottom) or a square icon or button (addSquareViewAtBottom).
class KavriTitleMessageBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::Label> messageView;
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<platform::LayoutConstraint> bottomViewHeightConstraint;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);

    /// Centres a full-width view of `height` in the slot, 15 points in from each side; the slot
    /// keeps its height.
    void addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height);
    /// Puts a square of side `size` at the top of the slot, centred, and fits the slot to it.
    void addSquareViewAtBottom(const std::shared_ptr<platform::View>& subView, double size);

    void initCommon() override;

    /// Title and message fonts and colours of the title-and-message cards.
    static void styleTitleAndMessage(platform::Label& titleView, platform::Label& messageView);

private:
    std::optional<std::string> title_;
    std::optional<std::string> message_;
};

}  // namespace kavri
