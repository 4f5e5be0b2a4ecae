/*
 * Builds both result screens from code. The full overlay lays a result face and a progress face
 * over the whole screen and shows exactly one of them, chosen by isProcessing. The progress-only
 * overlay lays ResultProgressFace directly on its root. In both, createView registers the builder
 * and loads it so the owner's outlets are filled, then styles the progress face through
 * ResultProgressFace::apply. onShow only makes the service proceed, and OK redirects and reports
 * the result.
 */
#include "screens/finish/KavriResultOverlay.hpp"

#include "screens/finish/ResultProgressFace.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

namespace {

using nib_layout::pinEdges;
using nib_layout::place;
using Role = KavriStyle::Color;

// The white root shared by both layouts.
std::shared_ptr<platform::View> makeRootView() {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(KavriStyle::color(Role::White));
    return root;
}

/// Both faces fill the screen, one over the other: the result face's text in the middle and its
/// OK button at the bottom; the progress face as ResultProgressFace lays it out.
std::vector<std::shared_ptr<platform::View>> buildResultLayout(platform::Object* owner) {
    auto root = makeRootView();
    auto resultFace = place(*root, std::make_shared<platform::View>());
    auto progressFace = place(*root, std::make_shared<platform::View>());
    // Both faces are pinned to every edge of the root, so hiding one leaves the other filling the
    // screen.
    pinEdges(*resultFace, *root);
    pinEdges(*progressFace, *root);
    auto text = nib_layout::centredText(*resultFace, 24);
    text->setFont(FontFaces::toFont(FontFace::Regular, 20));
    text->setTextColor(KavriStyle::color(Role::Text));
    auto button = place(*resultFace, KavriPrimaryButton::fromLayout({}));
    button->setButtonHeight(KavriPrimaryButton::defaultHeight);
    // The OK title is a fixed string, not a text-service key.
    button->setTitle("OK", platform::stateNormal);
    button->accessibilityIdentifier = "KavriResultOverlay.buttonOk";
    nib_layout::pinSides(*button, *resultFace, 20);
    platform::LayoutConstraint::activate(
        {text->centerYAnchor().constraint(resultFace->centerYAnchor(), -30),
         button->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
         button->bottomAnchor().constraint(resultFace->safeAreaLayoutGuide().bottomAnchor(), -20)});
    auto progress = ResultProgressFace::build(*progressFace);
    // Outlets and the OK target are set only for a KavriResultOverlay owner.
    if (auto* overlay = dynamic_cast<KavriResultOverlay*>(owner)) {
        overlay->resultView = resultFace;
        overlay->centerText = text;
        overlay->buttonOk = button;
        overlay->progressView = progressFace;
        overlay->imageProgress = progress.imageProgress;
        overlay->header = progress.header;
        overlay->waitingMessageTextView = progress.waitingMessageTextView;
        OverlayLayouts::connect(*button, *overlay, &KavriResultOverlay::onOkClick);
    }
    return {root};
}

std::vector<std::shared_ptr<platform::View>> buildProgressLayout(platform::Object* owner) {
    auto root = makeRootView();
    auto progress = ResultProgressFace::build(*root);
    // Only a KavriResultProgressOverlay owner gets the three progress outlets; this layout has no
    // button.
    if (auto* overlay = dynamic_cast<KavriResultProgressOverlay*>(owner)) {
        overlay->imageProgress = progress.imageProgress;
        overlay->header = progress.header;
        overlay->waitingMessageTextView = progress.waitingMessageTextView;
    }
    return {root};
}

}  // namespace

KavriResultOverlay::KavriResultOverlay(bool withResult, bool showButton, std::string withText, bool isProcessing,
                                       FinishSession session)
    : text(std::move(withText)),
      result(withResult),
      showButton(showButton),
      isProcessing(isProcessing),
      session(std::move(session)) {}

std::shared_ptr<platform::View> KavriResultOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriResultOverlay", buildResultLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // Without a root nothing is styled. Each outlet is locked first, so a missing one is skipped.
    if (!root) return root;
    if (auto label = centerText.lock()) label->setText(text);
    if (auto button = buttonOk.lock()) {
        button->setHidden(!showButton);
        // The button takes the theme's Primary colour each time the view is made, which overrides
        // whatever the button was built with.
        button->setBackgroundColor(KavriStyle::color(Role::Primary));
    }
    // The progress face is styled even when the result face is the one shown, so the choice
    // between faces rests only on the two hidden flags below.
    ResultProgressFace::apply(*this, header.lock(), waitingMessageTextView.lock(), imageProgress.lock());
    // Exactly one face is visible: isProcessing true shows progress, false shows the result.
    if (auto face = progressView.lock()) face->setHidden(!isProcessing);
    if (auto face = resultView.lock()) face->setHidden(isProcessing);
    return root;
}

void KavriResultOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    if (service) service->proceed();
}

void KavriResultOverlay::onOkClick(platform::Object*) {
    // Unlike the finish screen, no analytics are ended here: only the redirect (on a true result)
    // and then the final report, when one is set.
    FinishSession::openRedirectLink(result);
    if (session.finalizeFinish) session.finalizeFinish(result);
}

std::shared_ptr<platform::View> KavriResultProgressOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout("KavriResultProgressOverlay", buildProgressLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // This screen has nothing of its own to style beyond the shared face, and nothing is styled
    // without a root.
    if (root) ResultProgressFace::apply(*this, header.lock(), waitingMessageTextView.lock(), imageProgress.lock());
    return root;
}

}  // namespace kavri
