/*
 * Shows the instruction card that comes before the security-feature check, with a bold white
 * caption under the card's hole. It also records the screen's analytics: a one-off event and a
 * timed screen event when it is shown, a button event on the action tap, and the end of the timed
 * event in cleanup(). The caption is added only after the base class has built and laid out the
 * view, because its position comes from maskRect().
 */
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"

#include "platform/ui/Label.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

/// The caption's centre lies this far below the hole; its right edge this far right of the
/// screen's centre line.
constexpr double captionBelowHole = 45;
// Example: the caption's right edge sits 25 points right of the centre line, so right-aligned text
// grows leftwards from there until the 20-point margin forces it to wrap.
constexpr double captionRightOfCentre = 25;
/// A long caption wraps rather than leave the screen on the left.
constexpr double captionMinimumLeftMargin = 20;

}  // namespace

KavriSecurityInstructionCardOverlay::KavriSecurityInstructionCardOverlay(std::string fileOrUrlImage,
                                                                         std::optional<std::string> title,
                                                                         std::optional<std::string> message,
                                                                         std::optional<std::string> actionMessage,
                                                                         std::optional<CardDesignInfo> designInfo)
    : KavriInstructionCardOverlay(std::move(fileOrUrlImage), std::move(title), std::move(message),
                                  std::move(actionMessage), std::move(designInfo), true) {}

void KavriSecurityInstructionCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // The base onShow runs first so the view exists, and the analytics events are recorded even
    // when no view was built.
    KavriInstructionCardOverlay::onShow(service);
    auto& analytics = KavriTelvane::shared();
    analytics.recordEvent("SF_Instruction screen shown");
    analytics.startEvent("TS_SF instruction Screen");
    // Without a view, no caption is added and captionLabel still points to the label of the
    // previous show, if one is alive.
    if (!view) return;
    // Lays the view out first so that the hole's rectangle, read below for the caption's vertical
    // position, matches the current geometry.
    view->layoutIfNeeded();

    auto caption = std::make_shared<platform::Label>();
    caption->setText(KavriTextService::shared().text(
        KavriTextService::Keys::kavri_platform_securityfeature_v4_instruction_left_circle_hologram_text));
    caption->setTextAlignment(platform::TextAlignment::right);
    caption->setTextColor(platform::Color::whiteColor());
    // Keeps the label's default point size; only the face becomes bold.
    caption->setFont(FontFaces::toFont(FontFace::Bold, caption->font().pointSize));
    // Zero lines together with word wrapping lets the caption take as many lines as the left
    // margin requires.
    caption->setNumberOfLines(0);
    caption->setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    caption->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(caption);
    // Example: if the hole's maxY is 400, the caption's vertical centre sits 445 points below the
    // view's top.
    platform::LayoutConstraint::activate(
        {caption->centerYAnchor().constraint(view->topAnchor(), maskRect().maxY() + captionBelowHole),
         caption->trailingAnchor().constraint(view->centerXAnchor(), captionRightOfCentre),
         caption->leadingAnchor().constraintGreaterThanOrEqual(view->leadingAnchor(), captionMinimumLeftMargin)});
    // Held weakly, so the view hierarchy owns the label; each show adds a new label.
    captionLabel = caption;
}

void KavriSecurityInstructionCardOverlay::onTappedAction() {
    KavriTelvane::shared().recordEvent("SF_Ready Button");
}

void KavriSecurityInstructionCardOverlay::cleanup() {
    KavriInstructionCardOverlay::cleanup();
    // Ends the timed event that onShow started, after the base clean-up.
    KavriTelvane::shared().endEvent("TS_SF instruction Screen");
}

}  // namespace kavri
