/*
 * Shows the captured photo with an instruction and retake and proceed buttons. The layout comes
 * from a registered builder that fills weak outlets. createView loads it, fills the image and
 * texts, and wires both buttons through weak-self lambdas to decide() with reject or confirm. It
 * also sets up the loading animation and sizes the buttons to their titles. decide() checks the
 * request channel before sending. Network status changes enable or dim both buttons.
 */
#include "screens/ident_view/additional_document/KavriDocumentImageConfirmationOverlay.hpp"

#include <algorithm>

#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

namespace {

using nib_layout::place;

constexpr double disabledAlpha = 0.3;
constexpr double minimumButtonHeight = 30;
/// Room the title keeps from the button's edges, across and along.
constexpr double titleMargin = 5;

/// The photo filling the screen; the instruction in a dark panel at the top; the two buttons side
/// by side above the bottom; the cover with the loading animation over everything, hidden.
std::vector<std::shared_ptr<platform::View>> buildDocumentImageConfirmationOverlayLayout(platform::Object* owner) {
    auto root = OverlayLayouts::makeRoot();
    auto photo = place(*root, std::make_shared<platform::ImageView>());
    photo->contentMode = platform::ContentMode::scaleAspectFill;
    nib_layout::pinEdges(*photo, *root);
    auto [panel, text] = OverlayLayouts::darkTextPanel(*root, 20);
    auto retry = place(*root, std::make_shared<KavriGhostButton>());
    auto proceed = place(*root, KavriPrimaryButton::fromLayout({}));
    // Only the retry button's height constraint is kept. The proceed button copies it through an
    // equal-height constraint, so changing this one constant resizes both buttons.
    auto height = retry->heightAnchor().constraint(minimumButtonHeight);
    auto cover = place(*root, std::make_shared<platform::View>());
    // Black at 60% alpha. The cover stays hidden until a decision is sent.
    cover->setBackgroundColor(platform::Color{0, 0, 0, 0.6});
    cover->setHidden(true);
    nib_layout::pinEdges(*cover, *root);
    auto progress = place(*cover, std::make_shared<AnimatedImage>());
    // The buttons sit 20 points from each side with 15 between them and have equal widths. For
    // example, a 375-point root gives each (375 - 55) / 2 = 160 points. Both stand 30 points above
    // the safe area's bottom.
    platform::LayoutConstraint::activate(
        {panel->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 20),
         retry->leadingAnchor().constraint(root->leadingAnchor(), 20),
         proceed->leadingAnchor().constraint(retry->trailingAnchor(), 15),
         proceed->trailingAnchor().constraint(root->trailingAnchor(), -20),
         proceed->widthAnchor().constraint(retry->widthAnchor()), height,
         proceed->heightAnchor().constraint(retry->heightAnchor()),
         retry->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor(), -30),
         proceed->bottomAnchor().constraint(retry->bottomAnchor()),
         progress->centerXAnchor().constraint(cover->centerXAnchor()),
         progress->centerYAnchor().constraint(cover->centerYAnchor()), progress->widthAnchor().constraint(80),
         progress->heightAnchor().constraint(80)});
    // Outlets are filled only when the owner is this class.
    if (auto* overlay = dynamic_cast<KavriDocumentImageConfirmationOverlay*>(owner)) {
        overlay->previewImage = photo;
        overlay->contentLabel = text;
        overlay->retryButton = retry;
        overlay->continueButton = proceed;
        overlay->buttonHeightConstraint = height;
        overlay->overlayView = cover;
        overlay->imageProgress = progress;
    }
    return {root};
}

/// The height `button`'s normal title needs in its own font, with `scratch` measuring it.
double neededTitleHeight(platform::Label& scratch, const platform::Button& button) {
    scratch.setFont(button.titleLabel()->font());
    // A button with no normal title is measured as an empty string.
    scratch.setText(button.title(platform::stateNormal).value_or(""));
    // The measuring width is the button's width less titleMargin, and 1000 points is the height
    // ceiling.
    return scratch.sizeThatFits({button.frame().width() - titleMargin, 1000}).height;
}

}  // namespace

KavriDocumentImageConfirmationOverlay::KavriDocumentImageConfirmationOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService)
    : startDocumentComponentService(std::move(startDocumentComponentService)),
      documentImageConfirmationService(std::move(documentImageConfirmationService)) {}

