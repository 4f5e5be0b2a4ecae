#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Window.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri::host {

/// Checks that the document the tracker follows lies where the user holds it, inside the hole of
/// the card the screen in front shows: every tracked frame's corners, mapped to the screen as the
/// tracking card maps them, against the hole of the front-most card on screen.
///
/// Once per showing of a document screen (documentScreenName(); "a card screen" for another one
/// with a card) it says "tracked corners inside the card's hole on <screen>" at the first frame
/// found inside, and "tracked corners outside the card's hole on <screen>: <corner> beyond <hole>"
/// at the first found outside (screen points).
///
/// Results arrive on the tracking service's thread; the check runs on the main queue.
class CardHoleCheck : public KavriTrackingServiceListener, public std::enable_shared_from_this<CardHoleCheck> {
public:
    using Say = std::function<void(const std::string& line)>;
    /// `window`: the host's key window; `camera`: the capture service whose frames are tracked.
    CardHoleCheck(std::shared_ptr<platform::Window> window, std::shared_ptr<KavriCaptureServiceProtocol> camera,
                  Say say);

    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    void check(const KavriTrackingResult& result);

    const std::shared_ptr<platform::Window> window_;
    const std::shared_ptr<KavriCaptureServiceProtocol> camera_;
    const Say say_;
    // Main queue only: the screen of the last check and what was said on its showing.
    std::string screen_;
    bool saidInside_ = false;
    bool saidOutside_ = false;
};

}  // namespace kavri::host
