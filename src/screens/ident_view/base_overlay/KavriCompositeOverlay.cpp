/*
 * Keeps an ordered list of child overlays and forwards the overlay life cycle to each of them in
 * that order. createView builds every child's view into one pass-through container. onShow and
 * cleanup are passed on to each child. close detaches each child's view and asks the presenter to
 * drop the composite. The builder only collects overlays and hands a copy of them to one new
 * composite.
 */
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"

#include <utility>

#include "screens/components/UIPassthroughView.hpp"

namespace kavri {

KavriCompositeOverlay::KavriCompositeOverlay(std::vector<std::shared_ptr<KavriOverlayView>> composites)
    : composites(std::move(composites)) {}

void KavriCompositeOverlay::removeAllOverlays() {
    composites.clear();
}

void KavriCompositeOverlay::addOverlay(const std::shared_ptr<KavriOverlayView>& overlay) {
    composites.push_back(overlay);
}

void KavriCompositeOverlay::addOverlays(const std::vector<std::shared_ptr<KavriOverlayView>>& overlays) {
    composites.insert(composites.end(), overlays.begin(), overlays.end());
}

std::shared_ptr<platform::View> KavriCompositeOverlay::createView(const platform::Rect& frame) {
    // Its own empty area lets touches through to what lies below.
    view = std::make_shared<UIPassthroughView>(frame);
    view->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    view->setBackgroundColor(platform::Color::clear());
    // Every child builds for the same frame, so the children overlap completely, and a later child
    // is stacked above an earlier one. Each child's container is set only after its view exists.
    for (const auto& child : composites) {
        view->addSubview(child->createView(frame));
        child->container = weak_from_this();
    }
    return view;
}

void KavriCompositeOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    for (const auto& child : composites) child->onShow(service);
}

void KavriCompositeOverlay::cleanup() {
    // The children clean up before the composite's own base cleanup runs.
    for (const auto& child : composites) child->cleanup();
    KavriOverlayView::cleanup();
}

void KavriCompositeOverlay::close() {
    for (const auto& child : composites) {
        if (child->view) child->view->removeFromSuperview();
    }
    // With no presenter, the children's views are gone but the composite itself stays registered
    // wherever it was.
    if (auto owner = presenter.lock()) owner->removeOverlay(shared_from_this());
}

KavriCompositeOverlayBuilder& KavriCompositeOverlayBuilder::add(const std::shared_ptr<KavriOverlayView>& overlay) {
    views.push_back(overlay);
    return *this;
}

std::shared_ptr<KavriCompositeOverlay> KavriCompositeOverlayBuilder::build() const {
    return std::make_shared<KavriCompositeOverlay>(views);
}

}  // namespace kavri