std::shared_ptr<platform::View> KavriDocumentImageConfirmationOverlay::createView(const platform::Rect& frame) {
    // Registered before loadRoot, which finds the builder by this name.
    OverlayLayouts::registerLayout("KavriDocumentImageConfirmationOverlay",
                                   buildDocumentImageConfirmationOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // If loading fails, nothing else is set up.
    if (!root) return root;
    if (auto photo = previewImage.lock(); photo && documentImageConfirmationService) {
        // imageOf turns the service's captured image into what the image view shows.
        photo->setImage(AdditionalDocumentScreens::imageOf(documentImageConfirmationService->capturedImage()));
    }
    if (auto label = contentLabel.lock())
        label->setText(AdditionalDocumentScreens::documentText(".checkscreen.instructions"));
    auto retry = retryButton.lock();
    auto proceed = continueButton.lock();
    if (retry)
        retry->setTitle(AdditionalDocumentScreens::documentText(".checkscreen.redoButton"), platform::stateNormal);
    if (proceed) {
        proceed->setTitle(AdditionalDocumentScreens::documentText(".checkscreen.proceedButton"), platform::stateNormal);
    }
    // The lambdas hold the overlay weakly so the buttons don't keep it alive. The static cast
    // holds because the pointer comes from this object's own weak_from_this.
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    if (retry) {
        retry->addTarget(
            this,
            [weakSelf](platform::Control&) {
                if (auto self = std::static_pointer_cast<KavriDocumentImageConfirmationOverlay>(weakSelf.lock()))
                    self->didTapRetryButton();
            },
            platform::touchUpInside);
    }
    if (proceed) {
        proceed->addTarget(
            this,
            [weakSelf](platform::Control&) {
                if (auto self = std::static_pointer_cast<KavriDocumentImageConfirmationOverlay>(weakSelf.lock()))
                    self->didTapContinueButton();
            },
            platform::touchUpInside);
    }
    if (auto progress = imageProgress.lock()) {
        const auto loading = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_loading);
        // The loading view is told whether a non-empty loading animation asset exists.
        setupLoadingView(progress, loading && !loading->empty());
    }
    // Runs after the titles are set, because the button height depends on them.
    adjustLayoutOfButtons();
    return root;
}

void KavriDocumentImageConfirmationOverlay::adjustLayoutOfButtons() {
    auto retry = retryButton.lock();
    auto proceed = continueButton.lock();
    if (!retry || !proceed || !buttonHeightConstraint) return;
    // Lays out first so the button widths the titles wrap in are real.
    if (view) view->layoutIfNeeded();  // the widths the titles wrap in
    platform::Label scratch;
    scratch.setNumberOfLines(0);
    scratch.setLineBreakMode(platform::LineBreakMode::byWordWrapping);
    // Each title gets titleMargin added, and the result is never below 30. For example, titles
    // needing 18 and 40 points give max(23, 45, 30) = 45; two short titles give 30.
    const double height = std::max({neededTitleHeight(scratch, *retry) + titleMargin,
                                    neededTitleHeight(scratch, *proceed) + titleMargin, minimumButtonHeight});
    buttonHeightConstraint->setConstant(height);
    retry->setButtonHeight(height, true);
    // Lays out again so both buttons take the new height at once.
    if (view) view->layoutIfNeeded();
}

void KavriDocumentImageConfirmationOverlay::didTapRetryButton() {
    decide(&KavriDocumentImageConfirmationService::reject);
}

void KavriDocumentImageConfirmationOverlay::didTapContinueButton() {
    decide(&KavriDocumentImageConfirmationService::confirm);
}

void KavriDocumentImageConfirmationOverlay::decide(void (KavriDocumentImageConfirmationService::*decision)()) {
    if (!documentImageConfirmationService) return;
    const auto& sender = documentImageConfirmationService->requestSender();
    // With no sender or a dropped connection, nothing is sent and the cover stays hidden. Both
    // buttons are dimmed and the router shows the popup.
    if (!sender || !sender->isConnected()) {
        setEnabledState(false);
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        return;
    }
    // The cover is shown before the decision is sent, and nothing here hides it again.
    if (auto cover = overlayView.lock()) cover->setHidden(false);
    ((*documentImageConfirmationService).*decision)();
}

void KavriDocumentImageConfirmationOverlay::onNetworkStatusChanged(bool status) {
    setEnabledState(status);
}

void KavriDocumentImageConfirmationOverlay::setEnabledState(bool enabledState) {
    // A missing button is skipped; the other one is still updated.
    auto apply = [enabledState](platform::Button* button) {
        if (!button) return;
        button->setEnabled(enabledState);
        button->setAlpha(enabledState ? 1.0 : disabledAlpha);
    };
    apply(retryButton.lock().get());
    apply(continueButton.lock().get());
}

}  // namespace kavri
