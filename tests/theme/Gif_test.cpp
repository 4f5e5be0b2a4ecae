/*
 * Tests GIF decoding into a sequence of repeated frames, the GIF loader with its cache, and
 * AnimatedImage's frame stepping. Decoding turns each frame's delay into a count of entries of one
 * common step, and AnimatedImage plays those entries at that step. Timed tests advance the
 * fixture's manual clock instead of sleeping; the loader test waits on real threads with a
 * ten-second limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>

#include "GifTestSupport.hpp"
#include "ManualClockFixture.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "theme/KavriGifLoader.hpp"
#include "theme/extension/UIImageGifExtension.hpp"

namespace kavri {
namespace {

using test::GifFrameSpec;
using test::makeGif;

/// Captures standard output while alive.
class StdoutCapture {
public:
    // Swaps std::cout's buffer for a local one and restores the old one on destruction, so only
    // text written through std::cout is caught.
    StdoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::stringstream buffer_;
    std::streambuf* old_;
};

TEST(GifDecoding, FramesAreRepeatedForTheirShareOfTheCommonPeriod) {
    // Delays of 10, 20 and 10 hundredths give 400 ms in all and a common step of 100 ms, so the
    // frames fill 1, 2 and 1 entries: four images, with the middle frame twice.
    auto decoded = UIImageGifExtension::loadGifInfo(makeGif({{0, 10}, {1, 20}, {2, 10}}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->duration, 400);
    ASSERT_EQ(decoded->images.size(), 4u);
    EXPECT_EQ(decoded->images[1], decoded->images[2]);
    EXPECT_NE(decoded->images[0], decoded->images[1]);
    EXPECT_NE(decoded->images[2], decoded->images[3]);
    EXPECT_EQ(decoded->images[3]->pixel(4, 4), platform::Color::rgba(0, 0, 1));
}

TEST(GifDecoding, DelaysOfEachFrame) {
    struct Case {
        std::optional<int> stated;
        int64_t expectedMillis;
    };
    // Stated delays are in hundredths and come back in milliseconds; a zero or missing delay
    // counts as ten hundredths, e.g. 5 gives 50 ms and 150 gives 1500 ms.
    const Case cases[] = {{0, 100}, {std::nullopt, 100}, {5, 50}, {1, 10}, {150, 1500}};
    for (const auto& c : cases) {
        auto decoded = UIImageGifExtension::loadGifInfo(makeGif({{0, c.stated}}));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->duration, c.expectedMillis) << (c.stated ? *c.stated : -1);
        EXPECT_EQ(decoded->images.size(), 1u);
    }
    EXPECT_EQ(UIImageGifExtension::loadGifInfo(platform::GifFrames{}).duration, 0);
    EXPECT_TRUE(UIImageGifExtension::loadGifInfo(platform::GifFrames{}).images.empty());
}

TEST(GifDecoding, ImageOperationsReportWhatFailed) {
    StdoutCapture out;
    EXPECT_FALSE(UIImageGifExtension::gifData({'n', 'o', 't'}));
    EXPECT_FALSE(UIImageGifExtension::gifUrl("not a url"));
    EXPECT_FALSE(UIImageGifExtension::gifName("no_such_gif"));
    EXPECT_FALSE(UIImageGifExtension::gifAsset("no_such_asset"));
    EXPECT_FALSE(UIImageGifExtension::gifUrl("file:///nonexistent/kavri.gif"));
    EXPECT_FALSE(UIImageGifExtension::gifUrl("file:///dev/zero"));  // never read: no regular file
    const auto text = out.text();
    // Each failed call leaves its own line on standard output; the device-file case is checked
    // only for failing.
    EXPECT_NE(text.find("KavriGif: Source for the image does not exist"), std::string::npos);
    EXPECT_NE(text.find("KavriGif: This image named \"not a url\" does not exist"), std::string::npos);
    EXPECT_NE(text.find("KavriGif: This image named \"no_such_gif\" does not exist"), std::string::npos);
    EXPECT_NE(text.find("KavriGif: Cannot turn image named \"no_such_asset\" into NSDataAsset"), std::string::npos);
    EXPECT_NE(text.find("KavriGif: Cannot turn image named \"file:///nonexistent/kavri.gif\" into NSData"),
              std::string::npos);

    // 10 and 30 hundredths share a 10-hundredth step, giving 1 + 3 = 4 entries; gifData reports
    // the duration in seconds, 0.4, unlike loadGifInfo's milliseconds.
    auto animated = UIImageGifExtension::gifData(makeGif({{0, 10}, {1, 30}}));
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->images().size(), 4u);
    EXPECT_DOUBLE_EQ(animated->duration(), 0.4);
    EXPECT_TRUE(UIImageGifExtension::gifName("kavri_ic_head_small"));
}

/// Waits (bounded) for completions that arrive on other threads.
struct Completions {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<DecodedGif>> results;

    // Each callback captures this, so the Completions object must outlive every load it is handed
    // to; results keep the order of arrival.
    KavriGifLoader::Completion add() {
        return [this](std::optional<DecodedGif> gif) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(gif));
            changed.notify_all();
        };
    }
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return results.size() >= count; });
    }
};

TEST(KavriGifLoader, DecodesOnceCachesAndAnswersMissingAssetsWithNothing) {
    KavriGifLoader loader;
    Completions completions;
    // Two requests for the same asset before either finishes: both must be answered, and with the
    // same decoded images.
    loader.loadGifAssetFile("kavri_ic_hand_with_card_small", completions.add());
    loader.loadGifAssetFile("kavri_ic_hand_with_card_small", completions.add());
    ASSERT_TRUE(completions.waitFor(2));
    ASSERT_TRUE(completions.results[0] && completions.results[1]);
    EXPECT_EQ(completions.results[0]->images, completions.results[1]->images);
    // 1600 ms matches the eight 0.2 s entries the AnimatedImage loader test sees for this asset.
    EXPECT_EQ(completions.results[0]->duration, 1600);

    // Cached now: answered on this thread before the call returns.
    StdoutCapture out;
    bool answered = false;
    // A fresh loader still finds the entry, so the cache is shared between loader instances, and
    // it calls back synchronously.
    KavriGifLoader().loadGifAssetFile("kavri_ic_hand_with_card_small",
                                      [&](std::optional<DecodedGif> gif) { answered = gif.has_value(); });
    EXPECT_TRUE(answered);
    EXPECT_NE(out.text().find("loadGifAssetFile: exist"), std::string::npos);

    // A missing asset is answered with an empty optional rather than left unanswered.
    loader.loadGifAssetFile("no_such_asset", completions.add());
    ASSERT_TRUE(completions.waitFor(3));
    EXPECT_FALSE(completions.results[2]);
    // No entry and no flag left behind: a new request decodes again and does not wait.
    loader.loadGifAssetFile("no_such_asset", completions.add());
    ASSERT_TRUE(completions.waitFor(4));
    EXPECT_FALSE(completions.results[3]);
}

class AnimatedImageTest : public test::ManualClockTest {};

TEST_F(AnimatedImageTest, SequenceSkipsMissingImagesAndWaitsForAnimate) {
    auto view = std::make_shared<AnimatedImage>();
    // The missing name is dropped, leaving two frames, and the second flag makes them
    // template-rendered; animate is never called, so the first frame still shows a second later.
    view->setImages({"KAVRI_PROGRESS_1", "KAVRI_missing", "KAVRI_PROGRESS_2"}, true, false);
    EXPECT_EQ(view->frameImages().size(), 2u);
    EXPECT_EQ(view->image(), view->frameImages()[0]);
    EXPECT_EQ(view->image()->renderingMode(), platform::ImageRenderingMode::alwaysTemplate);
    advanceSeconds(1);
    EXPECT_EQ(view->currentFrameIndex(), 0);
}

TEST_F(AnimatedImageTest, FrameOrderWithAndWithoutAutoreverse) {
    struct Case {
        std::vector<std::string> names;
        bool autoreverse;
        std::vector<int64_t> expected;
    };
    const std::vector<std::string> four{"KAVRI_PROGRESS_1", "KAVRI_PROGRESS_2", "KAVRI_PROGRESS_3", "KAVRI_PROGRESS_4"};
    // Each 0.1 s advance moves one step on from frame 0: with autoreverse the index bounces
    // between the ends, without it the last frame wraps to 0.
    const Case cases[] = {
        {four, true, {1, 2, 3, 2, 1, 0, 1, 2}},
        {four, false, {1, 2, 3, 0, 1, 2, 3, 0}},
        {{"KAVRI_PROGRESS_1", "KAVRI_PROGRESS_2"}, true, {1, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<AnimatedImage>();
        view->setImages(c.names, false, false);
        view->autoreverse = c.autoreverse;
        view->delay = 0.1;
        view->animate();
        std::vector<int64_t> shown;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            advanceSeconds(0.1);
            shown.push_back(view->currentFrameIndex());
            EXPECT_EQ(view->image(), view->frameImages()[static_cast<size_t>(view->currentFrameIndex())]);
        }
        EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(AnimatedImageTest, OneFrameSchedulesNothingAndAStoppedSequenceClearsTheImage) {
    auto view = std::make_shared<AnimatedImage>();
    view->setImages({"KAVRI_PROGRESS_1"}, false, false);
    // A single frame has nothing to step to, so animate schedules no tick and the image stays.
    view->animate();
    advanceSeconds(1);
    EXPECT_EQ(view->image(), view->frameImages()[0]);
    view->stopCurrentGifAnimation();
    // Once stopped, animate does not restart the sequence, and the image is left empty.
    view->animate();
    EXPECT_EQ(view->image(), nullptr);
}

TEST_F(AnimatedImageTest, GifPlaysAtItsOwnPaceAndASecondStartIsIgnored) {
    auto view = std::make_shared<AnimatedImage>();
    std::vector<int64_t> heard;
    view->startGifAnimaiton(nullptr, "kavri_ic_head_small", [&](int64_t index) { heard.push_back(index); });
    // 40 + 60 + 40 + 60 hundredths: a 200 ms period, ten entries of 0.2 s.
    EXPECT_EQ(view->gifDuration(), 2000);
    ASSERT_EQ(view->frameImages().size(), 10u);
    EXPECT_DOUBLE_EQ(view->delay, 0.2);
    EXPECT_EQ(heard, std::vector<int64_t>{0});
    // A second start while one is running is ignored: the frame count stays at the first GIF's
    // ten.
    view->startGifAnimaiton(nullptr, "kavri_ic_hand_with_card_small", nullptr);
    EXPECT_EQ(view->frameImages().size(), 10u);
    advanceSeconds(0.2);
    advanceSeconds(0.2);
    EXPECT_EQ(heard, (std::vector<int64_t>{0, 1, 2}));

    // After a stop, a tick already due runs once more, then the chain ends without an image.
    view->stopCurrentGifAnimation();
    advanceSeconds(0.2);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(view->image(), nullptr);
    advanceSeconds(1);
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(AnimatedImageTest, GifThroughTheLoaderArrivesOnTheMainQueue) {
    auto view = std::make_shared<AnimatedImage>();
    auto loader = std::make_shared<KavriGifLoader>();
    // The fourth flag routes the name through the loader; the view counts as animating at once,
    // though its frames arrive only after the main queue runs the loader's answer.
    view->setImages({"kavri_ic_hand_with_card_small"}, false, true, loader);
    EXPECT_TRUE(view->isGifAnimating());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view->frameImages().empty() && std::chrono::steady_clock::now() < deadline) runUntilIdle();
    EXPECT_EQ(view->frameImages().size(), 8u);
    EXPECT_DOUBLE_EQ(view->delay, 0.2);
}

TEST_F(AnimatedImageTest, CrossDissolveCycle) {
    auto view = std::make_shared<AnimatedImage>();
    view->setImages({"KAVRI_PROGRESS_1", "KAVRI_PROGRESS_2", "KAVRI_PROGRESS_3"}, false, false);
    const auto& frames = view->frameImages();
    // The first frame shows at once; every 1.4 s the view moves to the next frame, wrapping from
    // the third back to the first.
    view->animateWithAlphaContent();
    EXPECT_EQ(view->image(), frames[0]);
    std::vector<std::shared_ptr<platform::Image>> shown;
    for (int i = 0; i < 4; ++i) {
        advanceSeconds(1.4);
        shown.push_back(view->image());
    }
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<platform::Image>>{frames[1], frames[2], frames[0], frames[1]}));
}

}  // namespace
}  // namespace kavri
