/*
 * Composes the card, the message overlay and a close button into the analysing screen, and on each
 * showing lays a header over the middle of the card's cut-out before starting the loading
 * animation. onShow opens a timed analytics event that cleanup closes, so the two are meant to
 * come in pairs. The header is rebuilt on every showing, and the previous one is taken out of its
 * superview first.
 */
#include "screens/ident_view/security/KavriSecurityProcessingCardOverlay.hpp"

#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {

namespace {
constexpr const char* kVerifyingEvent = "TS_Security feature verifying results screen";
}

// The card overlay goes into the base's child list as a copy before it is moved into the member,
// because the base is built before any member.
KavriSecurityProcessingCardOverlay::KavriSecurityProcessingCardOverlay(
    std::shared_ptr<KavriBaseCardViewOverlay> cardOverlay, std::shared_ptr<KavriOverlayView> messageOverlay)
    : KavriCompositeOverlay({cardOverlay, std::move(messageOverlay), std::make_shared<KavriAbortOverlay>()}),
      cardOverlay(std::move(cardOverlay)) {}

void KavriSecurityProcessingCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriCompositeOverlay::onShow(service);
    KavriTelvane::shared().recordEvent("SF_Verifying results screen shown");
    KavriTelvane::shared().startEvent(kVerifyingEvent);
    if (header) header->removeFromSuperview();
    if (!view) return;
    view->layoutIfNeeded();

    // The cut-out of the card, in the root view's coordinates (the mask fills the root view).
    platform::Rect cutOut;
    // With no card overlay or no live mask, cutOut keeps its default value and the header is
    // placed from that.
    if (auto mask = cardOverlay ? cardOverlay->maskView.lock() : nullptr) cutOut = mask->maskRect();
    header = KavriBaseView::make<KavriSecurityProcessingHeaderView>();
    header->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(header);
    // The leading inset plus the centred X keep the header symmetric inside the cut-out's span.
    // Its vertical centre is the cut-out's middle, so minY 100 and height 200 put it 200 below the
    // root's top.
    platform::LayoutConstraint::activate(
        {header->centerXAnchor().constraint(view->centerXAnchor()),
         header->leadingAnchor().constraint(view->leadingAnchor(), cutOut.minX() + HEADER_HORIZONTAL_PADDING),
         header->centerYAnchor().constraint(view->topAnchor(), cutOut.minY() + cutOut.height() * 0.5),
         header->heightAnchor().constraintGreaterThanOrEqual(HEADER_MIN_HEIGHT)});
    showDefaultLoading();
}

void KavriSecurityProcessingCardOverlay::cleanup() {
    KavriCompositeOverlay::cleanup();
    KavriTelvane::shared().endEvent(kVerifyingEvent);
}

}  // namespace kavri
