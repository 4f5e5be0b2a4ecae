#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriBaseBottomViewOverlay.hpp"

namespace kavri {

/// A bottom-view overlay whose card shows a title and a message, and that hides its card while
/// a server message is on screen ("showNewMessageView" hides it, "hideMessageView" shows it
/// again, each on the next turn of the main queue). It listens from each onShow() to its
/// cleanup(); the handlers hold the overlay weakly.
template <typename Card>
class KavriTitledBottomViewOverlay : public KavriBaseBottomViewOverlay<Card> {
public:
    KavriTitledBottomViewOverlay(std::string title, std::string message)
        : title(std::move(title)), message(std::move(message)) {}
    ~KavriTitledBottomViewOverlay() override { BottomCardLayout::stopObserving(this); }

    std::optional<std::string> title;
    std::optional<std::string> message;

    void onShow(const std::shared_ptr<KavriServiceBase>&) override {
        if (auto& card = this->bottomView) {
            card->setTitle(title);
            card->setMessage(message);
        }
        std::weak_ptr<KavriTitledBottomViewOverlay> weakSelf =
            std::static_pointer_cast<KavriTitledBottomViewOverlay>(this->shared_from_this());
        BottomCardLayout::observeMessageViews(this, [weakSelf](bool hidden) {
            if (auto self = weakSelf.lock()) self->setCardHidden(hidden);
        });
    }

    void cleanup() override {
        KavriOverlayView::cleanup();
        BottomCardLayout::stopObserving(this);
    }

    /// Hides the card on the next turn of the main queue.
    void showNewMessageView() { dispatchCardHidden(true); }
    /// Shows the card again on the next turn of the main queue.
    void hideMessageView() { dispatchCardHidden(false); }

    /// New texts on the card, when there is one; the overlay's own texts stay.
    void showHintMessage(const std::string& newTitle, const std::string& newMessage) {
        if (!this->bottomView) return;
        this->bottomView->setTitle(newTitle);
        this->bottomView->setMessage(newMessage);
    }

private:
    void setCardHidden(bool hidden) {
        if (this->bottomView) this->bottomView->setHidden(hidden);
    }
    void dispatchCardHidden(bool hidden) {
        std::weak_ptr<KavriTitledBottomViewOverlay> weakSelf =
            std::static_pointer_cast<KavriTitledBottomViewOverlay>(this->shared_from_this());
        platform::DispatchQueue::main().async([weakSelf, hidden] {
            if (auto self = weakSelf.lock()) self->setCardHidden(hidden);
        });
    }
};

}  // namespace kavri
