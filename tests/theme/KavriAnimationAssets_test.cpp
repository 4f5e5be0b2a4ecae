/*
 * Tests how KavriAnimationAssets maps animation keys to sources: built-in defaults, values from
 * the server, and inline JSON written as files into the documents directory. The fixture points
 * the documents directory at a fresh temporary folder and resets the assets before and after each
 * test, so every test starts from the defaults with an empty folder. documentFiles lists what was
 * written there, sorted so that comparisons do not depend on directory order.
 */
#include "theme/KavriAnimationAssets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "ManualClockFixture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"

namespace kavri {
namespace {

using Key = AssetAnimationKey;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class KavriAnimationAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the documents directory at the temporary folder before the reset, so the test
        // never touches a real one.
        platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
        KavriAnimationAssets::reset();
    }
    void TearDown() override {
        KavriAnimationAssets::reset();
        // Clears the override so later tests do not inherit a folder that is about to be removed.
        platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
    }
    std::vector<std::string> documentFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documents.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDirectory documents;
};

TEST_F(KavriAnimationAssetsTest, KeysAndDefaults) {
    // 25 keys exist, but only 23 have a built-in source: the warning and arrow-left keys start
    // with none.
    EXPECT_EQ(AssetAnimationKeys::allCases().size(), 25u);
    EXPECT_EQ(AssetAnimationKeys::rawValue(Key::kavri_platform_global_animationUrl_loading), "animation_loading.json");
    EXPECT_EQ(AssetAnimationKeys::fromRawValue("animation_driversLicense.json"),
              Key::kavri_platform_document_capture_v2_instruction_animationUrl_driverLicense);
    // Lookup accepts a key's raw value; for the arrow-left key that raw value is its case name,
    // while the loading key's case name is not accepted.
    EXPECT_EQ(AssetAnimationKeys::fromRawValue("kavri_platform_liveness_animationUrl_arrowLeft"),
              Key::kavri_platform_liveness_animationUrl_arrowLeft);
    EXPECT_FALSE(AssetAnimationKeys::fromRawValue("kavri_platform_global_animationUrl_loading"));

    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_loading), "loading");
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_recapture_iamge_animationUrl_button), "retake_photo_btn");
    EXPECT_FALSE(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_warning));
    EXPECT_FALSE(KavriAnimationAssets::asset(Key::kavri_platform_liveness_animationUrl_arrowLeft));
    EXPECT_EQ(KavriAnimationAssets::assets().size(), 23u);
}

TEST_F(KavriAnimationAssetsTest, UrlSourcesAreKeptUnchanged) {
    const std::string remote = "https://cdn.example.test/anim/loading.json?v=2";
    // Only string values are used: the number and the object leave their keys at the defaults,
    // while a remote URL and a plain name are taken verbatim and nothing is written to disk.
    KavriAnimationAssets::setAssets({{"animation_loading.json", remote},
                                     {"kavri_platform_liveness_animationUrl_arrowLeft", "left_arrow"},
                                     {"animation_checkmark.json", 12},
                                     {"animation_close.json", {{"v", "5"}}}});
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_loading), remote);
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_liveness_animationUrl_arrowLeft), "left_arrow");
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_checkmark), "checkmark");
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_close), "close_X_btn");
    EXPECT_TRUE(documentFiles().empty());
}

TEST_F(KavriAnimationAssetsTest, FileSourcesFromTheServerAreKeptOnlyWhenTheFrameworkStoredThem) {
    // An inline animation stored under one key, then named by its file URL for another.
    KavriAnimationAssets::setAssets({{"animation_checkmark.json", R"({"v":"5.7.4","layers":[]})"}});
    // stored is the file URL of the framework's own copy, the one file source the cases below
    // accept.
    const auto stored = KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_checkmark);
    ASSERT_TRUE(stored);
    const auto unstored = documents.write("placed_by_someone_else.json", "{}");

    struct Case {
        std::string source;
        std::optional<std::string> kept;  // none: the key keeps its built-in default
    };
    // Every file URL other than the stored one is refused, including a file placed in the
    // documents folder by someone else and a path that climbs out of it, as are ftp and http;
    // https and plain names are kept.
    const Case cases[] = {
        {"file:///dev/zero", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {platform::URL::fileURL(unstored).absoluteString(), std::nullopt},
        {platform::URL::fileURL(documents.path() / ".." / ".." / "etc" / "passwd").absoluteString(), std::nullopt},
        {"ftp://cdn.example.test/loading.json", std::nullopt},
        {"http://cdn.example.test/loading.json", std::nullopt},
        {*stored, *stored},
        {"https://cdn.example.test/loading.json", "https://cdn.example.test/loading.json"},
        {"checkmark", "checkmark"},
    };
    for (const auto& c : cases) {
        // Resets for each case so that each source is judged against the defaults alone.
        KavriAnimationAssets::reset();
        KavriAnimationAssets::setAssets({{"animation_loading.json", c.source}});
        EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_loading),
                  c.kept.value_or("loading"))
            << c.source;
    }
}

TEST_F(KavriAnimationAssetsTest, InlineJsonIsStoredUnderTheCaseName) {
    const std::string json = R"({"v":"5.7.4","layers":[]})";
    KavriAnimationAssets::setAssets({{"animation_checkmark.json", json}});
    // The file is named after the key's case name, not the server's file name, and holds the JSON
    // verbatim.
    const auto file = documents.path() / "kavri_platform_global_animationUrl_checkmark.json";
    EXPECT_EQ(readFile(file), json);
    auto source = KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_checkmark);
    ASSERT_TRUE(source);
    EXPECT_EQ(*source, platform::URL::fileURL(file).absoluteString());
    EXPECT_EQ(platform::URL::fromString(*source)->filePath(), file);
}

