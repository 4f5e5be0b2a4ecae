#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_view/KavriNewUserInstructionsView.hpp"

namespace kavri {

/// The face oval over the live front camera picture, with an instruction card below it: in the
/// scanning look the oval is drawn in the frame colour and the card, highlighted, sweeps its
/// scanning bar; in the success look the oval is in the confirmation colour and the card shows
/// the success style. With `shouldAnimate` the screen slides up on its first showing only.
/// Main queue only.
class KavriFaceMaskOverlay : public KavriOverlayView {
public:
    KavriFaceMaskOverlay(std::string image, std::string instructions, bool isSuccess, bool shouldAnimate);

    // Outlets.
    std::weak_ptr<platform::ImageView> imageView;
    std::weak_ptr<KavriNewUserInstructionsView> instructionsView;

    bool isAnimated = false;
    const std::string image;
    const std::string instructions;
    const bool isSuccess;
    const bool shouldAnimate;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Stops the card's sweep.
    void cleanup() override;

    /// Lays the oval and the card out in `root` and connects them to `owner` when it is a face
    /// mask overlay; layouts of subclasses build on it. Returns the oval.
    static std::shared_ptr<platform::ImageView> addOvalAndCard(platform::View& root, platform::Object* owner);
};

}  // namespace kavri
