#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"

namespace kavri::test {

/// Writes `root` as `<folder>/<name>-<width>x<height>.png` at the profile's scale, for a person
/// to look at, and returns it rendered at scale 1 for pixel probes in points.
inline std::shared_ptr<platform::Image> writeProfilePicture(platform::View& root, const std::filesystem::path& folder,
                                                            const std::string& name,
                                                            const platform::DeviceProfile& profile) {
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + "-" + std::to_string(int(profile.size.width)) + "x" +
                                std::to_string(int(profile.size.height)) + ".png");
    EXPECT_TRUE(platform::Renderer::writePng(root, profile.scale, path.string()));
    return platform::Renderer::render(root, 1);
}

/// Writes `view` as `<kind>/<profile>/<name>.png` below the working folder (the build folder) at
/// the profile's scale, for a person to look at, and checks that a picture was written.
inline void writeGalleryPicture(platform::View& view, const std::string& kind, const std::string& name,
                                const platform::DeviceProfile& profile) {
    const auto folder = std::filesystem::current_path() / kind / profile.name;
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".png");
    ASSERT_TRUE(platform::Renderer::writePng(view, profile.scale, path.string())) << path;
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
}

}  // namespace kavri::test
