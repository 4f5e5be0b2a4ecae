/*
 * Reads one boolean build flag from a bundle's information dictionary at construction; the default
 * constructor uses the shared bundle helper's bundle.
 */
#include "entry/KavriBuildConfig.hpp"

#include <algorithm>
#include <string>

#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

KavriBuildConfig::KavriBuildConfig() : KavriBuildConfig(KavriBundleHelper::shared().bundle) {}

KavriBuildConfig::KavriBuildConfig(const platform::Bundle& bundle) {
    const auto& info = bundle.infoDictionary();
    auto found = info.find("isTestUIButtonEnabled");
    // A missing key or a non-string value leaves the flag at its default, false.
    if (found == info.end() || !found->is_string()) return;
    auto value = found->get<std::string>();
    value.erase(std::remove(value.begin(), value.end(), '\\'), value.end());
    isTestUIButtonEnabled = value == "TRUE";
}

}  // namespace kavri
