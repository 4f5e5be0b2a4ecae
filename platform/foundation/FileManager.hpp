#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kavri::platform {

/// The application's folders and whole-file reads and writes, after the platform's file manager.
class FileManager {
public:
    static FileManager& defaultManager();

    /// The user domain's document directories: one folder, created on first use, or none when
    /// it cannot be made. It is the folder set with setDocumentDirectory(), else the one named
    /// by the environment variable KAVRI_DOCUMENTS_DIR, else $HOME/.local/share/kavri/Documents.
    std::vector<std::filesystem::path> documentDirectories();
    /// Points the document directory elsewhere (tests use a temporary folder); nullopt returns
    /// to the default, an empty path makes the platform list no document directory.
    void setDocumentDirectory(std::optional<std::filesystem::path> directory);

    /// Writes `bytes` to `path`, replacing the file. Atomically: into a file beside it, then
    /// renamed into place, so a reader never sees half a file. False when the write fails.
    static bool write(const std::filesystem::path& path, std::string_view bytes, bool atomically);
    static std::optional<std::vector<uint8_t>> read(const std::filesystem::path& path);
    /// Whether `path` can be opened for reading, without reading it.
    static bool isReadableFile(const std::filesystem::path& path);
    /// The bytes of a regular file (links followed) of at most `maxBytes`; none for a device, a
    /// pipe, a folder, a missing file or a larger one, so that a path from outside can neither
    /// block the reader nor have it read without end.
    static std::optional<std::vector<uint8_t>> readRegularFile(const std::filesystem::path& path, size_t maxBytes);

private:
    std::optional<std::filesystem::path> overridden_;
};

}  // namespace kavri::platform
