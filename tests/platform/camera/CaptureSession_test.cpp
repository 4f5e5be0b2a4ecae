#include "platform/camera/CaptureSession.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ManualClockFixture.hpp"
#include "platform/camera/CapturePhotoOutput.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri::platform {
namespace {

struct FrameCounter : CaptureVideoDataOutputSampleBufferDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<SampleBuffer>> samples;
    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                       CaptureConnection&) override {
        std::lock_guard lock(mutex);
        samples.push_back(sample);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return samples.size();
    }
};

struct PhotoReceiver : CapturePhotoCaptureDelegate {
    std::atomic<bool> done{false};
    std::shared_ptr<CapturePhoto> photo;
    std::optional<CaptureError> error;
    void photoOutputDidFinishProcessing(CapturePhotoOutput&, const std::shared_ptr<CapturePhoto>& p,
                                        const std::optional<CaptureError>& e) override {
        photo = p;
        error = e;
        done = true;
    }
};

class CaptureSessionTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        device = std::make_shared<CaptureDevice>("back", CaptureDevicePosition::back, VideoDimensions{320, 180},
                                                 std::make_shared<SyntheticDocumentScene>(), true);
        std::optional<CaptureError> error;
        session = CaptureSession::make();
        session->addInput(CaptureDeviceInput::make(device, error));
        ASSERT_FALSE(error);
    }
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<CaptureSession> session;
};

TEST_F(CaptureSessionTest, DeliversOneFramePerIntervalOnTheManualClock) {
    auto output = CaptureVideoDataOutput::make();
    auto receiver = std::make_shared<FrameCounter>();
    output->setSampleBufferDelegate(receiver, std::make_shared<DispatchQueue>("SampleBuffer"));
    output->connection()->setVideoOrientation(VideoOrientation::portrait);
    session->addOutput(output);
    session->startRunning();
    advance(CaptureSession::kFrameInterval);
    ASSERT_EQ(receiver->count(), 1u);
    const auto& buffer = receiver->samples[0]->imageBuffer();
    EXPECT_EQ(buffer->pixelFormat(), PixelFormat::k420YpCbCr8BiPlanarFullRange);
    EXPECT_EQ(buffer->width(), 180);  // portrait
    EXPECT_EQ(buffer->height(), 320);
    advanceSeconds(1.0);
    EXPECT_EQ(receiver->count(), 31u);
    session->stopRunning();
    advanceSeconds(1.0);
    EXPECT_EQ(receiver->count(), 31u);
}

// A delegate that lets go of each frame as it returns, as the capture controller does with the
// frames it copies. It leaves a mark in the padding at the end of each frame's first row, which
// the picture does not cover: a frame whose padding has the mark already is memory it let go of.
struct MarkingDelegate : CaptureVideoDataOutputSampleBufferDelegate {
    std::atomic<int> frames{0};
    std::atomic<int> recycled{0};
    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                       CaptureConnection&) override {
        auto& buffer = *sample->imageBuffer();
        if (buffer.bytesPerRowOfPlane(0) == static_cast<size_t>(buffer.width())) return;  // no padding
        uint8_t& padding = buffer.baseAddressOfPlane(0)[buffer.bytesPerRowOfPlane(0) - 1];
        ++frames;
        if (padding == 0x5a) ++recycled;
        padding = 0x5a;
    }
};

TEST_F(CaptureSessionTest, FramesTakeTheMemoryTheirConsumersLetGoOfAndLeaveNoSpareWhenStopped) {
    const size_t before = PixelBuffer::liveCount();
    auto output = CaptureVideoDataOutput::make();
    output->setPixelFormat(PixelFormat::k420YpCbCr8BiPlanarFullRange);
    auto delegate = std::make_shared<MarkingDelegate>();
    output->setSampleBufferDelegate(delegate, std::make_shared<DispatchQueue>("SampleBuffer"));
    output->connection()->setVideoOrientation(VideoOrientation::portrait);  // rows of 180 bytes padded to 192
    session->addOutput(output);
    session->startRunning();
    advanceSeconds(1.0);
    ASSERT_EQ(delegate->frames.load(), 30);
    // The first frames take new memory until the frame shown and the spares are made.
    EXPECT_GE(delegate->recycled.load(), 26);
    session->stopRunning();
    runUntilIdle();
    EXPECT_EQ(PixelBuffer::liveCount(), before + 1) << "the preview's last picture alone";
}

