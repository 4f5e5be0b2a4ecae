#pragma once

#include <functional>
#include <memory>

#include "networking/websockets/data/ConfirmMessage.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The server's confirmation question over the identification screen: a warning card with two
/// answers. The ghost button carries the accept answer and lets the message queue go on; the
/// primary button carries the reject answer: it drops every queued message and rejects the read
/// document data, whose reply decides the next step. One instance serves the whole session.
class KavriConfirmationMessageOverlay : public KavriOverlayView {
public:
    /// Rejects the read document data; the orchestrator's confirmation step by default.
    explicit KavriConfirmationMessageOverlay(std::function<void()> rejectReadData = nullptr);

    // Outlets of the layout.
    std::weak_ptr<platform::ImageView> iconWarning;
    std::weak_ptr<platform::Label> titleText;
    std::weak_ptr<platform::Label> messageText;
    std::weak_ptr<platform::View> backgroundView;
    std::weak_ptr<KavriGhostButton> rejectButton;
    std::weak_ptr<KavriPrimaryButton> confirmButton;

    /// The question on screen; set by the presenter before each onShow.
    std::shared_ptr<ConfirmMessage> message;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    /// The accept answer (the ghost button).
    void didTapReject();
    /// The reject answer (the primary button).
    void didTapConfirm();

private:
    void takeOffScreen();
    std::function<void()> rejectReadData;
};

}  // namespace kavri
