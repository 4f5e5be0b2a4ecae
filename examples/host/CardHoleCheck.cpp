/*
 * Checks whether the document the tracker follows lies inside the hole of the front-most
 * transparent card on screen. onTrackerResult runs on the tracking service's thread, drops missing
 * or failed results and hands the rest to the main queue, where check finds the card, takes its
 * mask rectangle in window coordinates, projects the four tracked corners to screen points and
 * reports the outcome through say_. The screen name and the two said flags are touched only on the
 * main queue, so each message is said at most once per showing of a screen.
 */
#include "CardHoleCheck.hpp"

#include <algorithm>
#include <cstdio>

#include "ScriptedUser.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "screens/ident_view/tracking/TrackingCardGeometry.hpp"

namespace kavri::host {
namespace {

// Formats with one decimal, e.g. a point at x 12 and y 340.5 becomes "(12.0, 340.5)"; the 48-char
// buffer holds two large doubles printed this way.
std::string described(const platform::Point& point) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", point.x, point.y);
    return text;
}

std::string described(const platform::Rect& rect) {
    char text[80];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f x %.1f)", rect.minX(), rect.minY(), rect.width(),
                  rect.height());
    return text;
}

}  // namespace

CardHoleCheck::CardHoleCheck(std::shared_ptr<platform::Window> window,
                             std::shared_ptr<KavriCaptureServiceProtocol> camera, Say say)
    : window_(std::move(window)), camera_(std::move(camera)), say_(std::move(say)) {}

void CardHoleCheck::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result || !result->successfull) return;
    // The shared result is captured, so it outlives the tracker's call; the weak pointer lets a
    // destroyed checker skip the check. weak_from_this needs this object to be owned by a
    // shared_ptr.
    platform::DispatchQueue::main().async([weak = weak_from_this(), result] {
        if (auto self = weak.lock()) self->check(*result);
    });
}

void CardHoleCheck::check(const KavriTrackingResult& result) {
    // The card in front: the hole a person holds the document in.
    const auto cards = platform::UiTestDriver::findAll(*window_, [](const platform::View& view) {
        return dynamic_cast<const KavriTransparentCardView*>(&view) && platform::UiTestDriver::isVisible(view);
    });
    if (cards.empty()) return;
    const auto& card = static_cast<const KavriTransparentCardView&>(*cards.back());
    // maskRect is in the card's own coordinates; converting it to the window's coordinates makes
    // it comparable with the projected corners.
    const platform::Rect hole = card.convertRect(card.maskRect(), window_.get());
    if (hole.width() <= 0 || hole.height() <= 0) return;  // a card not laid out yet

    std::string screen = documentScreenName(*window_);
    if (screen.empty()) screen = "a card screen";
    // A new screen name clears both flags, so returning to a screen, or moving to a new one,
    // allows each message once more.
    if (screen != screen_) {
        screen_ = screen;
        saidInside_ = saidOutside_ = false;
    }
    // The corners are projected from the camera's frame size and angle onto the main screen's
    // size, so they come out in screen points.
    const auto document = TrackedDocumentOnScreen::project(
        result, camera_->currentCameraDimensions(), camera_->cameraAngle(), platform::Screen::main().bounds().size);
    // Finds the first corner the hole does not contain; if none is found, all four are inside.
    const auto outside = std::find_if(document.points.begin(), document.points.end(),
                                      [&](const platform::Point& corner) { return !hole.contains(corner); });
    if (outside == document.points.end()) {
        // The inside and outside flags are independent, so one showing can report both a frame
        // inside and, later, a frame outside.
        if (!saidInside_) say_("tracked corners inside the card's hole on " + screen);
        saidInside_ = true;
    } else {
        if (!saidOutside_) {
            say_("tracked corners outside the card's hole on " + screen + ": " + described(*outside) + " beyond " +
                 described(hole));
        }
        saidOutside_ = true;
    }
}

}  // namespace kavri::host
