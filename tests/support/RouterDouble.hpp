#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri::test {

/// A router that records what the session flow asks of it and, like the screens' router, hands
/// the end of a flow to the entry object on the main queue and clears the shared slot.
class RouterDouble : public KavriUIRouterProtocol {
public:
    /// Installs a new double as the shared router and as the factory's product.
    static std::shared_ptr<RouterDouble> install() {
        auto router = std::make_shared<RouterDouble>();
        sharedInstance() = router;
        factory() = [router] { return router; };
        return router;
    }
    static void uninstall() {
        sharedInstance() = nullptr;
        factory() = nullptr;
    }

    void beginFlow(std::shared_ptr<platform::ViewController>, const std::string& token) override {
        begunWith.push_back(token);
    }
    void finishFlow(KavriSDK::IdentResult identResult, const std::string& message) override {
        finished.emplace_back(identResult, message);
        sharedInstance() = nullptr;
        platform::DispatchQueue::main().async(
            [identResult, message] { KavriSDK::shared().finish(identResult, message); });
    }
    void showNoConnectionPopup() override { ++noConnectionPopups; }
    void showSessionTimeoutPopup() override { ++sessionTimeoutPopups; }
    void showCameraSettingPopup() override { ++cameraSettingPopups; }
    void showAbortPopup(bool enableSendAPICancel) override { abortPopups.push_back(enableSendAPICancel); }

    std::vector<std::string> begunWith;
    std::vector<std::pair<KavriSDK::IdentResult, std::string>> finished;
    int noConnectionPopups = 0;
    int sessionTimeoutPopups = 0;
    int cameraSettingPopups = 0;
    /// The server-cancel flag of every abort popup asked for.
    std::vector<bool> abortPopups;
};

}  // namespace kavri::test
