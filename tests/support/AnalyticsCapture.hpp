#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics/AnalyticsClient.hpp"

namespace kavri::test {

/// Starts the shared analytics client on a memory transport and reads back the event names
/// recorded since.
class AnalyticsCapture {
public:
    AnalyticsCapture() : transport_(std::make_shared<platform::MemoryAnalyticsTransport>()) {
        auto& client = platform::AnalyticsClient::shared();
        client.flush();
        client.setTransport(transport_);
        platform::AnalyticsConfig config;
        config.appKey = "test";
        config.host = "https://analytics.test";
        config.deviceID = "device";
        client.start(config);
    }
    /// Every event as the client sent it ("key", "segmentation" and, for a timed event, its
    /// "duration" in seconds), in recording order.
    std::vector<nlohmann::json> recorded() const {
        platform::AnalyticsClient::shared().flush();
        std::vector<nlohmann::json> result;
        for (const auto& batch : transport_->sent()) {
            auto body = nlohmann::json::parse(batch.body, nullptr, false);
            if (!body.is_object() || !body.contains("events")) continue;
            for (const auto& event : body["events"]) result.push_back(event);
        }
        return result;
    }
    /// Event names in recording order, with their segmentation.
    std::vector<std::pair<std::string, nlohmann::json>> eventsWithSegmentation() const {
        std::vector<std::pair<std::string, nlohmann::json>> result;
        for (const auto& event : recorded()) {
            result.emplace_back(event.value("key", ""), event.value("segmentation", nlohmann::json()));
        }
        return result;
    }
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (auto& [name, segmentation] : eventsWithSegmentation()) names.push_back(name);
        return names;
    }
    std::shared_ptr<platform::MemoryAnalyticsTransport> transport() const { return transport_; }

private:
    std::shared_ptr<platform::MemoryAnalyticsTransport> transport_;
};

}  // namespace kavri::test
