#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "basics/ExternalLogProvider.hpp"

namespace kavri {

/// The door to the optional external log provider. Events and breadcrumbs reach the provider
/// only while `enabled()` and a provider is set; configuration calls reach it whenever one is set.
/// The provider is replaced on the main queue and read from any thread.
class ExtLog {
public:
    static bool enabled() { return true; }
    static std::shared_ptr<ExternalLogProvider> provider() { return providerSlot().load(); }
    static void setProvider(std::shared_ptr<ExternalLogProvider> provider) {
        providerSlot().store(std::move(provider));
    }

    static void d(const std::string& message) {
        withEventProvider([&](auto& p) { p.d(message); });
    }
    static void e(const std::string& message) {
        withEventProvider([&](auto& p) { p.e(message); });
    }
    static void w(const std::string& message) {
        withEventProvider([&](auto& p) { p.w(message); });
    }
    static void i(const std::string& message) {
        withEventProvider([&](auto& p) { p.i(message); });
    }
    static void remember(const std::string& category, const std::string& message, ExternalLogLevel level) {
        withEventProvider([&](auto& p) { p.remember(category, message, level); });
    }

    static void setTag(const std::string& name, const std::string& value) {
        if (auto p = provider()) p->setTag(name, value);
    }
    static void setEnvironment(const std::string& value) {
        if (auto p = provider()) p->setEnvironment(value);
    }
    static void setFingerprint(const std::vector<std::string>& value) {
        if (auto p = provider()) p->setFingerprint(value);
    }
    static void setUserId(const std::string& value) {
        if (auto p = provider()) p->setUserId(value);
    }
    static void setUserName(const std::string& value) {
        if (auto p = provider()) p->setUserName(value);
    }
    static void start() {
        if (auto p = provider()) p->start();
    }

private:
    static std::atomic<std::shared_ptr<ExternalLogProvider>>& providerSlot() {
        static std::atomic<std::shared_ptr<ExternalLogProvider>> slot;
        return slot;
    }
    template <typename Call>
    static void withEventProvider(Call call) {
        if (!enabled()) return;
        if (auto p = provider()) call(*p);
    }
};

}  // namespace kavri
