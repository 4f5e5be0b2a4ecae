/*
 * Checks that the bundle helper, the animation extension, the GIF extension and the GIF loader
 * refuse resource names that could leave the bundle folder, and that they log each refusal. SetUp
 * copies a real bundle image, a real animation and a built GIF into a temporary folder outside the
 * bundle, so a loader that followed a climbing or absolute name would find a real file there. A
 * guard test first proves that the table's climbing and absolute names do reach those files. Only
 * then does a refusal in the later tests mean something.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "GifTestSupport.hpp"
#include "ManualClockFixture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "theme/KavriGifLoader.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/extension/UIImageGifExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

namespace fs = std::filesystem;

// Yields an empty string when the file cannot be read.
std::string contentOf(const fs::path& path) {
    auto bytes = platform::FileManager::read(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Loads that resolve to a real image, animation or GIF placed outside the bundle folder, so a
// loader that let a name through would load something.
class ResourceNamesTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The animation cache is shared, so an animation cached by an earlier test could otherwise
        // answer here.
        LottieAnimationCache::shared().clearCache();
        const auto& bundle = KavriBundleHelper::shared().bundle;
        // Made absolute and normalised so that it has no "." or ".." parts and climbingName can
        // count one step per folder.
        bundleRoot = fs::absolute(bundle.root()).lexically_normal();
        outside.write("evil.png", contentOf(*bundle.imagePath("KAVRI_Confirmation")));
        outside.write("evil.json", contentOf(*bundle.pathForResource("loading", "json")));
        // A small GIF built by the test support, so the GIF case also has a real file to reach.
        const auto gif = test::makeGif({{0, 10}, {1, 10}});
        outside.write("evil.gif", std::string(gif.begin(), gif.end()));
    }

    /// "../" up to the file system's root from the bundle folder, then the outside file's path.
    std::string climbingName() const {
        std::string name;
        // One "../" per folder below the root. For a bundle at /a/b/Bundle the parts are "/", "a",
        // "b" and "Bundle", which gives "../../../". An empty part, left by a trailing separator,
        // adds nothing.
        for (auto part = bundleRoot.begin(); part != bundleRoot.end(); ++part) {
            if (*part != bundleRoot.root_path() && !part->empty()) name += "../";
        }
        // relative_path drops the leading root, so the result stays a name relative to the bundle
        // folder.
        return name + outside.path().relative_path().string() + "/evil";
    }
    std::string absoluteName() const { return (outside.path() / "evil").string(); }

    /// Whether `name` + extension, taken as a path below the bundle folder, is the outside file.
    bool reachesOutside(const std::string& name, const std::string& extension) const {
        std::error_code ec;
        // The error_code overload returns false rather than throwing when either file does not
        // exist, so names that lead nowhere simply give false.
        return fs::equivalent(bundleRoot / (name + extension), outside.path() / ("evil" + extension), ec);
    }

    struct Case {
        const char* what;
        std::string name;
        bool reaches;  // the name would reach the outside file
    };

    // Only the two climbing names and the absolute one reach a file. The rest lead nowhere but
    // must still be refused, including an empty name and a name with dots and no separator.
    std::vector<Case> unsafeNames() const {
        return {
            {"a separator", "a/b", false},
            {"the parent alone", "..", false},
            {"a parent step", climbingName(), true},
            {"a parent step inside", "images/../" + climbingName(), true},
            {"a backslash", "a\\b", false},
            {"an absolute path", absoluteName(), true},
            {"a system file", "/etc/passwd", false},
            {"dots inside a name", "KAVRI..Confirmation", false},
            {"nothing", "", false},
        };
    }

    fs::path bundleRoot;
    test::TempDirectory outside;
};

TEST_F(ResourceNamesTest, ThePlacedFilesAreReachableByTheUnsafeNames) {
    // Guards the table below: the climbing and absolute names do lead to the outside files.
    for (const auto& unsafe : unsafeNames()) {
        SCOPED_TRACE(unsafe.what);
        // Checked for both extensions, because images and animations each need their own outside
        // file to exist.
        EXPECT_EQ(reachesOutside(unsafe.name, ".png"), unsafe.reaches);
        EXPECT_EQ(reachesOutside(unsafe.name, ".json"), unsafe.reaches);
    }
}

TEST_F(ResourceNamesTest, ImagesRefuseUnsafeNamesWithALogLine) {
    // A good name must still load, so the refusals below cannot come from a loader that loads
    // nothing.
    EXPECT_TRUE(KavriBundleHelper::shared().image("KAVRI_Confirmation"));
    for (const auto& unsafe : unsafeNames()) {
        SCOPED_TRACE(unsafe.what);
        // A fresh capture for each case, so each log check sees only that case's lines.
        test::LogCapture log;
        EXPECT_FALSE(KavriBundleHelper::shared().image(unsafe.name));
        EXPECT_TRUE(log.contains("refused image name \"" + unsafe.name + "\""));
    }
}

TEST_F(ResourceNamesTest, AnImageIsReadOnceAndAMissingOneStaysMissing) {
    auto& helper = KavriBundleHelper::shared();
    const auto first = helper.image("KAVRI_Confirmation3");
    ASSERT_TRUE(first);
    // The same pointer is expected back, which shows the helper keeps the decoded picture per
    // name.
    EXPECT_EQ(helper.image("KAVRI_Confirmation3"), first) << "the kept picture, not a second decoding";
    EXPECT_NE(helper.image("KAVRI_Confirmation"), first);
    // Asked twice: a failed lookup must keep failing on the next call.
    EXPECT_FALSE(helper.image("no_such_image"));
    EXPECT_FALSE(helper.image("no_such_image"));
}

TEST_F(ResourceNamesTest, AnimationsRefuseUnsafeNamesAndStillLoadBundleNamesAndUrls) {
    int loaded = 0;
    // Only non-null animations are counted. The check right after the call expects a bundle name
    // to answer before loadedFrom returns.
    LottieAnimationExtension::loadedFrom("loading", [&](auto animation) { loaded += animation ? 1 : 0; });
    EXPECT_EQ(loaded, 1);
    // A file URL is a URL, not a bundle name: it is read as one.
    LottieAnimationExtension::loadedFrom((platform::URL::fileURL(outside.path() / "evil.json")).absoluteString(),
                                         [&](auto animation) { loaded += animation ? 1 : 0; });
    // The file URL answers later, so the manual clock's pending work runs until that answer
    // arrives or ten seconds pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (loaded < 2 && std::chrono::steady_clock::now() < deadline) runUntilIdle();
    EXPECT_EQ(loaded, 2);

    for (const auto& unsafe : unsafeNames()) {
        SCOPED_TRACE(unsafe.what);
        test::LogCapture log;
        std::shared_ptr<platform::LottieAnimation> animation;
        LottieAnimationExtension::loadedFrom(unsafe.name, [&](auto arrived) { animation = arrived; });
        // Runs pending work so that a late answer would arrive before the check.
        runUntilIdle();
        EXPECT_FALSE(animation);
        EXPECT_FALSE(LottieAnimationExtension::bundleAnimationPath(unsafe.name));
        // Unlike images and GIFs, an empty animation name is not required to log.
        if (!unsafe.name.empty()) {
            EXPECT_TRUE(log.contains("refused animation name \"" + unsafe.name + "\""));
        }
    }
}

TEST_F(ResourceNamesTest, GifsRefuseUnsafeNames) {
    EXPECT_TRUE(UIImageGifExtension::gifName("kavri_ic_hand_with_card_small"));

    // The loader may answer on another thread, so the answers are guarded by the mutex and
    // signalled through the condition variable.
    std::mutex mutex;
    std::condition_variable answered;
    size_t answers = 0;
    std::vector<bool> decoded;
    KavriGifLoader loader;
    for (const auto& unsafe : unsafeNames()) {
        SCOPED_TRACE(unsafe.what);
        test::LogCapture log;
        EXPECT_FALSE(UIImageGifExtension::gifName(unsafe.name));
        EXPECT_FALSE(UIImageGifExtension::gifAsset(unsafe.name));
        EXPECT_TRUE(log.contains("refused GIF name \"" + unsafe.name + "\""));
        loader.loadGifAssetFile(unsafe.name, [&](std::optional<DecodedGif> gif) {
            std::lock_guard lock(mutex);
            decoded.push_back(gif.has_value());
            ++answers;
            answered.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // Waits for one answer per table name. If any answer is missing, the assertion fails after ten
    // seconds instead of hanging.
    ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(10), [&] { return answers == unsafeNames().size(); }));
    // Every answer must lack a decoded GIF.
    for (bool gif : decoded) EXPECT_FALSE(gif);
}

}  // namespace
}  // namespace kavri
