#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri::platform {
class Image;
}

namespace kavri {

/// The framework's own resource bundle as one shared object. Created once, safely for
/// concurrent first use, and read-only afterwards.
class KavriBundleHelper : public platform::Object {
public:
    static KavriBundleHelper& shared();

    /// The bundle that holds the framework's resources; never changes.
    const platform::Bundle& bundle;

    /// The framework's version: "CFBundleShortVersionString" of the bundle's information
    /// dictionary; none when it is missing or not a text.
    std::optional<std::string> frameworkVersion() const;

    /// The bundle's image of that name, at scale 1; none when the bundle lacks it or the name
    /// is refused (see acceptsResourceName). An image is read once and kept: the bundle does not
    /// change, images are immutable, and a screen that shows again needs no new decoding.
    std::shared_ptr<platform::Image> image(const std::string& name) const;

    /// Whether `name` may name a resource of a bundle: a plain file name, not empty, without a
    /// path separator ('/' or '\\') and without "..". Names come from the server's resources
    /// too, so a refused one is logged (with `kind`, "image", "animation", "GIF") and the
    /// loader treats it as a missing resource. Callable from any thread.
    static bool acceptsResourceName(const std::string& name, std::string_view kind);

private:
    KavriBundleHelper() : bundle(platform::Bundle::framework()) {}

    mutable std::mutex imagesMutex_;
    mutable std::map<std::string, std::shared_ptr<platform::Image>> images_;  // found images by name
};

}  // namespace kavri