// A source that holds every render until released, as a slow frame consumer does.
struct HeldSource : FrameSource {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> renders{0};
    cv::Mat renderFrame(uint64_t, cv::Size size) override {
        ++renders;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return open; });
        return cv::Mat(size, CV_8UC3, cv::Scalar(90, 90, 90));
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
};

// Switching cameras: the preview has no picture until the new camera's first frame, rather than
// the last picture of the camera taken away (which the front camera's preview would mirror).
TEST_F(CaptureSessionTest, ACameraSwitchDropsThePictureOfTheRemovedCamera) {
    auto output = CaptureVideoDataOutput::make();
    auto receiver = std::make_shared<FrameCounter>();  // held weakly by the output
    output->setSampleBufferDelegate(receiver, std::make_shared<DispatchQueue>("SampleBuffer"));
    session->addOutput(output);
    session->startRunning();
    advance(CaptureSession::kFrameInterval);
    ASSERT_NE(session->latestFrame(), nullptr);

    auto front = std::make_shared<CaptureDevice>("front", CaptureDevicePosition::front, VideoDimensions{320, 180},
                                                 std::make_shared<SyntheticDocumentScene>(), false);
    std::optional<CaptureError> error;
    auto frontInput = CaptureDeviceInput::make(front, error);
    ASSERT_FALSE(error);
    session->beginConfiguration();
    session->removeInput(session->inputs().front());
    session->addInput(frontInput);
    session->commitConfiguration();
    EXPECT_EQ(session->latestFrame(), nullptr);
    advance(CaptureSession::kFrameInterval);
    EXPECT_NE(session->latestFrame(), nullptr);
}

TEST_F(CaptureSessionTest, TicksWhileAFrameIsStillBeingRenderedAreDropped) {
    auto source = std::make_shared<HeldSource>();
    device->setFrameSource(source);
    auto output = CaptureVideoDataOutput::make();
    auto receiver = std::make_shared<FrameCounter>();
    output->setSampleBufferDelegate(receiver, std::make_shared<DispatchQueue>("SampleBuffer"));
    session->addOutput(output);
    session->startRunning();
    // Five frame intervals pass while the first frame is held: no backlog of four more renders.
    const auto limit = clock->now() + 5 * CaptureSession::kFrameInterval;
    while (clock->fireNextDue(limit)) {
    }
    source->release();
    runUntilIdle();
    EXPECT_EQ(source->renders.load(), 1);
    EXPECT_EQ(receiver->count(), 1u);
    // The next interval renders again.
    advance(CaptureSession::kFrameInterval);
    EXPECT_EQ(source->renders.load(), 2);
    session->stopRunning();
}

// A delegate that stays busy with the first frame it gets until released, as a slow consumer of
// frames does.
struct BusyDelegate : CaptureVideoDataOutputSampleBufferDelegate {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<PixelBuffer>> pictures;
    bool released = false;

    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                       CaptureConnection&) override {
        std::unique_lock lock(mutex);
        pictures.push_back(sample->imageBuffer());
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }
    bool waitUntilBusy() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return !pictures.empty(); });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

