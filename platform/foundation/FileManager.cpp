#include "platform/foundation/FileManager.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace kavri::platform {

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

void FileManager::setDocumentDirectory(std::optional<std::filesystem::path> directory) {
    overridden_ = std::move(directory);
}

std::vector<std::filesystem::path> FileManager::documentDirectories() {
    std::filesystem::path directory;
    if (overridden_) {
        directory = *overridden_;
    } else if (const char* fromEnv = std::getenv("KAVRI_DOCUMENTS_DIR"); fromEnv && *fromEnv) {
        directory = fromEnv;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        directory = std::filesystem::path(home) / ".local/share/kavri/Documents";
    }
    if (directory.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory, ec)) return {};
    return {directory};
}

bool FileManager::write(const std::filesystem::path& path, std::string_view bytes, bool atomically) {
    const std::filesystem::path target =
        atomically ? path.parent_path() / (".kavri-tmp-" + std::to_string(::getpid()) + "-" + path.filename().string())
                   : path;
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            if (atomically) std::filesystem::remove(target, ignored);
            return false;
        }
    }
    if (!atomically) return true;
    std::error_code ec;
    std::filesystem::rename(target, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return false;
}

std::optional<std::vector<uint8_t>> FileManager::read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kavri::platform
