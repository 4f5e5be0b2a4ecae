#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriConfirmationOverlay.hpp"

namespace kavri {

class KavriFinishDocumentComponentService;

/// The earlier end of a document component: the check-mark screen, which closes itself when the
/// finish service stops (on the main queue, whatever thread reports it). Observes the service
/// from onShow() to cleanup(), weakly. Not in the presenter's table. Main queue only.
class KavriFinishDocumentConfirmationOverlay : public KavriConfirmationOverlay {
public:
    explicit KavriFinishDocumentConfirmationOverlay(
        std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService);
    ~KavriFinishDocumentConfirmationOverlay() override;

    const std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService;

    /// The check-mark screen's layout.
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    /// Follows the finish service (the argument is not used).
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

private:
    class ServiceObserver;
    void stopObserving();
    std::shared_ptr<ServiceObserver> serviceObserver;
};

}  // namespace kavri
