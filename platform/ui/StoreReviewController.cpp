/*
 * Keeps one process-wide review state behind a function-local static: an availability flag and the
 * times of requests. A request is stamped with the current clock only while the state is
 * available, and reset puts the defaults back.
 */
#include "platform/ui/StoreReviewController.hpp"

namespace kavri::platform {

namespace {

struct ReviewState {
    bool available = true;
    std::vector<TimePoint> requests;
};

ReviewState& state() {
    static ReviewState shared;
    return shared;
}

}  // namespace

void StoreReviewController::requestReview() {
    if (state().available) state().requests.push_back(currentClock().now());
}

bool StoreReviewController::isAvailable() {
    return state().available;
}

void StoreReviewController::setAvailable(bool available) {
    state().available = available;
}

const std::vector<TimePoint>& StoreReviewController::requests() {
    return state().requests;
}

void StoreReviewController::reset() {
    // Assigning a fresh struct clears the recorded requests and sets available back to true
    // together.
    state() = ReviewState{};
}

}  // namespace kavri::platform
