#pragma once

#include <memory>

#include "platform/ui/Renderer.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri::test {

/// An overlay on a window of the main screen's profile (its safe area included), shown the way
/// the presenter shows it: createView for the window's bounds, added, then onShow.
struct OverlayScreen {
    explicit OverlayScreen(const std::shared_ptr<KavriOverlayView>& overlay) : overlay(overlay) {
        window = platform::Window::make();
        root = overlay->createView(window->bounds());
        window->addSubview(root);
        overlay->onShow(nullptr);
        window->layoutIfNeeded();
    }

    /// The whole screen at `scale` pixels per point.
    std::shared_ptr<platform::Image> render(double scale = 1) const {
        return platform::Renderer::render(*window, scale);
    }
    /// A view's frame in screen coordinates.
    platform::Rect frameOf(const platform::View& view) const { return view.convertRect(view.bounds(), window.get()); }

    std::shared_ptr<KavriOverlayView> overlay;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> root;
};

}  // namespace kavri::test
