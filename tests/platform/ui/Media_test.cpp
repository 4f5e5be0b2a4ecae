#include <gif_lib.h>
#include <gtest/gtest.h>

#include <optional>

#include "ManualClockFixture.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/GifDecoder.hpp"
#include "platform/ui/Renderer.hpp"

namespace kavri::platform {
namespace {

int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

/// One frame of a test GIF: its place on the canvas, its colour indices row by row, and its
/// graphic control block (none: the frame has no such block).
struct TestFrame {
    int left, top, width, height;
    std::vector<GifByteType> pixels;
    std::optional<GraphicsControlBlock> control;
    bool interlaced = false;
    std::vector<GifColorType> localColors = {};
};

/// Encodes the frames over a canvas of `width` x `height` whose colour table is red, blue,
/// green, black. Interlaced frames have their rows written in the four passes of the format.
std::vector<uint8_t> encodeGif(int width, int height, const std::vector<TestFrame>& frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const auto& f : frames) {
        if (f.control) {
            GifByteType extension[4];
            size_t length = EGifGCBToExtension(&*f.control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        }
        ColorMapObject* local = f.localColors.empty()
                                    ? nullptr
                                    : GifMakeMapObject(static_cast<int>(f.localColors.size()), f.localColors.data());
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
        std::vector<int> rows;
        const auto passes = f.interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                         : std::vector<std::pair<int, int>>{{0, 1}};
        for (auto [first, step] : passes) {
            for (int row = first; row < f.height; row += step) rows.push_back(row);
        }
        for (int row : rows) {
            std::vector<GifByteType> line(f.pixels.begin() + row * f.width, f.pixels.begin() + (row + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
        if (local) GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

GraphicsControlBlock control(int disposal, int delay, int transparent = NO_TRANSPARENT_COLOR) {
    return {disposal, false, delay, transparent};
}

/// A 4 × 4 GIF: frame 1 all red for 0.5 s; frame 2 a 2 × 2 blue patch at (1,1) whose top-left
/// pixel is transparent, with no delay given.
std::vector<uint8_t> twoFrameGif() {
    return encodeGif(4, 4,
                     {{0, 0, 4, 4, std::vector<GifByteType>(16, 0), control(DISPOSAL_UNSPECIFIED, 50)},
                      {1, 1, 2, 2, {3, 1, 1, 1}, control(DISPOSAL_UNSPECIFIED, 0, 3)}});
}

TEST(GifDecoderTest, ComposesFramesWithTransparencyAndDelays) {
    auto frames = GifDecoder::decode(twoFrameGif());
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->frames.size(), 2u);
    EXPECT_EQ(frames->delays, (std::vector<double>{0.5, GifDecoder::kDefaultDelay}));
    const Image& second = *frames->frames[1];
    EXPECT_EQ(second.pixel(0, 0), Color::redColor());
    EXPECT_EQ(second.pixel(1, 1), Color::redColor()) << "transparent pixel shows the frame below";
    EXPECT_EQ(second.pixel(2, 2), Color::blueColor());
    auto animated = frames->animatedImage();
    EXPECT_EQ(animated->images().size(), 2u);
    EXPECT_DOUBLE_EQ(animated->duration(), 0.6);
}

TEST(GifDecoderTest, DamagedInputNeverCrashes) {
    std::vector<uint8_t> gif = twoFrameGif();
    EXPECT_FALSE(GifDecoder::decode({}));
    EXPECT_FALSE(GifDecoder::decode({'G', 'I', 'F', '8', '9', 'a'}));
    EXPECT_FALSE(GifDecoder::decode(std::vector<uint8_t>(100, 0xAB)));
    EXPECT_FALSE(GifDecoder::decodeFile("/nonexistent.gif"));
    for (size_t cut = 0; cut < gif.size(); cut += 3) {
        auto partial = GifDecoder::decode({gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(cut)});
        if (partial) {
            EXPECT_LE(partial->frames.size(), 2u);
        }
    }
    // A frame that claims 65535 × 65535 pixels ends decoding before its rows are read. The first
    // frame's descriptor follows the header (6), screen (7), colour table (12) and control block (8).
    std::vector<uint8_t> hugeFrame = gif;
    ASSERT_EQ(hugeFrame[33], 0x2C);
    std::fill(hugeFrame.begin() + 38, hugeFrame.begin() + 42, 0xFF);
    EXPECT_FALSE(GifDecoder::decode(hugeFrame));
    // A header that claims a huge canvas is refused before anything is allocated for it.
    std::vector<uint8_t> huge = gif;
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
    EXPECT_FALSE(GifDecoder::decode(huge));
}

TEST(GifDecoderTest, EachFramesDisposalDecidesWhatTheNextFrameIsDrawnOn) {
    // Red everywhere, then a green 2 × 2 patch at the origin disposed of as the case says, then
    // a blue pixel in the far corner without a control block: what the third frame shows at the
    // origin is what the patch's disposal left there.
    struct Case {
        int disposal;
        std::optional<Color> atOrigin;  // none: cleared
    };
    const Case cases[] = {
        {DISPOSAL_UNSPECIFIED, Color::greenColor()},
        {DISPOSE_DO_NOT, Color::greenColor()},
        {DISPOSE_BACKGROUND, std::nullopt},
        {DISPOSE_PREVIOUS, Color::redColor()},
    };
    for (const auto& c : cases) {
        const auto frames =
            GifDecoder::decode(encodeGif(4, 4,
                                         {{0, 0, 4, 4, std::vector<GifByteType>(16, 0), control(DISPOSE_DO_NOT, 10)},
                                          {0, 0, 2, 2, {2, 2, 2, 2}, control(c.disposal, 20)},
                                          {3, 3, 1, 1, {1}, std::nullopt}}));
        ASSERT_TRUE(frames) << c.disposal;
        ASSERT_EQ(frames->frames.size(), 3u) << c.disposal;
        EXPECT_EQ(frames->frames[1]->pixel(0, 0), Color::greenColor()) << c.disposal;
        const Image& last = *frames->frames[2];
        if (c.atOrigin) {
            EXPECT_EQ(last.pixel(0, 0), *c.atOrigin) << c.disposal;
        } else {
            EXPECT_TRUE(last.pixel(0, 0).isClear()) << c.disposal;
        }
        EXPECT_EQ(last.pixel(3, 3), Color::blueColor()) << c.disposal;
        EXPECT_EQ(last.pixel(2, 2), Color::redColor()) << c.disposal << ": outside the patch";
        // A control block applies to its own frame only.
        EXPECT_EQ(frames->statedDelays, (std::vector<std::optional<double>>{0.1, 0.2, std::nullopt})) << c.disposal;
        EXPECT_EQ(frames->delays, (std::vector<double>{0.1, 0.2, GifDecoder::kDefaultDelay})) << c.disposal;
    }
}

TEST(GifDecoderTest, InterlacedRowsAndLocalColourTablesLandWhereTheyBelong) {
    // Eight rows, each of the colour of its own index in a local table, stored interlaced; the
    // frame's last column hangs over the canvas's right edge.
    const std::vector<GifColorType> local = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                             {255, 255, 0},   {0, 255, 255}, {255, 0, 255}, {0, 0, 0}};
    std::vector<GifByteType> pixels;
    for (GifByteType row = 0; row < 8; ++row) pixels.insert(pixels.end(), 3, row);
    const auto frames = GifDecoder::decode(encodeGif(4, 8, {{2, 0, 3, 8, pixels, std::nullopt, true, local}}));
    ASSERT_TRUE(frames);
    const Image& image = *frames->frames.at(0);
    for (int row = 0; row < 8; ++row) {
        const auto& c = local[static_cast<size_t>(row)];
        const Color expected = Color::rgba(c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0);
        EXPECT_EQ(image.pixel(2, row), expected) << row;
        EXPECT_EQ(image.pixel(3, row), expected) << row;
        EXPECT_TRUE(image.pixel(1, row).isClear()) << row << ": left of the frame";
    }
}

/// A GIF whose canvas is `width` x `height` pixels with one 1 x 1 frame: a hundred-odd bytes.
std::vector<uint8_t> canvasGif(int width, int height) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr);
    GifPixelType pixel = 1;
    EGifPutLine(gif, &pixel, 1);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

TEST(GifDecoderTest, CanvasesWiderOrTallerThanADrawingSurfaceAreRefused) {
    // Each below the area limit, but a side beyond what a drawing surface can hold.
    for (auto [width, height] : {std::pair{65321, 250}, std::pair{250, 65321}, std::pair{32768, 1}}) {
        const auto gif = canvasGif(width, height);
        EXPECT_LT(gif.size(), 200u);
        EXPECT_FALSE(GifDecoder::decode(gif)) << width << " x " << height;
    }
    const auto small = GifDecoder::decode(canvasGif(3, 2));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frames.front()->pixelWidth(), 3);
}

TEST(ImageTest, PixelsBeyondADrawingSurfaceGiveNoImage) {
    const std::vector<uint8_t> row(static_cast<size_t>(40000) * 4, 0xFF);
    EXPECT_FALSE(Image::fromRgba(40000, 1, row.data()));
    EXPECT_FALSE(Image::fromRgba(1, 40000, row.data()));
    EXPECT_TRUE(Image::fromRgba(10000, 1, row.data()));
}

/// 30 frames at 30 per second of a red 80 × 80 square in a 100 × 100 scene.
const char* kSquareAnimation = R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":100,"h":100,"layers":[
 {"ty":4,"nm":"box","ip":0,"op":30,"st":0,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},
  "p":{"a":0,"k":[50,50,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},
  "shapes":[{"ty":"gr","nm":"group","it":[
   {"ty":"rc","nm":"rect","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[80,80]},"r":{"a":0,"k":0}},
   {"ty":"fl","nm":"fill","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},
   {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},
    "o":{"a":0,"k":100}}]}]}]})";

class AnimationViewTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        Application::shared().reset();
        view->setAnimation(LottieAnimation::fromData(kSquareAnimation));
        ASSERT_NE(view->animation(), nullptr);
    }
    std::shared_ptr<AnimationView> view = std::make_shared<AnimationView>(Rect(0, 0, 100, 100));
};

