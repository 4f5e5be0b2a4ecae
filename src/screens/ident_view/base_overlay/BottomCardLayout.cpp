/*
 * Places a bottom card on an overlay's root view with a screen-dependent minimum height. It also
 * relays the two message-view notifications to a caller's hide callback on the main queue.
 * observeMessageViews and stopObserving are paired by the same observer pointer.
 */
#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"

#include "basics/KavriNotificationCenter.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

// Checked in order from small to medium, so a screen that counts as both gets 120.
double BottomCardLayout::minimumHeight() {
    if (UIScreenExtension::isSmallPhoneScreen()) return 120;
    if (UIScreenExtension::isMediumPhoneScreen()) return 150;
    return 200;
}

void BottomCardLayout::addCard(platform::View& root, const std::shared_ptr<platform::View>& card) {
    card->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(card);
    // Centring plus a 20-point leading inset also gives a 20-point trailing inset without a
    // trailing constraint. The −30 places the card's bottom above the safe area's bottom.
    platform::LayoutConstraint::activate(
        {card->centerXAnchor().constraint(root.centerXAnchor()),
         card->leadingAnchor().constraint(root.leadingAnchor(), 20),
         card->bottomAnchor().constraint(root.safeAreaLayoutGuide().bottomAnchor(), -30),
         card->heightAnchor().constraintGreaterThanOrEqual(minimumHeight())});
}

void BottomCardLayout::observeMessageViews(const void* observer, const std::function<void(bool hidden)>& setHidden) {
    auto& center = KavriNotificationCenter::shared();
    // Builds one handler per fixed hidden value. Each handler posts asynchronously to the main
    // queue, so setHidden runs later even when the notification is posted on main.
    const auto handOver = [setHidden](bool hidden) {
        return [setHidden, hidden](const platform::Notification&) {
            platform::DispatchQueue::main().async([setHidden, hidden] { setHidden(hidden); });
        };
    };
    // Each call adds two registrations: a new message hides the card, and hiding the message shows
    // it again.
    center.addObserver(observer, handOver(true), Notifications::showNewMessageView, nullptr);
    center.addObserver(observer, handOver(false), Notifications::hideMessageView, nullptr);
}

void BottomCardLayout::stopObserving(const void* observer) {
    KavriNotificationCenter::shared().removeObserver(observer);
}

}  // namespace kavri
