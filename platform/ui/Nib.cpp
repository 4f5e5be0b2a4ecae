/*
 * Keeps a process-wide map from layout names to builders. Registering replaces any builder under
 * the same name and ignores null builders; instantiate runs the named builder with the owner.
 */
#include "platform/ui/Nib.hpp"

#include "platform/ui/View.hpp"

namespace kavri::platform {

std::map<std::string, Nib::Builder>& Nib::registry() {
    // A function-local static, created on first use.
    static std::map<std::string, Builder> builders;
    return builders;
}

void Nib::registerNib(const std::string& name, Builder builder) {
    if (builder) registry()[name] = std::move(builder);
}

bool Nib::exists(const std::string& name) {
    return registry().count(name) > 0;
}

std::vector<std::shared_ptr<View>> Nib::instantiate(const std::string& name, Object* owner) {
    auto it = registry().find(name);
    if (it == registry().end()) return {};
    auto builder = it->second;  // a builder may load further layouts
    return builder(owner);
}

void Nib::unregisterNib(const std::string& name) {
    registry().erase(name);
}

}  // namespace kavri::platform