TEST_F(AnimationViewTest, PlaysOnceLoopsStopsAndRecolours) {
    EXPECT_EQ(view->animation()->totalFrames(), 30u);
    EXPECT_DOUBLE_EQ(view->animation()->frameRate(), 30);
    EXPECT_EQ(Renderer::render(*view, 1)->pixel(50, 50), Color::redColor());
    auto shared = view->animation();
    auto other = std::make_shared<AnimationView>(Rect(0, 0, 100, 100));
    other->setAnimation(shared);
    view->setColor("**.Color", Color::blueColor());
    EXPECT_EQ(Renderer::render(*view, 1)->pixel(50, 50), Color::blueColor());
    EXPECT_EQ(Renderer::render(*other, 1)->pixel(50, 50), Color::redColor()) << "a shared animation keeps its colours";
    EXPECT_EQ(Renderer::render(*view, 1)->pixel(5, 5), Color::clear());

    std::optional<bool> finished;
    view->play(0, 1, LottieLoopMode::playOnce, [&](bool f) { finished = f; });
    advanceSeconds(0.5);
    EXPECT_TRUE(view->isAnimationPlaying());
    EXPECT_NEAR(view->currentProgress(), 0.5, 0.1);
    advanceSeconds(0.6);
    EXPECT_EQ(finished, true);
    EXPECT_DOUBLE_EQ(view->currentProgress(), 1);

    finished.reset();
    view->play(0, 1, LottieLoopMode::loop, [&](bool f) { finished = f; });
    advanceSeconds(3.2);
    EXPECT_TRUE(view->isAnimationPlaying());
    EXPECT_FALSE(finished);
    view->stop();
    EXPECT_EQ(finished, false);
    EXPECT_EQ(view->currentFrame(), 0);
    EXPECT_FALSE(view->isAnimationPlaying());
}

