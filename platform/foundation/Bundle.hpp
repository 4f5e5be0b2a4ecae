#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kavri::platform {

/// A resource bundle: a folder of resources with an information dictionary ("Info.json") and a
/// default localisation table ("Localizable.json", key -> text), after the platform's bundle.
///
/// Resources are found by plain file name in the bundle's root and in its first-level folders
/// (animations/, images/, gifs/, fonts/, ...). A name that is not a plain file name (empty, ".",
/// "..", or holding a path separator) is never looked up, so outside input cannot reach files
/// outside the bundle. Read-only after construction, so usable from any thread.
class Bundle {
public:
    explicit Bundle(std::filesystem::path root);

    /// The framework's own bundle: the folder named by the environment variable KAVRI_RESOURCE_DIR
    /// when it is set, else the resources/ folder the framework was built with.
    static const Bundle& framework();
    /// The host application's bundle: the folder named by KAVRI_MAIN_BUNDLE_DIR when set, else
    /// the folder of the running program. Tests may assign another bundle (main thread only).
    static Bundle& main();

    const std::filesystem::path& root() const { return root_; }

    /// The file "<name>.<extension>" (or "<name>" for an empty extension), if the bundle holds it.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& extension) const;
    /// The bytes of a named data asset: a file of the assets/ folder whose name without its
    /// extension is `name`.
    std::optional<std::vector<uint8_t>> dataAsset(const std::string& name) const;
    /// The PNG file of a named image.
    std::optional<std::filesystem::path> imagePath(const std::string& name) const;

    /// The information dictionary; an empty object when the bundle has none or it does not parse.
    const nlohmann::json& infoDictionary() const { return info_; }
    /// "CFBundleIdentifier" of the information dictionary when it is a text.
    std::optional<std::string> bundleIdentifier() const;
    /// The text of `key` in the default localisation table; `value` when the table has no entry
    /// and `value` is not empty, else the key itself.
    std::string localizedString(const std::string& key, const std::string& value = "") const;

    /// True for a plain file name: not empty, not "." or "..", no '/', '\\' or NUL.
    static bool isPlainFileName(const std::string& name);

private:
    std::filesystem::path root_;
    nlohmann::json info_;
    nlohmann::json strings_;
};

}  // namespace kavri::platform
