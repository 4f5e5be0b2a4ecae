#pragma once

#include <string>

#include "screens/ident_view/base_overlay/KavriBaseBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriMessageBottomView.hpp"

namespace kavri {

/// A bottom card that shows a fixed text, written into the card at each showing.
class KavriMessageBottomViewOverlay : public KavriBaseBottomViewOverlay<KavriMessageBottomView> {
public:
    explicit KavriMessageBottomViewOverlay(std::string message) : message(std::move(message)) {}

    std::optional<std::string> message;

    void onShow(const std::shared_ptr<KavriServiceBase>&) override {
        if (bottomView) bottomView->setTitle(message);
    }
};

/// The success card: the fixed text, and the check-mark animation at every showing.
class KavriSuccessMessageBottomViewOverlay : public KavriBaseBottomViewOverlay<KavriSuccessMessageBottomView> {
public:
    explicit KavriSuccessMessageBottomViewOverlay(std::string message) : message(std::move(message)) {}

    std::optional<std::string> message;

    void onShow(const std::shared_ptr<KavriServiceBase>&) override {
        if (bottomView) bottomView->setTitle(message);
        showCheckedMark();
    }
};

}  // namespace kavri
