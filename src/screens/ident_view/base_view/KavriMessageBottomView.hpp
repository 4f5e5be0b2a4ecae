#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"

namespace kavri {

/// The bottom card with one title in the message colour (Bold 22 on a small screen, else 24).
class KavriMessageBottomView : public KavriRoundedBottomView {
public:
    using KavriRoundedBottomView::KavriRoundedBottomView;

    // Outlet.
    std::shared_ptr<platform::Label> titleView;

    const std::optional<std::string>& title() const { return title_; }
    /// Stores the title and shows it (no text for none).
    void setTitle(std::optional<std::string> title);

    void initCommon() override;

private:
    std::optional<std::string> title_;
};

/// The card of a success screen: looks and behaves as the message card, from its own layout.
class KavriSuccessMessageBottomView : public KavriMessageBottomView {
public:
    using KavriMessageBottomView::KavriMessageBottomView;
};

}  // namespace kavri
