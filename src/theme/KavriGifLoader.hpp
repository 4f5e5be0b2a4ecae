#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Object.hpp"
#include "theme/extension/UIImageGifExtension.hpp"

namespace kavri {

/// Decodes the framework's GIF data assets off the main thread and keeps every decoded asset
/// for the life of the process; a request for an asset that another request is decoding waits
/// for that decoding. The cache is shared by all loaders; loaders carry no state of their own.
class KavriGifLoader : public platform::Object {
public:
    using Completion = std::function<void(std::optional<DecodedGif>)>;

    /// Returns at once. The completion (when given) runs exactly once: on the calling thread
    /// before returning for a cached asset, otherwise on the global queue once the asset is
    /// decoded or the decoding it waited for has ended (none when decoding failed).
    virtual void loadGifAssetFile(const std::string& assetFile, Completion onComplete);

private:
    /// Decodes the framework bundle's data asset of that name.
    static std::optional<DecodedGif> decodeAsset(const std::string& assetFile);
};

}  // namespace kavri
