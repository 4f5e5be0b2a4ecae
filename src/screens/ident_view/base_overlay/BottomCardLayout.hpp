#pragma once

#include "platform/ui/View.hpp"

namespace kavri {

/// Where a bottom card sits on a full-screen overlay, and how the overlays that show one hide
/// it while a server message is on screen.
struct BottomCardLayout {
    /// Adds `card` to `root`: centred, 20 points in from each side, ending 30 points above the
    /// safe area's bottom, at least 120 points high on a small screen, 150 on a medium one and
    /// 200 on larger ones.
    static void addCard(platform::View& root, const std::shared_ptr<platform::View>& card);
    /// The card's minimum height on the main screen.
    static double minimumHeight();

    /// Registers `observer` with the framework's notification centre for "showNewMessageView"
    /// and "hideMessageView", from any thread: each hands `setHidden(true)` or `setHidden(false)`
    /// to the main queue. `setHidden` must hold its target weakly. Each call registers again;
    /// stopObserving() removes every registration of `observer`.
    static void observeMessageViews(const void* observer, const std::function<void(bool hidden)>& setHidden);
    static void stopObserving(const void* observer);
};

}  // namespace kavri
