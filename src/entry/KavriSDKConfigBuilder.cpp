/*
 * Collects features to enable and to disable, in call order, and builds a new config from them
 * each time build is called.
 */
#include "kavri/KavriSDKConfigBuilder.hpp"

namespace kavri {

KavriSDKConfigBuilder& KavriSDKConfigBuilder::enable(KavriSDKFeature feature) {
    featuresToEnable.push_back(feature);
    return *this;
}

KavriSDKConfigBuilder& KavriSDKConfigBuilder::disable(KavriSDKFeature feature) {
    featuresToDisable.push_back(feature);
    return *this;
}

std::shared_ptr<KavriSDKConfig> KavriSDKConfigBuilder::build() const {
    auto config = std::make_shared<KavriSDKConfig>();
    for (auto feature : featuresToEnable) config->enableFeature(feature);
    // Disables run after all enables, so where both lists name a feature, the disable call on the
    // config comes last.
    for (auto feature : featuresToDisable) config->disableFeature(feature);
    return config;
}

}  // namespace kavri
