/*
 * Checks that readRegularFile returns bytes only for a regular file, or a link to one, whose size
 * is at most the given limit. It returns nothing for larger files, endless devices, FIFOs, folders
 * and missing paths.
 */
#include "platform/foundation/FileManager.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDirectory.hpp"

namespace kavri::platform {
namespace {

TEST(FileManagerTest, OnlyRegularFilesUpToTheLimitAreRead) {
    test::TempDirectory dir;
    const auto small = dir.write("small.json", "0123456789");
    const auto large = dir.write("large.json", std::string(11, 'x'));
    const auto pipe = dir.path() / "pipe";
    // A FIFO with no writer blocks an ordinary open for reading, so this case requires
    // readRegularFile to refuse it without hanging.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(small, dir.path() / "link.json");

    struct Case {
        const char* name;
        std::filesystem::path path;
        bool read;
    };
    const Case cases[] = {
        {"regular file at the limit", small, true},
        {"link to a regular file", dir.path() / "link.json", true},
        {"regular file above the limit", large, false},
        {"endless device", "/dev/zero", false},
        {"pipe without a writer", pipe, false},
        {"folder", dir.path(), false},
        {"missing file", dir.path() / "missing.json", false},
    };
    for (const auto& c : cases) {
        // The limit of 10 equals the small file's length, so the bound is inclusive and 11 bytes
        // are refused.
        const auto bytes = FileManager::readRegularFile(c.path, 10);
        EXPECT_EQ(bytes.has_value(), c.read) << c.name;
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789") << c.name;
        }
    }
}

}  // namespace
}  // namespace kavri::platform
