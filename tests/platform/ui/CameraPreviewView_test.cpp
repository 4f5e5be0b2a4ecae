#include "platform/ui/CameraPreviewView.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ManualClockFixture.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/camera/CaptureVideoPreviewLayer.hpp"
#include "platform/ui/Renderer.hpp"

namespace kavri::platform {
namespace {

/// A 200 × 100 picture in three upright stripes: red (the left quarter), green (the middle half)
/// and blue (the right quarter), so that every gravity and a mirror put a different colour under
/// the probes.
struct StripesSource : FrameSource {
    cv::Mat renderFrame(uint64_t, cv::Size size) override {
        cv::Mat bgr(size, CV_8UC3, cv::Scalar(0, 255, 0));
        bgr.colRange(0, size.width / 4).setTo(cv::Scalar(0, 0, 255));
        bgr.colRange(size.width * 3 / 4, size.width).setTo(cv::Scalar(255, 0, 0));
        return bgr;
    }
};

struct Discard : CaptureVideoDataOutputSampleBufferDelegate {
    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>&, CaptureConnection&) override {}
};

enum class Seen { nothing, red, green, blue };

const char* name(Seen seen) {
    switch (seen) {
        case Seen::nothing: return "nothing";
        case Seen::red: return "red";
        case Seen::green: return "green";
        case Seen::blue: return "blue";
    }
    return "?";
}

/// What the rendered image shows at a point (scale 1): nothing where it stays transparent, else
/// the stripe colour (the camera's 4:2:0 buffer blurs colours a little).
Seen seenAt(const Image& image, double x, double y) {
    const Color c = image.pixel(static_cast<int>(x), static_cast<int>(y));
    if (c.alpha < 0.1) return Seen::nothing;
    if (c.red > 0.8 && c.green < 0.2 && c.blue < 0.2) return Seen::red;
    if (c.green > 0.8 && c.red < 0.2 && c.blue < 0.2) return Seen::green;
    if (c.blue > 0.8 && c.red < 0.2 && c.green < 0.2) return Seen::blue;
    ADD_FAILURE() << "unexpected colour at " << x << "," << y << ": " << c.red << " " << c.green << " " << c.blue << " "
                  << c.alpha;
    return Seen::nothing;
}

class CameraPreviewViewTest : public test::ManualClockTest {
protected:
    void TearDown() override {
        if (session) session->stopRunning();
        ManualClockTest::TearDown();
    }
    /// A running session on a camera at `position` that has delivered `frames` frames, and a
    /// preview layer of it in the view's surface at (10, 20, 80, 80).
    std::shared_ptr<CaptureVideoPreviewLayer> showCamera(CaptureDevicePosition position, int frames = 1) {
        auto device = std::make_shared<CaptureDevice>("camera", position, VideoDimensions{200, 100},
                                                      std::make_shared<StripesSource>(), false);
        std::optional<CaptureError> error;
        session = CaptureSession::make();
        session->addInput(CaptureDeviceInput::make(device, error));
        output->setSampleBufferDelegate(delegate, std::make_shared<DispatchQueue>("PreviewTestFrames"));
        session->addOutput(output);
        session->startRunning();
        for (int i = 0; i < frames; ++i) advance(CaptureSession::kFrameInterval);
        auto layer = CaptureVideoPreviewLayer::make(session);
        layer->setFrame({10, 20, 80, 80});
        view->previewSurface()->insertSublayer(layer, 0);
        return layer;
    }
    std::shared_ptr<Image> render() { return Renderer::render(*view, 1); }