// The preview shows every frame the camera gives: one that the video data output drops because
// its delegate is still busy with the frame before is the preview's picture all the same.
TEST_F(CaptureSessionTest, AFrameABusyDelegateMissesIsStillThePreviewsPicture) {
    auto output = CaptureVideoDataOutput::make();
    auto delegate = std::make_shared<BusyDelegate>();
    output->setSampleBufferDelegate(delegate, std::make_shared<DispatchQueue>("SampleBuffer"));
    output->connection()->setVideoOrientation(VideoOrientation::portrait);
    session->addOutput(output);
    session->startRunning();
    clock->fireNextDue(clock->now() + CaptureSession::kFrameInterval);
    ASSERT_TRUE(delegate->waitUntilBusy());
    // Frames until one reaches the output while the delegate still holds the first (a tick that
    // comes while the session still hands the first one over is skipped).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output->droppedFrameCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        clock->fireNextDue(clock->now() + CaptureSession::kFrameInterval);
        std::this_thread::yield();
    }
    delegate->release();
    runUntilIdle();
    ASSERT_GE(output->droppedFrameCount(), 1u);
    ASSERT_EQ(delegate->pictures.size(), 1u);
    auto picture = session->latestFrame();
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture.get(), delegate->pictures[0].get()) << "the preview still shows the frame before";
    EXPECT_EQ(picture->pixelFormat(), output->pixelFormat());
    EXPECT_EQ(picture->width(), 180);  // as the output's, portrait
    EXPECT_EQ(picture->height(), 320);
    session->stopRunning();
}

TEST_F(CaptureSessionTest, RefusesSecondCameraInputAndScriptedRefusal) {
    auto front = std::make_shared<CaptureDevice>("front", CaptureDevicePosition::front, VideoDimensions{320, 180},
                                                 nullptr, false);
    std::optional<CaptureError> error;
    auto input = CaptureDeviceInput::make(front, error);
    EXPECT_FALSE(session->canAddInput(input));
    auto empty = CaptureSession::make();
    CaptureSession::setAcceptsInputs(false);
    EXPECT_FALSE(empty->canAddInput(input));
    CaptureSession::setAcceptsInputs(true);
    EXPECT_TRUE(empty->canAddInput(input));
}

TEST_F(CaptureSessionTest, DeviceInputNeedsAuthorization) {
    CaptureDevice::setAuthorizationStatus(AuthorizationStatus::denied);
    std::optional<CaptureError> error;
    EXPECT_FALSE(CaptureDeviceInput::make(device, error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CaptureError::kApplicationIsNotAuthorized);
    CaptureDevice::setAuthorizationStatus(AuthorizationStatus::authorized);
}

TEST_F(CaptureSessionTest, PhotoOutputDeliversJpegOfTheActiveFormat) {
    auto output = CapturePhotoOutput::make();
    output->connection()->setVideoOrientation(VideoOrientation::portrait);
    session->addOutput(output);
    auto receiver = std::make_shared<PhotoReceiver>();
    output->capturePhoto({}, receiver);
    runUntilIdle();
    ASSERT_TRUE(receiver->done);
    EXPECT_FALSE(receiver->photo);  // not running
    EXPECT_TRUE(receiver->error);

    session->startRunning();
    auto second = std::make_shared<PhotoReceiver>();
    output->capturePhoto({}, second);
    runUntilIdle();
    ASSERT_TRUE(second->photo);
    auto decoded = Jpeg::decode(second->photo->fileDataRepresentation());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 180);
    EXPECT_EQ(decoded->pixelHeight(), 320);
    session->stopRunning();
}

TEST(CaptureDevice, TorchAndFocusNeedTheConfigurationLock) {
    CaptureDevice device("back", CaptureDevicePosition::back, {1920, 1080}, nullptr, true);
    device.setTorchMode(TorchMode::on);
    EXPECT_EQ(device.torchMode(), TorchMode::off);
    ASSERT_FALSE(device.lockForConfiguration());
    device.setTorchMode(TorchMode::on);
    device.unlockForConfiguration();
    EXPECT_EQ(device.torchMode(), TorchMode::on);
    device.setConfigurationLockFails(true);
    EXPECT_TRUE(device.lockForConfiguration());
}

}  // namespace
}  // namespace kavri::platform
