#pragma once

#include <filesystem>
#include <string>

namespace kavri::test {

/// A fresh folder under the system's temporary directory, removed with everything in it when
/// the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes a file below the folder (creating its parent folders) and returns its path.
    std::filesystem::path write(const std::string& relativePath, const std::string& content) const;

private:
    std::filesystem::path path_;
};

}  // namespace kavri::test
