/*
 * Serves the framework bundle's version and images through one shared instance. Images are cached
 * by name in a mutex-guarded map after the first successful load, so later calls hand out the same
 * object.
 */
#include "theme/helper/KavriBundleHelper.hpp"

#include "basics/AppLog.hpp"
#include "platform/ui/Image.hpp"

namespace kavri {

KavriBundleHelper& KavriBundleHelper::shared() {
    // A function-local static is built on the first call, and concurrent first callers wait until
    // it is ready.
    static KavriBundleHelper instance;
    return instance;
}

std::optional<std::string> KavriBundleHelper::frameworkVersion() const {
    const auto& dictionary = bundle.infoDictionary();
    auto found = dictionary.find("CFBundleShortVersionString");
    if (found == dictionary.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::shared_ptr<platform::Image> KavriBundleHelper::image(const std::string& name) const {
    if (!acceptsResourceName(name, "image")) return nullptr;
    {
        // The lock covers only the lookup; the file is read and decoded outside it, so a slow load
        // never blocks lookups of other names.
        std::lock_guard guard(imagesMutex_);
        if (auto found = images_.find(name); found != images_.end()) return found->second;
    }
    auto path = bundle.imagePath(name);
    auto image = path ? platform::Image::fromFile(path->string()) : nullptr;
    if (!image) return nullptr;
    std::lock_guard guard(imagesMutex_);
    // If another thread stored this name in the meantime, try_emplace keeps that entry and returns
    // it, so all callers share one image.
    return images_.try_emplace(name, std::move(image)).first->second;
}

bool KavriBundleHelper::acceptsResourceName(const std::string& name, std::string_view kind) {
    if (platform::Bundle::isPlainFileName(name) && name.find("..") == std::string::npos) return true;
    AppLog::warn("KavriBundleHelper", "refused " + std::string(kind) + " name \"" + name +
                                          "\": a resource is named by a plain file name of the bundle");
    return false;
}

}  // namespace kavri