TEST_F(KavriAnimationAssetsTest, AnEmptyServerValueLeavesTheKeyWithoutASource) {
    // A named animation of an earlier session, which an empty value drops too.
    KavriAnimationAssets::setAssets({{"animation_PASSPORT.json", "{\"v\":1}"}});
    ASSERT_TRUE(KavriAnimationAssets::lottieAsset("animation_PASSPORT"));
    const auto filesBefore = documentFiles();
    // An empty string and a whitespace-only string behave the same.
    for (const std::string& empty : {std::string(""), std::string(" \n")}) {
        SCOPED_TRACE("\"" + empty + "\"");
        // Reset keeps the named animation from before the loop, so it is the empty value that
        // drops it.
        KavriAnimationAssets::reset();
        KavriAnimationAssets::setAssets({{"animation_close.json", empty},
                                         {"animation_loading.json", empty},
                                         {"animation_checkmark.json", empty},
                                         {"animation_PASSPORT.json", empty}});
        for (const auto key :
             {Key::kavri_platform_global_animationUrl_close, Key::kavri_platform_global_animationUrl_loading,
              Key::kavri_platform_global_animationUrl_checkmark}) {
            // Unlike an unusable value, which leaves the default in place, an empty one leaves the
            // key with no source at all.
            EXPECT_FALSE(KavriAnimationAssets::asset(key)) << AssetAnimationKeys::caseName(key);
        }
        EXPECT_FALSE(KavriAnimationAssets::lottieAsset("animation_PASSPORT"));
        // The earlier session's files stay as they were: nothing is written and nothing is
        // removed.
        EXPECT_EQ(documentFiles(), filesBefore) << "nothing written";
    }
}

TEST_F(KavriAnimationAssetsTest, UnknownNamesAreStoredUnderTheirOwnName) {
    KavriAnimationAssets::setAssets({{"animation_PASSPORT.json", "{\"v\":1}"}});
    // A name that matches no key is stored under the server's file name as it stands.
    EXPECT_EQ(documentFiles(), std::vector<std::string>{"animation_PASSPORT.json"});
    auto stored = KavriAnimationAssets::lottieAsset("animation_PASSPORT");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, platform::URL::fileURL(documents.path() / "animation_PASSPORT.json").absoluteString());
    // Named animations are looked up without the .json extension.
    EXPECT_FALSE(KavriAnimationAssets::lottieAsset("animation_PASSPORT.json"));
    // They are kept apart from the keyed assets, whose count stays at 23.
    EXPECT_EQ(KavriAnimationAssets::assets().size(), 23u);

    // A second reset discards server sources but keeps the named animations.
    KavriAnimationAssets::setAssets({{"animation_loading.json", "https://a.test/x.json"}});
    KavriAnimationAssets::reset();
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_loading), "loading");
    EXPECT_TRUE(KavriAnimationAssets::lottieAsset("animation_PASSPORT"));
}

TEST_F(KavriAnimationAssetsTest, NamesThatAreNoPlainFileNameAreNeverWritten) {
    test::LogCapture log;
    const test::TempDirectory outside;
    // A relative path from the documents folder to a file in a second temporary folder.
    const auto escape = std::filesystem::relative(outside.path() / "escaped.json", documents.path()).string();
    // Each name has a directory part, is a dot name, is empty or holds a backslash; none may
    // become a file, and the refusals are logged.
    for (const std::string& name : {escape, std::string("sub/dir.json"), std::string(".."), std::string("."),
                                    std::string(""), std::string("..\\up.json")}) {
        KavriAnimationAssets::setAssets({{name, "{\"v\":1}"}});
        EXPECT_FALSE(KavriAnimationAssets::lottieAsset(name)) << name;
    }
    EXPECT_TRUE(documentFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "escaped.json"));
    EXPECT_TRUE(log.contains("KavriAnimationAssets"));
}

TEST_F(KavriAnimationAssetsTest, NoDocumentsDirectoryDropsTheEntry) {
    // An empty path stands for no documents directory: the keyed entry keeps its default and the
    // named one is not stored.
    platform::FileManager::defaultManager().setDocumentDirectory(std::filesystem::path());
    KavriAnimationAssets::setAssets({{"animation_checkmark.json", "{ }"}, {"animation_x.json", "{ }"}});
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_checkmark), "checkmark");
    EXPECT_FALSE(KavriAnimationAssets::lottieAsset("animation_x"));
}

TEST_F(KavriAnimationAssetsTest, FailedWriteKeepsThePreviousSource) {
    test::LogCapture log;
    // A folder in the way of the file makes the rename fail.
    std::filesystem::create_directories(documents.path() / "kavri_platform_global_animationUrl_checkmark.json" / "x");
    KavriAnimationAssets::setAssets({{"animation_checkmark.json", "{ }"}});
    // The failed store leaves checkmark on its built-in default and logs the failure.
    EXPECT_EQ(KavriAnimationAssets::asset(Key::kavri_platform_global_animationUrl_checkmark), "checkmark");
    EXPECT_TRUE(log.contains("KavriAnimationAssets | could not store json image"));
}

}  // namespace
}  // namespace kavri
