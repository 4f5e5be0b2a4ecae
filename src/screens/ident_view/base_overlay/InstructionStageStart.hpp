#pragma once

#include <memory>

#include "platform/ui/Button.hpp"

namespace kavri {

class KavriOverlayView;
class KavriServiceBase;

/// The start button of the full-screen instruction stages: what a tap does and how the button
/// follows the connection to the server.
struct InstructionStageStart {
    /// With an instruction service whose channel is up, sends the step's request and slides the
    /// stage away; otherwise disables the button (alpha 0.3) and shows the no-connection popup.
    static void proceed(KavriOverlayView& stage, const std::shared_ptr<KavriServiceBase>& service,
                        const std::shared_ptr<platform::Button>& button);
    /// Enabled at alpha 1 while connected, disabled at alpha 0.3 otherwise.
    static void followConnection(const std::shared_ptr<platform::Button>& button, bool connected);
};

}  // namespace kavri