    std::shared_ptr<CameraPreviewView> view = std::make_shared<CameraPreviewView>(Rect(0, 0, 100, 100));
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureVideoDataOutput> output = CaptureVideoDataOutput::make();
    std::shared_ptr<Discard> delegate = std::make_shared<Discard>();
};

TEST_F(CameraPreviewViewTest, DrawsTheLatestFrameInTheLayersFrameByItsGravity) {
    // Probes: high in the layer's left edge, mid-height at its left and right edges, and left of it.
    struct Case {
        VideoGravity gravity;
        Seen highLeft, left, right, outside;
    };
    const Case cases[] = {
        // Stretched over the whole 80 × 80 frame.
        {VideoGravity::resize, Seen::red, Seen::red, Seen::blue, Seen::nothing},
        // 80 × 40, centred: the band above and below the picture stays empty.
        {VideoGravity::resizeAspect, Seen::nothing, Seen::red, Seen::blue, Seen::nothing},
        // 160 × 80, centred and cut to the frame: only the green middle shows.
        {VideoGravity::resizeAspectFill, Seen::green, Seen::green, Seen::green, Seen::nothing},
    };
    auto layer = showCamera(CaptureDevicePosition::back);
    ASSERT_TRUE(session->latestFrame());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        layer->setVideoGravity(c.gravity);
        auto image = render();
        EXPECT_STREQ(name(seenAt(*image, 15, 30)), name(c.highLeft));
        EXPECT_STREQ(name(seenAt(*image, 15, 60)), name(c.left));
        EXPECT_STREQ(name(seenAt(*image, 85, 60)), name(c.right));
        EXPECT_STREQ(name(seenAt(*image, 5, 60)), name(c.outside));
    }
}

TEST_F(CameraPreviewViewTest, MirrorsWhenTheConnectionSaysSo) {
    struct Case {
        CaptureDevicePosition position;
        bool automatic, explicitMirror, mirrored;
    };
    const Case cases[] = {
        {CaptureDevicePosition::back, true, true, false},   // automatic: a rear camera is not mirrored
        {CaptureDevicePosition::front, true, false, true},  // automatic: the selfie camera is
        {CaptureDevicePosition::front, false, false, false},
        {CaptureDevicePosition::back, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.position)) + (c.automatic ? " automatic" : " explicit"));
        auto layer = showCamera(c.position);
        layer->setVideoGravity(VideoGravity::resize);
        layer->connection()->setAutomaticallyAdjustsVideoMirroring(c.automatic);
        layer->connection()->setVideoMirrored(c.explicitMirror);
        auto image = render();
        EXPECT_STREQ(name(seenAt(*image, 15, 60)), name(c.mirrored ? Seen::blue : Seen::red));
        EXPECT_STREQ(name(seenAt(*image, 85, 60)), name(c.mirrored ? Seen::red : Seen::blue));
        layer->removeFromSuperlayer();
        session->stopRunning();
        session->removeOutput(output);
    }
}

TEST_F(CameraPreviewViewTest, DrawsNothingForAHiddenLayerOrASessionWithoutAFrame) {
    auto layer = showCamera(CaptureDevicePosition::back, 0);
    EXPECT_FALSE(session->latestFrame());
    EXPECT_EQ(seenAt(*render(), 50, 60), Seen::nothing) << "no frame yet";

    advance(CaptureSession::kFrameInterval);
    EXPECT_EQ(seenAt(*render(), 50, 60), Seen::green);
    layer->setHidden(true);
    EXPECT_EQ(seenAt(*render(), 50, 60), Seen::nothing) << "hidden layer";
}

TEST_F(CameraPreviewViewTest, TellsWhenTheCameraHasAPictureItHasNotDrawn) {
    auto layer = showCamera(CaptureDevicePosition::back, 0);
    EXPECT_FALSE(view->hasNewPicture()) << "no frame yet";
    advance(CaptureSession::kFrameInterval);
    EXPECT_TRUE(view->hasNewPicture());
    render();
    EXPECT_FALSE(view->hasNewPicture()) << "the frame is drawn";
    advance(CaptureSession::kFrameInterval);
    EXPECT_TRUE(view->hasNewPicture()) << "the next frame is not";
    layer->setHidden(true);
    EXPECT_FALSE(view->hasNewPicture()) << "a hidden layer shows no picture";
}

TEST_F(CameraPreviewViewTest, SurfaceFollowsTheViewsFrame) {
    view->setFrame({0, 0, 375, 812});
    view->layoutIfNeeded();
    EXPECT_EQ(view->previewSurface()->bounds(), Rect(0, 0, 375, 812));
}

}  // namespace
}  // namespace kavri::platform
