#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Control.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/View.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

class KavriOverlayView;

/// Small helpers the overlay layouts share.
struct OverlayLayouts {
    /// The root view of a full-screen layout: clear, following its superview's size.
    static std::shared_ptr<platform::View> makeRoot();
    /// Loads the overlay's layout, gives the root view `frame` and flexible size, and returns it
    /// (none when the layout is unknown).
    static std::shared_ptr<platform::View> loadRoot(KavriOverlayView& overlay, const platform::Rect& frame);
    /// A tap on `view` runs `action`; `view` becomes interactive.
    static void onTap(platform::View& view, std::function<void()> action);
    /// Makes the layout's cross the close control: the configured close animation laid over it
    /// as a button that runs `onAnimatedTap` (returned; the cross is hidden), or, without one,
    /// the cross itself tinted in `tint`. Both carry the close label.
    static std::shared_ptr<KavriLottieButton> setupCloseButton(const std::shared_ptr<platform::ImageView>& cross,
                                                               KavriStyle::Color tint,
                                                               std::function<void()> onAnimatedTap);
    /// Registers a layout the first time it is needed.
    static void registerLayout(
        const std::string& name,
        const std::function<std::vector<std::shared_ptr<platform::View>>(platform::Object*)>& builder);
    /// Connects `button`'s touch-up-inside to an action of the overlay that owns the layout, as a
    /// layout connects its buttons; the connection holds the overlay weakly.
    template <typename Overlay>
    static void connect(platform::Control& button, Overlay& overlay, void (Overlay::*action)(platform::Object*)) {
        std::weak_ptr<KavriOverlayView> weakOverlay = overlay.weak_from_this();
        button.addTarget(
            &overlay,
            [weakOverlay, action](platform::Control& sender) {
                if (auto self = std::dynamic_pointer_cast<Overlay>(weakOverlay.lock())) ((*self).*action)(&sender);
            },
            platform::touchUpInside);
    }
    /// Makes `owner` the data source and both delegates of `table`.
    template <typename Owner>
    static void serveTable(platform::TableView& table, const std::shared_ptr<Owner>& owner) {
        table.dataSource = std::static_pointer_cast<platform::TableViewDataSource>(owner);
        table.tableDelegate = std::static_pointer_cast<platform::TableViewDelegate>(owner);
        table.delegate = std::static_pointer_cast<platform::TableViewDelegate>(owner);
    }
    /// `view` in a clear holder `trailingPadding` points wider, for a text field's right view:
    /// the field puts its right view flush with its edge, where a rounded field would cut it.
    static std::shared_ptr<platform::View> paddedRightView(const std::shared_ptr<platform::View>& view,
                                                           double trailingPadding);
    /// A new image view showing `image` aspect-filled, behind every other subview of `root` and
    /// covering it (by constraints).
    static std::shared_ptr<platform::ImageView> addBackdropImage(platform::View& root,
                                                                 std::shared_ptr<platform::Image> image);
    /// A rounded, dark, semi-transparent panel across `root` (`inset` points from its sides)
    /// holding one centred white text; the earlier instruction screens' look.
    static std::pair<std::shared_ptr<platform::View>, std::shared_ptr<platform::Label>> darkTextPanel(
        platform::View& root, double inset);
};

}  // namespace kavri
