/*
 * Reads the framework bundle's short version string and loads its images, through the one shared
 * helper.
 */
#include "presentation/helper/KavriBundleHelper.hpp"

#include "platform/ui/Image.hpp"

namespace kavri {

KavriBundleHelper& KavriBundleHelper::shared() {
    static KavriBundleHelper instance;
    return instance;
}

std::optional<std::string> KavriBundleHelper::frameworkVersion() const {
    const auto& dictionary = bundle.infoDictionary();
    auto found = dictionary.find("CFBundleShortVersionString");
    // Returns nothing when the info dictionary lacks the key or holds a value there that is not a
    // string.
    if (found == dictionary.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::shared_ptr<platform::Image> KavriBundleHelper::image(const std::string& name) const {
    auto path = bundle.imagePath(name);
    // An image with no path in the bundle yields nullptr; otherwise it is loaded from that file.
    return path ? platform::Image::fromFile(path->string()) : nullptr;
}

}  // namespace kavri
