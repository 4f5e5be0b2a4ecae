#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressView.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card with a title and a message above a progress bar; the overlay that holds it
/// colours and moves the bar.
class KavriProgressbarTitleMessageBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::ProgressView> progressBarView;
    std::shared_ptr<platform::Label> titleView;
    std::shared_ptr<platform::Label> messageView;
    std::shared_ptr<platform::View> bottomView;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);

    void initCommon() override;

private:
    std::optional<std::string> title_;
    std::optional<std::string> message_;
};

}  // namespace kavri
