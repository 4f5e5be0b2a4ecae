/*
 * Gives the one shared KeyboardManager, created on first use.
 */
#include "platform/ui/KeyboardManager.hpp"

namespace kavri::platform {

KeyboardManager& KeyboardManager::shared() {
    static KeyboardManager instance;
    return instance;
}

}  // namespace kavri::platform
