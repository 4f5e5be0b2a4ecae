/*
 * Keeps one process-wide set of slots behind a mutex. Each call copies the slots out under the
 * lock and runs the slot only after the lock is released. A slot may therefore call install() or
 * another hook without deadlocking on the non-recursive mutex.
 */
#include "services/KavriSessionFlowHooks.hpp"

namespace kavri {
namespace {

// Function-local statics are created on first use with thread-safe initialization, so the hooks
// work even when called during another translation unit's static initialization.
std::mutex& slotsMutex() {
    static std::mutex mutex;
    return mutex;
}

KavriSessionFlowHooks::Slots& installedSlots() {
    static KavriSessionFlowHooks::Slots slots;
    return slots;
}

}  // namespace

void KavriSessionFlowHooks::install(Slots slots) {
    std::lock_guard guard(slotsMutex());
    installedSlots() = std::move(slots);
}

KavriSessionFlowHooks::Slots KavriSessionFlowHooks::current() {
    std::lock_guard guard(slotsMutex());
    return installedSlots();
}

void KavriSessionFlowHooks::showNoConnectionPopup() {
    if (auto slot = current().showNoConnectionPopup) slot();
}

void KavriSessionFlowHooks::showSessionTimeoutPopup() {
    if (auto slot = current().showSessionTimeoutPopup) slot();
}

void KavriSessionFlowHooks::finishProcess() {
    if (auto slot = current().finishProcess) slot();
}

void KavriSessionFlowHooks::finalizeFinish(bool result) {
    if (auto slot = current().finalizeFinish) slot(result);
}

bool KavriSessionFlowHooks::showFinishScreen() {
    auto slot = current().showFinishScreen;
    // An empty slot yields the configuration default, true.
    return slot ? slot() : defaultShowFinishScreen;
}

int64_t KavriSessionFlowHooks::sessionTimeout() {
    auto slot = current().sessionTimeout;
    return slot ? slot() : defaultSessionTimeout;
}

}  // namespace kavri
