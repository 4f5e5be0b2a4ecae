/*
 * Starts an instruction stage, or shows the no-connection path, and sets the start button's state.
 * proceed uses followConnection for the failure case, and callers can use it on connection
 * changes.
 */
#include "screens/ident_view/base_overlay/InstructionStageStart.hpp"

#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriInstructionsService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

void InstructionStageStart::proceed(KavriOverlayView& stage, const std::shared_ptr<KavriServiceBase>& service,
                                    const std::shared_ptr<platform::Button>& button) {
    // A service that is not an instructions service takes the same path as a disconnected one.
    auto instructions = std::dynamic_pointer_cast<KavriInstructionsService>(service);
    if (instructions && instructions->isSenderConnected()) {
        instructions->sendRequest();
        stage.slideDownAndClose();
        return;
    }
    // Dims and disables the button before the popup, so the user cannot retry until the connection
    // comes back.
    followConnection(button, false);
    if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
}

void InstructionStageStart::followConnection(const std::shared_ptr<platform::Button>& button, bool connected) {
    // A null button is skipped, but proceed still shows the popup.
    if (!button) return;
    button->setEnabled(connected);
    button->setAlpha(connected ? 1.0 : 0.3);
}

}  // namespace kavri
