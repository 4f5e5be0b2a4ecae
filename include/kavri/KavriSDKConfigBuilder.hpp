#pragma once

#include <memory>
#include <vector>

#include "kavri/KavriSDKConfig.hpp"
#include "kavri/KavriSDKFeature.hpp"

namespace kavri {

/// Builds a configuration from the defaults and lists of features to switch on and off. A
/// feature both enabled and disabled ends disabled.
class KavriSDKConfigBuilder {
public:
    KavriSDKConfigBuilder& enable(KavriSDKFeature feature);
    KavriSDKConfigBuilder& disable(KavriSDKFeature feature);
    std::shared_ptr<KavriSDKConfig> build() const;

    /// In call order, duplicates kept.
    std::vector<KavriSDKFeature> featuresToEnable;
    std::vector<KavriSDKFeature> featuresToDisable;
};

}  // namespace kavri
