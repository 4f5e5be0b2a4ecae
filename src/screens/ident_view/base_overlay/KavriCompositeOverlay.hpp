#pragma once

#include <memory>
#include <vector>

#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// Several overlays shown, told, cleaned up and closed as one: the children's views are stacked
/// in array order (the last on top) in a clear container view. A child that closes itself
/// closes the whole composite. Subclasses either pass their children at creation or choose them
/// anew in their own createView (removeAllOverlays, addOverlay(s), then this createView).
///
/// The composite holds its children strongly; each child points back at it weakly through its
/// `container`. Main queue only.
class KavriCompositeOverlay : public KavriOverlayView {
public:
    explicit KavriCompositeOverlay(std::vector<std::shared_ptr<KavriOverlayView>> composites);

    void removeAllOverlays();
    void addOverlay(const std::shared_ptr<KavriOverlayView>& overlay);
    void addOverlays(const std::vector<std::shared_ptr<KavriOverlayView>>& overlays);
    const std::vector<std::shared_ptr<KavriOverlayView>>& children() const { return composites; }

    /// A clear container of `frame` holding every child's view built for the same frame.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Every child's clean-up in order, then the composite's own.
    void cleanup() override;
    /// Takes every child's view off at once and asks the presenter, if any, to remove the
    /// composite. A nested composite does not look at its own container.
    void close() override;

private:
    std::vector<std::shared_ptr<KavriOverlayView>> composites;
};

/// Assembles a composite by chained add() calls.
class KavriCompositeOverlayBuilder {
public:
    KavriCompositeOverlayBuilder& add(const std::shared_ptr<KavriOverlayView>& overlay);
    /// A new composite with the overlays added so far; later add() calls do not change it.
    std::shared_ptr<KavriCompositeOverlay> build() const;

private:
    std::vector<std::shared_ptr<KavriOverlayView>> views;
};

}  // namespace kavri
