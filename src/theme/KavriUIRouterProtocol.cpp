/*
 * Keeps one router in a static slot. shared() fills an empty slot from the installed factory, and
 * sharedInstance() exposes the slot itself for setting and clearing.
 */
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

std::shared_ptr<KavriUIRouterProtocol>& KavriUIRouterProtocol::sharedInstance() {
    static std::shared_ptr<KavriUIRouterProtocol> instance;
    return instance;
}

KavriUIRouterProtocol::Factory& KavriUIRouterProtocol::factory() {
    static Factory make;
    return make;
}

std::shared_ptr<KavriUIRouterProtocol> KavriUIRouterProtocol::shared() {
    auto& slot = sharedInstance();
    // A factory that returns null leaves the slot empty, so the next call asks it again.
    if (!slot && factory()) slot = factory()();
    return slot;
}

}  // namespace kavri
