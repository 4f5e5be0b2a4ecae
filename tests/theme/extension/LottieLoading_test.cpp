/*
 * Tests how Lottie animations are loaded from bundle names and file URLs, and how they are cached
 * in the shared LRU cache. Bundle names complete before loadedFrom returns. File URLs complete
 * later on the main queue, and several loads of one URL share a single fetch and parse. Sources
 * that are not URLs never call back. The fixture clears the shared cache before each test and
 * drives asynchronous work through the manual clock's main queue. The tests also cover warming the
 * cache in bulk and recolouring a shown animation, in whole or by key path.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "BundleAnimations.hpp"
#include "ManualClockFixture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/LottieAnimation.hpp"
#include "platform/ui/Renderer.hpp"
#include "theme/KavriLottieAnimationLoader.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

class LottieLoadingTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The cache is shared by all tests, so it is emptied first; otherwise counts and contains
        // checks would see animations from earlier tests.
        LottieAnimationCache::shared().clearCache();
    }

    /// Runs the main queue until `done` holds (bounded in real time).
    bool pumpUntil(const std::function<bool()>& done) {
        // The real-time deadline keeps a callback that never comes from hanging the test;
        // pumpUntil then returns false and the ASSERT fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runUntilIdle();
        }
        return true;
    }

    test::TempDirectory dir;
};

TEST_F(LottieLoadingTest, BundleAnimationsCompleteBeforeTheCallReturnsAndAreParsedOnce) {
    std::shared_ptr<platform::LottieAnimation> loaded;
    int calls = 0;
    LottieAnimationExtension::loadedFrom("loading", [&](auto animation) {
        loaded = animation;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(loaded);
    EXPECT_GT(loaded->totalFrames(), 1u);
    // One bundle load leaves exactly one cache entry.
    EXPECT_EQ(LottieAnimationCache::shared().count(), 1u);

    // Loaded again, as a screen does at every frame: the parsed animation itself, nothing parsed.
    const size_t parses = platform::LottieAnimation::parseCount();
    for (int frame = 0; frame < 3; ++frame) {
        // Repeated loads hand back the same shared object, found by pointer equality, and the
        // parse counter does not move.
        LottieAnimationExtension::loadedFrom("loading", [&](auto animation) { EXPECT_EQ(animation, loaded); });
    }
    EXPECT_EQ(platform::LottieAnimation::parseCount(), parses);
}

TEST_F(LottieLoadingTest, EmptyMissingAndNonUrlSourcesNeverComplete) {
    int calls = 0;
    auto count = [&](auto) { ++calls; };
    // None of these four calls back: no source, an empty string, a string with spaces, or JSON
    // text, none of them a URL or bundle name. Advancing a second of manual time shows nothing is
    // merely delayed.
    LottieAnimationExtension::loadedFrom(std::nullopt, count);
    LottieAnimationExtension::loadedFrom("", count);
    LottieAnimationExtension::loadedFrom("no such animation", count);
    LottieAnimationExtension::loadedFrom("{\"v\":\"5\"}", count);
    advanceSeconds(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(LottieLoadingTest, FileUrlsArriveLaterAndAreCachedWhenTheyParse) {
    const auto good =
        platform::URL::fileURL(dir.write("good.json", test::bundleAnimationDocument("checkmark"))).absoluteString();
    const auto bad = platform::URL::fileURL(dir.write("bad.json", "<html>error</html>")).absoluteString();
    const auto missing = platform::URL::fileURL(dir.path() / "missing.json").absoluteString();

    std::vector<std::shared_ptr<platform::LottieAnimation>> results;
    for (const auto& url : {good, bad, missing}) {
        LottieAnimationExtension::loadedFrom(url, [&](auto animation) { results.push_back(animation); });
    }
    // File URLs never complete synchronously, even for a readable file.
    EXPECT_TRUE(results.empty());  // not before the call returns
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 3; }));
    // Each arrives once; only the animation is cached.
    std::shared_ptr<platform::LottieAnimation> first;
    size_t parsed = 0;
    for (const auto& result : results) {
        // All three sources call back: the good file with an animation, the bad and missing files
        // with null.
        parsed += result ? 1 : 0;
        if (result) first = result;
    }
    EXPECT_EQ(parsed, 1u);
    EXPECT_TRUE(LottieAnimationCache::shared().contains(good));
    // A document that fails to parse is not cached, so a later load tries again.
    EXPECT_FALSE(LottieAnimationCache::shared().contains(bad));

    // Now cached: at once, the parsed animation itself, without reading or parsing.
    std::filesystem::remove(dir.path() / "good.json");
    const size_t parses = platform::LottieAnimation::parseCount();
    std::shared_ptr<platform::LottieAnimation> again;
    LottieAnimationExtension::loadedFrom(good, [&](auto animation) { again = animation; });
    ASSERT_TRUE(again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(platform::LottieAnimation::parseCount(), parses);
}

TEST_F(LottieLoadingTest, LoadsOfAUrlBeingFetchedWaitForThatOneFetch) {
    const auto url =
        platform::URL::fileURL(dir.write("sign.json", test::bundleAnimationDocument("stop_sign"))).absoluteString();
    // Five frames ask before the first fetch has come back: one fetch, one parse, five answers.
    size_t parses = platform::LottieAnimation::parseCount();
    std::vector<std::shared_ptr<platform::LottieAnimation>> results;
    for (int frame = 0; frame < 5; ++frame) {
        LottieAnimationExtension::loadedFrom(url, [&](auto animation) { results.push_back(animation); });
    }
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 5; }));
    EXPECT_EQ(platform::LottieAnimation::parseCount() - parses, 1u);
    ASSERT_TRUE(results.front());
    // Every waiter gets the same parsed object, not a copy parsed for each.
    for (const auto& result : results) EXPECT_EQ(result, results.front());

    // A new session's emptied cache does not join a fetch of the earlier one: it fetches anew.
    LottieAnimationCache::shared().clearCache();
    parses = platform::LottieAnimation::parseCount();
    results.clear();
    LottieAnimationExtension::loadedFrom(url, [&](auto animation) { results.push_back(animation); });
    // Clearing between the two loads starts a new session. The second load therefore fetches anew
    // instead of joining the first pending fetch, which gives two parses. The URL still ends up
    // cached.
    LottieAnimationCache::shared().clearCache();
    LottieAnimationExtension::loadedFrom(url, [&](auto animation) { results.push_back(animation); });
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(platform::LottieAnimation::parseCount() - parses, 2u);
    EXPECT_TRUE(LottieAnimationCache::shared().contains(url));
}

TEST_F(LottieLoadingTest, FilesThatAreNoRegularFilesOrTooLargeLoadNothing) {
    const auto large = dir.write("large.json", "");
    // The file is one byte over the limit, so the size check alone rejects it.
    std::filesystem::resize_file(large, LottieAnimationExtension::maxDocumentBytes + 1);
    // A device file that is not regular, a directory and an oversized file each call back, later,
    // with null, unlike the non-URL sources that never call back.
    std::vector<std::string> sources = {"file:///dev/zero", platform::URL::fileURL(dir.path()).absoluteString(),
                                        platform::URL::fileURL(large).absoluteString()};
    std::vector<std::shared_ptr<platform::LottieAnimation>> results;
    for (const auto& source : sources) {
        LottieAnimationExtension::loadedFrom(source, [&](auto animation) { results.push_back(animation); });
    }
    ASSERT_TRUE(pumpUntil([&] { return results.size() == sources.size(); }));
    for (const auto& result : results) EXPECT_FALSE(result);
}

TEST_F(LottieLoadingTest, RelativeUrlsThatNameNoBundleAnimationFailLater) {
    bool called = false;
    std::shared_ptr<platform::LottieAnimation> loaded = nullptr;
    LottieAnimationExtension::loadedFrom("not_in_the_bundle", [&](auto animation) {
        called = true;
        loaded = animation;
    });
    // A relative name missing from the bundle fails asynchronously, not before loadedFrom returns.
    EXPECT_FALSE(called);
    runUntilIdle();
    EXPECT_TRUE(called);
    EXPECT_FALSE(loaded);
}

TEST_F(LottieLoadingTest, CacheDropsTheLeastRecentlyUsedBeyondItsCapacity) {
    // A private cache with capacity 2, separate from the shared one.
    LottieAnimationCache cache(2);
    auto animation = *LottieAnimationExtension::bundleAnimation("checkmark");
    cache.setAnimation("a", animation);
    cache.setAnimation("b", animation);
    // Reading "a" makes it the most recent, so inserting "c" evicts "b" instead.
    EXPECT_TRUE(cache.animation("a"));
    cache.setAnimation("c", animation);
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    cache.clearCache();
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(LottieLoadingTest, DownloadToCacheEmptiesTheCacheAndWarmsItWithTheSources) {
    // A null completion is accepted; the load still caches "stop_sign", so the next call can show
    // that the cache is emptied first.
    LottieAnimationExtension::loadedFrom("stop_sign", nullptr);
    const auto stored =
        platform::URL::fileURL(dir.write("stored.json", test::bundleAnimationDocument("loading"))).absoluteString();
    // The empty string and "not a url" are skipped. Bundle names are cached before the call
    // returns, under bundleCacheKey rather than the bare name, and the file URL arrives later. The
    // final count is 3.
    KavriLottieAnimationLoader::downloadAnimationToCache({"", "checkmark", stored, "not a url", "loading"});
    EXPECT_FALSE(LottieAnimationCache::shared().contains(LottieAnimationExtension::bundleCacheKey("stop_sign")));
    EXPECT_TRUE(LottieAnimationCache::shared().contains(LottieAnimationExtension::bundleCacheKey("checkmark")));
    EXPECT_TRUE(LottieAnimationCache::shared().contains(LottieAnimationExtension::bundleCacheKey("loading")));
    EXPECT_FALSE(LottieAnimationCache::shared().contains(stored));
    ASSERT_TRUE(pumpUntil([&] { return LottieAnimationCache::shared().contains(stored); }));
    EXPECT_EQ(LottieAnimationCache::shared().count(), 3u);
}

/// The colour of the animation view's pixel at a point, as rendered.
platform::Color renderedPixel(platform::View& view, platform::Point point) {
    // Rendered at scale 1, so view points map one-to-one to pixel coordinates.
    auto image = platform::Renderer::render(view, 1);
    return image->pixel(static_cast<int>(point.x), static_cast<int>(point.y));
}

bool near(const platform::Color& a, const platform::Color& b) {
    // The per-channel tolerance absorbs anti-aliasing and rounding in rendering.
    return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03 &&
           std::abs(a.alpha - b.alpha) < 0.03;
}

TEST_F(LottieLoadingTest, FilterColourRecoloursEveryFillAndStrokeOfTheShownAnimation) {
    // The check mark's disc fills the middle of the 200 x 200 document at its last frame.
    const platform::Point disc{40, 100};
    const platform::Color blue = platform::Color::rgba(0, 0, 1);

    auto early = std::make_shared<platform::AnimationView>(platform::Rect{0, 0, 200, 200});
    // A filter set before any animation is not kept for a later one.
    LottieAnimationExtension::setFilterColor(*early, blue);  // no animation yet: no effect
    LottieAnimationExtension::loadedFrom("checkmark", [&](auto animation) { early->setAnimation(animation); });
    early->setCurrentProgress(1);
    // Without a filter the disc keeps its own colour, about 235/255, 95/255, 40/255, the orange
    // from the colour test.
    EXPECT_TRUE(near(renderedPixel(*early, disc), platform::Color::rgba(0.922, 0.373, 0.157)));

    auto view = std::make_shared<platform::AnimationView>(platform::Rect{0, 0, 200, 200});
    LottieAnimationExtension::loadedFrom("checkmark", [&](auto animation) {
        view->setAnimation(animation);
        // Setting the filter after setAnimation recolours both fills and strokes of that
        // animation.
        LottieAnimationExtension::setFilterColor(*view, blue);
    });
    view->setCurrentProgress(1);
    EXPECT_TRUE(near(renderedPixel(*view, disc), blue));
    // The tick is a stroke: blue too, so nothing white is left.
    EXPECT_TRUE(near(renderedPixel(*view, {92, 122}), blue));

    // Another view of the same source keeps its own colours, and so does a later animation.
    EXPECT_FALSE(near(renderedPixel(*early, disc), blue));
    // Setting an animation again drops the earlier recolouring.
    LottieAnimationExtension::loadedFrom("checkmark", [&](auto animation) { view->setAnimation(animation); });
    view->setCurrentProgress(1);
    EXPECT_FALSE(near(renderedPixel(*view, disc), blue));
}

TEST_F(LottieLoadingTest, KeyPathLimitsTheRecolouring) {
    auto view = std::make_shared<platform::AnimationView>(platform::Rect{0, 0, 200, 200});
    LottieAnimationExtension::loadedFrom("checkmark", [&](auto animation) { view->setAnimation(animation); });
    view->setCurrentProgress(1);
    const auto before = renderedPixel(*view, {40, 100});
    ASSERT_GT(before.alpha, 0.9);
    // This key path matches only the tick's stroke colour, so the disc pixel keeps its colour.
    LottieAnimationExtension::setFilterColor(*view, platform::Color::rgba(0, 1, 0), "Tick.**.Stroke 1.Color");
    EXPECT_TRUE(near(renderedPixel(*view, {40, 100}), before));
    // A key path that matches nothing changes no pixel.
    LottieAnimationExtension::setFilterColor(*view, platform::Color::rgba(0, 1, 0), "Nothing.Matches.Color");
    EXPECT_TRUE(near(renderedPixel(*view, {40, 100}), before));
}

}  // namespace
}  // namespace kavri
