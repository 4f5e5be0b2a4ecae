/*
 * Resolves the document folder and does whole-file reads and writes on a POSIX file system. The
 * shared manager holds one override path, consulted before the environment; the file operations
 * are static and keep no state. A write can go through a temporary sibling file that is then
 * renamed over the target. readRegularFile bounds what it reads by checking the kind and size of
 * the opened descriptor.
 */
#include "platform/foundation/FileManager.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // An empty override, or no environment variable that names a folder, leaves no document
    // directory.
    if (directory.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // The error from create_directories is ignored; the folder is accepted whenever it exists
    // afterwards, including when it was already there.
    if (!std::filesystem::is_directory(directory, ec)) return {};
    return {directory};
}

bool FileManager::write(const std::filesystem::path& path, std::string_view bytes, bool atomically) {
    // The temporary file sits in the same folder, with the process id in its name. The rename
    // therefore stays within one file system, and two processes writing the same path do not share
    // a temporary.
    const std::filesystem::path target =
        atomically ? path.parent_path() / (".kavri-tmp-" + std::to_string(::getpid()) + "-" + path.filename().string())
                   : path;
    {
        // The inner scope closes the stream before the rename, so every written byte is in the
        // file when it takes the target's name.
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

bool FileManager::isReadableFile(const std::filesystem::path& path) {
    return static_cast<bool>(std::ifstream(path, std::ios::binary));
}

std::optional<std::vector<uint8_t>> FileManager::readRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    // Non-blocking, so that opening a pipe does not wait for a writer; the kind is checked on
    // the opened file, not on the name, which could change in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes) {
        // One byte more than its size tells a file that grew since fstat: refused as well.
        std::vector<uint8_t> content(static_cast<size_t>(info.st_size) + 1);
        size_t length = 0;
        while (length < content.size()) {
            const ssize_t got = ::read(fd, content.data() + length, content.size() - length);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            length += static_cast<size_t>(got);
        }
        // With st_size 10, reading 11 bytes fails this test and gives none, while 10 bytes or
        // fewer are kept. An empty file gives an empty vector.
        if (length <= static_cast<size_t>(info.st_size)) {
            content.resize(length);
            bytes = std::move(content);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace kavri::platform
