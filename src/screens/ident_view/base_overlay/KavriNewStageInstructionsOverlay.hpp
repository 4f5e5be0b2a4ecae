#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TextView.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "theme/KavriGifLoader.hpp"

namespace kavri {

class KavriServiceBase;

/// The full-screen instruction stage before a step: title, instruction line, a longer text, an
/// illustration (bundle frames, a GIF or a vector animation) and a start button. Shown, it asks
/// its step service to prepare the step; the start button sends the step's request and slides
/// the stage away, or, with the channel down, disables itself and shows the no-connection popup
/// until the connection comes back.
class KavriNewStageInstructionsOverlay : public KavriOverlayView {
public:
    KavriNewStageInstructionsOverlay(std::vector<std::string> images, std::string title, std::string instructions,
                                     std::string subInstructions, std::string action, bool isLottieJSon, bool isGif,
                                     bool isAutoImageSize, std::shared_ptr<KavriGifLoader> gifLoader,
                                     bool isAnimationLoop);

    // Outlets.
    std::weak_ptr<platform::View> topContainerview;
    std::weak_ptr<platform::View> imageContainerView;
    /// The image container's height as a fraction (multiplier) of the top container's.
    std::shared_ptr<platform::LayoutConstraint> containerHeighConstraint;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> contentView;
    std::weak_ptr<KavriPrimaryButton> buttonStart;
    std::weak_ptr<AnimatedImage> imageView;
    std::weak_ptr<platform::Label> textInstructions;
    std::weak_ptr<platform::TextView> subTextInstructions;
    std::weak_ptr<platform::ScrollView> scrollContentView;

    std::shared_ptr<platform::AnimationView> lottieImageView;

    std::string instructions;
    std::string subInstructions;
    std::vector<std::string> images;
    std::string action = "Start";
    std::string title;
    bool isGif = false;
    bool isLottieJSon = false;
    bool isAutoImageSize = false;
    platform::LayoutPriority imageContentCompressionResistancePriority = 749;
    std::shared_ptr<KavriGifLoader> gifLoader;
    bool isAnimationLoop = false;
    std::shared_ptr<KavriServiceBase> calledService;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// The button follows the connection: enabled at alpha 1 when up, disabled at 0.3 when down.
    void onNetworkStatusChanged(bool status) override;

    void onStart(platform::Control& sender);
    /// Fonts and image sizing for the screen's size class.
    virtual void layoutForAllPhones();
    /// The illustration's height per width.
    virtual double ratioOfHeightPerWidthOfImage() const { return 0.8074712643678161; }

private:
    void proceed();
    void updateTextsForUI();
    void showLottieView(std::shared_ptr<platform::LottieAnimation> animation);
};

}  // namespace kavri
