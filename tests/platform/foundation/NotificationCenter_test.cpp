/*
 * Checks NotificationCenter. Observers are keyed by an owner pointer and carry a handler, a name
 * and an optional sender filter. Posts reach them synchronously, in registration order. A
 * notification carries the posted object and a userInfo map of typed values. removeObserver drops
 * every registration of an owner, including those still waiting in a post that is already under
 * way.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavri::platform {
namespace {

// Any Object subclass can be a sender; two instances are used to show that filtering goes by
// identity.
struct Sender : Object {};

TEST(NotificationCenterTest, DeliversSynchronouslyToMatchingNameAndSenderInRegistrationOrder) {
    NotificationCenter center;
    auto sender = std::make_shared<Sender>();
    auto other = std::make_shared<Sender>();
    std::vector<std::string> calls;
    // Only the addresses of these ints matter: they are the owner keys that removeObserver uses.
    int a = 0, b = 0, c = 0;
    center.addObserver(
        &a, [&](const Notification&) { calls.push_back("any sender"); }, "ping");
    center.addObserver(
        &b, [&](const Notification&) { calls.push_back("filtered"); }, "ping", sender);
    center.addObserver(
        &c, [&](const Notification&) { calls.push_back("other name"); }, "pong");

    center.post("ping", sender);
    EXPECT_EQ(calls, (std::vector<std::string>{"any sender", "filtered"}));
    calls.clear();
    // A post from another sender reaches only the observer that has no sender filter.
    center.post("ping", other);
    EXPECT_EQ(calls, (std::vector<std::string>{"any sender"}));
}

TEST(NotificationCenterTest, CarriesObjectAndUserInfo) {
    NotificationCenter center;
    auto object = std::make_shared<Sender>();
    Notification received;
    int observer = 0;
    center.addObserver(
        &observer, [&](const Notification& n) { received = n; }, "info");
    center.post("info", object, {{"count", int64_t{3}}, {"text", std::string("x")}});
    EXPECT_EQ(received.object, object);
    EXPECT_EQ(std::get<int64_t>(received.userInfo.at("count")), 3);
    EXPECT_EQ(std::get<std::string>(received.userInfo.at("text")), "x");
}

TEST(NotificationCenterTest, RemoveObserverDropsEveryRegistrationEvenDuringDelivery) {
    NotificationCenter center;
    int first = 0, second = 0;
    int secondCalls = 0;
    center.addObserver(
        &first, [&](const Notification&) { center.removeObserver(&second); }, "n");
    center.addObserver(
        &second, [&](const Notification&) { ++secondCalls; }, "n");
    center.addObserver(
        &second, [&](const Notification&) { ++secondCalls; }, "m");
    center.post("n");
    EXPECT_EQ(secondCalls, 0);
    center.post("m");
    EXPECT_EQ(secondCalls, 0);
    // Of the three registrations, only the one owned by 'first' remains.
    EXPECT_EQ(center.registrationCount(), 1u);
}

}  // namespace
}  // namespace kavri::platform
