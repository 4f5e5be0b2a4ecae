/*
 * Creates a uniquely named scratch folder per object from the process id and a process-wide
 * counter, and removes it with its contents on destruction.
 */
#include "TempDirectory.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace kavri::test {

TempDirectory::TempDirectory() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("kavri-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears a leftover folder of the same name first, such as one left by an earlier process with
    // this id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDirectory::write(const std::string& relativePath, const std::string& content) const {
    const auto file = path_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

}  // namespace kavri::test
