#include "theme/extension/UIFontExtension.hpp"

#include "basics/AppLog.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/FontRegistry.hpp"

namespace kavri {

std::optional<std::string> UIFontExtension::registerFont(const std::filesystem::path& file) {
    if (!platform::FileManager::isReadableFile(file)) {
        AppLog::printLine("Could not create font data provider for " + platform::URL::fileURL(file).absoluteString() +
                          ".");
        return std::nullopt;
    }
    // The registry answers with the name it already knows for a font registered before.
    return platform::FontRegistry::shared().registerFont(file.string());
}

}  // namespace kavri
