#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriBaseMaskView.hpp"
#include "screens/ident_view/base_view/KavriBubbleView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"

namespace kavri {

/// The base of the capture screens' overlays: a layout holding a full-screen mask view of class
/// `Mask` (connected to `maskView`, its top at the root view's top) and a hint bubble centred on
/// the mask's hole. The layout is the one getXibFile() names for the concrete class;
/// maskLayout() builds the plain one. Main queue only.
template <typename Mask>
class KavriBaseMaskOverlay : public KavriOverlayView {
    static_assert(std::is_base_of_v<KavriBaseMaskView, Mask>);

public:
    std::weak_ptr<KavriBaseMaskView> maskView;
    /// The bubble on screen, from one showBubbleMessage() to the next.
    std::shared_ptr<KavriBubbleView> bubbleView;

    /// A layout of a clear root view filled by one mask view of class `Mask`.
    static std::vector<std::shared_ptr<platform::View>> maskLayout(platform::Object* owner) {
        auto root = std::make_shared<platform::View>();
        root->setBackgroundColor(platform::Color::clear());
        auto mask = nib_layout::place(*root, std::make_shared<Mask>());
        mask->setBackgroundColor(platform::Color::clear());
        mask->isUserInteractionEnabled = false;
        nib_layout::pinEdges(*mask, *root);
        if (auto* overlay = dynamic_cast<KavriBaseMaskOverlay*>(owner)) overlay->maskView = mask;
        return {root};
    }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        return OverlayLayouts::loadRoot(*this, frame);
    }

    /// Replaces the bubble by a new one with `message`, centred on the hole, 20 points in from
    /// the sides and at least 70 high. With `isAutoHide` it is hidden 3 seconds later, unless
    /// another bubble has replaced it by then.
    virtual void showBubbleMessage(const std::optional<std::string>& message, bool isAutoHide, bool isIconHidden) {
        createBubbleView();
        bubbleView->setMessage(message);
        bubbleView->setIconHidden(isIconHidden);
        bubbleView->setHidden(false);
        bubbleView->setAlpha(1.0);
        if (!isAutoHide) return;
        std::weak_ptr<KavriBubbleView> armedFor = bubbleView;
        platform::DispatchQueue::main().asyncAfter(platform::seconds(3.0), [armedFor] {
            if (auto bubble = armedFor.lock()) bubble->setHidden(true);
        });
    }

    /// Fades the bubble out in 0.5 s; without animation it goes at once.
    virtual void hideBubbleMessage(bool isAnimated) {
        if (!bubbleView) return;
        if (!isAnimated) {
            bubbleView->setAlpha(0);
            return;
        }
        std::weak_ptr<KavriBubbleView> bubble = bubbleView;
        platform::View::animate(0.5, [bubble] {
            if (auto target = bubble.lock()) target->setAlpha(0);
        });
    }

    /// The mask's hole in root view coordinates (the mask fills the root view).
    platform::Rect maskRect() const {
        auto mask = maskView.lock();
        return mask ? mask->maskRect() : platform::Rect{};
    }

private:
    void createBubbleView() {
        if (bubbleView) bubbleView->removeFromSuperview();
        bubbleView = KavriBaseView::make<KavriBubbleView>();
        if (!view) return;
        view->layoutIfNeeded();  // the hole follows the mask view's laid-out size
        const auto hole = maskRect();
        bubbleView->translatesAutoresizingMaskIntoConstraints = false;
        view->addSubview(bubbleView);
        platform::LayoutConstraint::activate(
            {bubbleView->centerXAnchor().constraint(view->centerXAnchor()),
             bubbleView->leadingAnchor().constraint(view->leadingAnchor(), HEADER_HORIZONTAL_PADDING),
             bubbleView->centerYAnchor().constraint(view->topAnchor(), hole.minY() + hole.height() / 2),
             bubbleView->heightAnchor().constraintGreaterThanOrEqual(HEADER_MIN_HEIGHT)});
    }

    static constexpr double HEADER_HORIZONTAL_PADDING = 20;
    static constexpr double HEADER_MIN_HEIGHT = 70;
};

}  // namespace kavri
