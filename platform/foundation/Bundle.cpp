/*
 * Finds resource files under one root folder and reads its two JSON tables once, at construction.
 * Every lookup first passes the requested name through isPlainFileName, then searches the root
 * and, for paths, its first-level folders. A missing or unparsable table becomes an empty object,
 * so lookups in it find nothing. The two shared bundles are function-local statics whose folder is
 * chosen from the environment on the first call.
 */
#include "platform/foundation/Bundle.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/foundation/FileManager.hpp"

#ifndef KAVRI_RESOURCE_DIR
#define KAVRI_RESOURCE_DIR "resources"
#endif

namespace kavri::platform {

namespace {

nlohmann::json readJsonObject(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return nlohmann::json::object();
    // Without exceptions a parse failure yields a discarded value, which is not an object and so
    // becomes the empty object.
    auto parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

Bundle::Bundle(std::filesystem::path root)
    : root_(std::move(root)),
      info_(readJsonObject(root_ / "Info.json")),
      strings_(readJsonObject(root_ / "Localizable.json")) {}

const Bundle& Bundle::framework() {
    // The environment is read only on the first call; a later change to KAVRI_RESOURCE_DIR has no
    // effect.
    static const Bundle bundle([] {
        const char* overridden = std::getenv("KAVRI_RESOURCE_DIR");
        return std::filesystem::path(overridden && *overridden ? overridden : KAVRI_RESOURCE_DIR);
    }());
    return bundle;
}

Bundle& Bundle::main() {
    static Bundle bundle([] {
        const char* overridden = std::getenv("KAVRI_MAIN_BUNDLE_DIR");
        if (overridden && *overridden) return std::filesystem::path(overridden);
        std::error_code ec;
        auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        // If the program's link cannot be read, the current folder is used; if that fails as well,
        // the root is an empty path.
        return ec ? std::filesystem::current_path(ec) : program.parent_path();
    }());
    return bundle;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    auto found = info_.find("CFBundleIdentifier");
    if (found == info_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool Bundle::isPlainFileName(const std::string& name) {
    // The separator set is built with an explicit length of three so that NUL is part of it; a
    // plain literal would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name,
                                                             const std::string& extension) const {
    const std::string fileName = extension.empty() ? name : name + "." + extension;
    // Both are checked because the extension alone could carry a separator: name "a" with
    // extension "../b" gives "a.../b".
    if (!isPlainFileName(name) || !isPlainFileName(fileName)) return std::nullopt;
    if (isRegularFile(root_ / fileName)) return root_ / fileName;
    std::error_code ec;
    // Subfolders come in the directory iterator's order, so with the same file in two folders
    // either may be found. An error on any entry ends the search.
    for (std::filesystem::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && isRegularFile(it->path() / fileName)) return it->path() / fileName;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Bundle::dataAsset(const std::string& name) const {
    if (!isPlainFileName(name)) return std::nullopt;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root_ / "assets", ec), end; !ec && it != end; it.increment(ec)) {
        // Compared by stem, so name "logo" matches assets/logo.png, while assets/logo.tar.gz has
        // stem "logo.tar" and does not.
        if (it->is_regular_file(ec) && it->path().stem().string() == name) return FileManager::read(it->path());
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Bundle::imagePath(const std::string& name) const {
    return pathForResource(name, "png");
}

std::string Bundle::localizedString(const std::string& key, const std::string& value) const {
    auto found = strings_.find(key);
    if (found != strings_.end() && found->is_string()) return found->get<std::string>();
    return value.empty() ? key : value;
}

}  // namespace kavri::platform
