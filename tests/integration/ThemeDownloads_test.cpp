#include <gtest/gtest.h>

#include <fstream>

#include "IntegrationFixture.hpp"
#include "TempDirectory.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/ui/ImageView.hpp"
#include "presentation/KavriFontAssets.hpp"
#include "presentation/KavriLottieAnimationLoader.hpp"
#include "presentation/extension/LottieAnimationCache.hpp"
#include "presentation/extension/LottieAnimationExtension.hpp"
#include "presentation/extension/UIImageViewExtension.hpp"

namespace kavri {
namespace {

/// Fonts, animations and images fetched from the reference server over HTTPS on loopback.
class ThemeDownloadsTest : public test::IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
        LottieAnimationCache::shared().clearCache();
        KavriFontAssets::reset();
    }
    void TearDown() override {
        KavriFontAssets::reset();
        platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
        IntegrationTest::TearDown();
    }

    std::string url(const std::string& path) const { return "https://" + server->hostNames().front() + path; }

    static nlohmann::json bundleAnimation(const std::string& name) {
        std::ifstream in(*LottieAnimationExtension::bundleAnimationPath(name));
        return nlohmann::json::parse(in);
    }

    size_t requestsFor(const std::string& target) const {
        size_t count = 0;
        for (const auto& entry : entries("http")) count += entry.value("target", "") == target ? 1 : 0;
        return count;
    }

    test::TempDirectory documents;
};

TEST_F(ThemeDownloadsTest, FontDownloadsUseAnEncodedSessionKeyAndKeepGoodFilesOnErrors) {
    KavriRESTClient client(*devEndpoint());
    const auto defaults = KavriFontAssets::fontURLs();

    // An error page is never stored.
    server->setScenario({{"rest", {{"GET /api/v1/resources/s%201%2F2/font/bold", {{"status", 500}}}}}});
    KavriFontAssets::setFontAssets({"bold"}, "s 1/2", client);
    EXPECT_EQ(requestsFor("/api/v1/resources/s%201%2F2/font/bold"), 1u);
    EXPECT_EQ(KavriFontAssets::fontURLs(), defaults);

    // The built-in answer is a 2xx body: stored under the key's name.
    server->setScenario(nlohmann::json::object());
    KavriFontAssets::setFontAssets({"medium"}, "session", client);
    const auto stored = documents.path() / "kavri_platform_font_url_medium";
    EXPECT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_medium), stored);
    EXPECT_EQ(platform::FileManager::read(stored),
              (std::vector<uint8_t>{'F', 'O', 'N', 'T', ':', 'm', 'e', 'd', 'i', 'u', 'm'}));
}

TEST_F(ThemeDownloadsTest, AnimationUrlsLoadOnceAndComeFromTheCacheAfterwards) {
    server->setScenario({{"rest",
                          {{"GET /anim/check.json", {{"body", bundleAnimation("checkmark")}}},
                           {"GET /anim/missing.json", {{"status", 404}, {"body_text", "not found"}}},
                           {"GET /anim/page.json", {{"body_text", "<html>not an animation</html>"}}}}}});
    std::map<std::string, std::shared_ptr<platform::LottieAnimation>> results;
    for (const char* path : {"/anim/check.json", "/anim/missing.json", "/anim/page.json"}) {
        LottieAnimationExtension::loadedFrom(url(path),
                                             [&results, path](auto animation) { results[path] = animation; });
    }
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 3; }));
    EXPECT_TRUE(results["/anim/check.json"]);
    EXPECT_FALSE(results["/anim/missing.json"]);
    EXPECT_FALSE(results["/anim/page.json"]);

    std::shared_ptr<platform::LottieAnimation> again;
    LottieAnimationExtension::loadedFrom(url("/anim/check.json"), [&](auto animation) { again = animation; });
    EXPECT_TRUE(again);
    EXPECT_EQ(requestsFor("/anim/check.json"), 1u);

    // A new session's warm-up empties the cache and fetches again.
    KavriLottieAnimationLoader::downloadAnimationToCache({url("/anim/check.json"), "loading"});
    EXPECT_FALSE(LottieAnimationCache::shared().contains(url("/anim/check.json")));
    ASSERT_TRUE(pumpUntil([&] { return LottieAnimationCache::shared().contains(url("/anim/check.json")); }));
    EXPECT_EQ(requestsFor("/anim/check.json"), 2u);
}

TEST_F(ThemeDownloadsTest, ImageFromUrlChangesTheViewOnlyForSuccessfulAnswers) {
    server->setScenario({{"rest",
                          {{"GET /img/missing.png", {{"status", 404}, {"body_text", "nope"}}},
                           {"GET /img/text.png", {{"body_text", "plain text"}}}}}});
    auto kept = std::make_shared<platform::ImageView>();
    auto cleared = std::make_shared<platform::ImageView>();
    const auto previous = platform::Image::filled({4, 4}, platform::Color::black());
    kept->setImage(previous);
    cleared->setImage(previous);

    UIImageViewExtension::imageFromUrl(kept, "not a url");
    UIImageViewExtension::imageFromUrl(kept, url("/img/missing.png"));
    ASSERT_TRUE(server->waitFor([](const nlohmann::json& e) { return e.value("target", "") == "/img/missing.png"; }));
    // A 2xx answer that is no image empties the view; by then the 404 answer has come back too.
    UIImageViewExtension::imageFromUrl(cleared, url("/img/text.png"));
    ASSERT_TRUE(pumpUntil([&] { return cleared->image() == nullptr; }));
    runUntilIdle();
    EXPECT_EQ(kept->image(), previous);
    EXPECT_EQ(entries("http").size(), 2u);
}

}  // namespace
}  // namespace kavri