TEST_F(AnimationViewTest, PauseAndRestoreAcrossTheBackground) {
    view->backgroundBehavior = LottieBackgroundBehavior::pauseAndRestore;
    std::optional<bool> finished;
    view->play(0, 1, LottieLoopMode::playOnce, [&](bool f) { finished = f; });
    advanceSeconds(0.4);
    double before = view->currentProgress();
    Application::shared().setApplicationState(ApplicationState::background);
    advanceSeconds(5);
    EXPECT_DOUBLE_EQ(view->currentProgress(), before);
    EXPECT_FALSE(finished);
    Application::shared().setApplicationState(ApplicationState::active);
    advanceSeconds(0.8);
    EXPECT_EQ(finished, true);

    // The default behaviour pauses for good: the completion hears false.
    view->backgroundBehavior = LottieBackgroundBehavior::pause;
    finished.reset();
    view->play(0, 1, LottieLoopMode::loop, [&](bool f) { finished = f; });
    advanceSeconds(0.2);
    Application::shared().setApplicationState(ApplicationState::background);
    EXPECT_EQ(finished, false);
    Application::shared().setApplicationState(ApplicationState::active);
    advanceSeconds(0.5);
    EXPECT_FALSE(view->isAnimationPlaying());
}

TEST_F(AnimationViewTest, BrokenAnimationDataLoadsNothing) {
    EXPECT_EQ(LottieAnimation::fromData(""), nullptr);
    EXPECT_EQ(LottieAnimation::fromData("{not json"), nullptr);
    EXPECT_EQ(LottieAnimation::fromFile("/nonexistent.json"), nullptr);
    AnimationView empty;
    std::optional<bool> finished;
    empty.play([&](bool f) { finished = f; });
    EXPECT_EQ(finished, false);
}

}  // namespace
}  // namespace kavri::platform
