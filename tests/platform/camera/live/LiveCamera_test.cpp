// The live camera's road: a reader thread per camera, its one-slot hand-over and the session that
// delivers each new frame as it comes. Cameras are scripted inputs, or a video file generated here
// and read as a camera is; code for a V4L2 device runs only where there is one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <thread>

#include "ManualClockFixture.hpp"
#include "SystemLogCapture.hpp"
#include "TempDirectory.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/camera/CaptureVideoPreviewLayer.hpp"
#include "platform/camera/LiveCameraSource.hpp"
#include "platform/camera/MediaFileSource.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "tracker/KavriTracker.hpp"

namespace kavri::platform {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a passing test waits for conditions, not for this.
constexpr auto kPatience = 20s;

// A camera the test feeds: grab() waits for the next frame the test pushes, or fails once the
// camera is unplugged.
struct ScriptedCamera {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<cv::Mat> frames;
    bool unplugged = false;
    int opens = 0;
    bool open = false;

    void push(int level) {
        std::lock_guard lock(mutex);
        frames.emplace_back(180, 320, CV_8UC3, cv::Scalar::all(level));
        changed.notify_all();
    }
    void unplug() {
        std::lock_guard lock(mutex);
        unplugged = true;
        changed.notify_all();
    }
    bool waitUntilClosed() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return !open; });
    }
};

struct ScriptedInput : VideoInput {
    explicit ScriptedInput(std::shared_ptr<ScriptedCamera> camera) : camera_(std::move(camera)) {}
    ~ScriptedInput() override {
        std::lock_guard lock(camera_->mutex);
        camera_->open = false;
        camera_->changed.notify_all();
    }
    std::optional<CaptureError> open() override {
        std::lock_guard lock(camera_->mutex);
        ++camera_->opens;
        camera_->open = true;
        return std::nullopt;
    }
    bool grab() override {
        std::unique_lock lock(camera_->mutex);
        camera_->changed.wait(lock, [&] { return !camera_->frames.empty() || camera_->unplugged; });
        if (camera_->frames.empty()) return false;
        grabbed_ = camera_->frames.front();
        camera_->frames.pop_front();
        return true;
    }
    bool retrieve(cv::Mat& picture) override {
        picture = grabbed_;
        return true;
    }
    double framesPerSecond() const override { return 0; }

private:
    std::shared_ptr<ScriptedCamera> camera_;
    cv::Mat grabbed_;
};

// What a video data output delivered: each sample's picture, in order.
struct Receiver : CaptureVideoDataOutputSampleBufferDelegate {
    std::mutex mutex;
    std::condition_variable delivered;
    std::vector<std::shared_ptr<PixelBuffer>> pictures;

    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                       CaptureConnection&) override {
        std::lock_guard lock(mutex);
        pictures.push_back(sample->imageBuffer());
        delivered.notify_all();
    }
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex);
        return delivered.wait_for(lock, kPatience, [&] { return pictures.size() >= count; });
    }
    // The grey level of each delivered picture (the scripted frames are plain).
    std::vector<int> levels() {
        std::lock_guard lock(mutex);
        std::vector<int> result;
        for (const auto& picture : pictures) result.push_back(centreLuma(*picture));
        return result;
    }
    static int centreLuma(const PixelBuffer& picture) {
        return picture.baseAddressOfPlane(
            0)[picture.bytesPerRowOfPlane(0) * (picture.height() / 2) + picture.width() / 2];
    }
};

class LiveCameraTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        source = std::make_shared<LiveCameraSource>(
            "scripted camera", [camera = camera] { return std::make_unique<ScriptedInput>(camera); });
        devices = CaptureDevice::bothPositions("scripted", {320, 180}, source, false, nullptr);
        session = CaptureSession::make();
        std::optional<CaptureError> error;
        back = CaptureDeviceInput::make(devices[0], error);
        ASSERT_TRUE(back);
        session->addInput(back);
        output->setSampleBufferDelegate(receiver, std::make_shared<DispatchQueue>("SampleBuffer"));
        output->connection()->setVideoOrientation(VideoOrientation::portrait);
        // Every frame the session hands over reaches the receiver, also one that comes while the
        // receiver still tells the test of the previous one.
        output->setAlwaysDiscardsLateVideoFrames(false);
        session->addOutput(output);
    }
    void TearDown() override {
        camera->unplug();
        session->stopRunning();
        session.reset();
        ManualClockTest::TearDown();
    }

    test::SystemLogCapture log;  // the camera's lines, its unplugging at the end included
    std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
    std::shared_ptr<LiveCameraSource> source;
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    std::shared_ptr<CaptureDeviceInput> back;
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureVideoDataOutput> output = CaptureVideoDataOutput::make();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(LiveCameraTest, DeliversEachNewFrameOnceAsItComesWithoutTheClock) {
    session->startRunning();
    for (int frame = 1; frame <= 3; ++frame) {
        camera->push(40 * frame);
        ASSERT_TRUE(receiver->waitFor(frame));
    }
    // Time passes without a new frame: nothing is delivered again.
    advanceSeconds(1.0);
    camera->push(200);
    ASSERT_TRUE(receiver->waitFor(4));
    EXPECT_EQ(receiver->levels(), (std::vector<int>{40, 80, 120, 200}));
    EXPECT_EQ(session->frameCount(), 4u);
    // Landscape camera frames reach the portrait output turned to its size.
    std::lock_guard lock(receiver->mutex);
    EXPECT_EQ(receiver->pictures.back()->width(), 180);
    EXPECT_EQ(receiver->pictures.back()->height(), 320);
}

TEST_F(LiveCameraTest, ACameraThatStopsGivingFramesKeepsItsLastPicture) {
    session->startRunning();
    camera->push(60);
    ASSERT_TRUE(receiver->waitFor(1));
    camera->push(160);
    ASSERT_TRUE(receiver->waitFor(2));
    camera->unplug();
    ASSERT_TRUE(camera->waitUntilClosed());
    ASSERT_EQ(source->failure(), "scripted camera stopped giving frames; the picture stays as it was");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Camera: scripted camera stopped giving frames; the picture stays as it was"});
    // The last picture stays the session's picture (kept right after the output got it); the
    // session runs on.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Receiver::centreLuma(*session->latestFrame()) != 160 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(Receiver::centreLuma(*session->latestFrame()), 160);
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(receiver->levels(), (std::vector<int>{60, 160}));
}

TEST_F(LiveCameraTest, SwitchingPositionKeepsTheOneReaderAndChangesOnlyTheMirroring) {
    auto preview = CaptureVideoPreviewLayer::make(session);
    session->startRunning();
    camera->push(50);
    ASSERT_TRUE(receiver->waitFor(1));
    EXPECT_FALSE(preview->isVideoMirrored());

    // As the capture controllers switch: one configuration change.
    std::optional<CaptureError> error;
    auto front = CaptureDeviceInput::make(devices[1], error);
    ASSERT_TRUE(front);
    session->beginConfiguration();
    session->removeInput(back);
    session->addInput(front);
    session->commitConfiguration();
    EXPECT_TRUE(preview->isVideoMirrored());
    camera->push(150);
    ASSERT_TRUE(receiver->waitFor(2));
    EXPECT_EQ(receiver->levels(), (std::vector<int>{50, 150}));
    EXPECT_EQ(camera->opens, 1);

    // Stopping the session ends the last subscription: the reader lets the camera go.
    session->stopRunning();
    camera->push(250);
    ASSERT_TRUE(camera->waitUntilClosed());
    EXPECT_EQ(camera->opens, 1);
    EXPECT_EQ(receiver->levels().size(), 2u);
}

// The file that goes through the same road as a camera, generated here: a document moving in
// front of the camera, each frame with its number written as eight blocks along its top edge.
class LiveVideoFileTest : public test::ManualClockTest {
protected:
    static constexpr int kFrames = 60;
    static inline const cv::Size kFileSize{1280, 720};
    static constexpr int kBlock = 24;
    static constexpr int kCodeLeft = 1280 / 2 - 4 * kBlock;

    static SyntheticDocumentScene scene() {
        DocumentTrajectory trajectory;
        trajectory.documentWidthFraction = 0.22;  // within the portrait middle of the landscape frame
        trajectory.translationAmplitude = 0.02;
        return SyntheticDocumentScene(5, trajectory);
    }

    std::string writeVideo() const {
        const std::string path = (directory.path() / "document.avi").string();
        cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, kFileSize);
        EXPECT_TRUE(writer.isOpened());
        const auto document = scene();
        for (int index = 0; index < kFrames; ++index) {
            cv::Mat frame = document.render(index, kFileSize).image;
            for (int bit = 0; bit < 8; ++bit) {
                const cv::Rect block(kCodeLeft + bit * kBlock, 8, kBlock, kBlock);
                frame(block).setTo(cv::Scalar::all((index >> bit) & 1 ? 255 : 0));
            }
            writer.write(frame);
        }
        return path;
    }

    test::TempDirectory directory;
};

// A point of the file's frame in the delivered portrait frame: the landscape frame scaled to the
// portrait frame's height, the middle kept.
cv::Point2f intoPortrait(cv::Point2f point, cv::Size file, cv::Size portrait) {
    const float scale = static_cast<float>(portrait.height) / file.height;
    const float left = (file.width - portrait.width / scale) / 2;
    return {(point.x - left) * scale, point.y * scale};
}

TEST_F(LiveVideoFileTest, ASessionsFramesCarryTheDocumentForTheTrackerToFollow) {
    const std::string path = writeVideo();
    auto source = LiveCameraSource::file(path);
    auto device = std::make_shared<CaptureDevice>("file.back", CaptureDevicePosition::back,
                                                  VideoDimensions{kFileSize.width, kFileSize.height}, source, false);
    std::optional<CaptureError> error;
    auto input = CaptureDeviceInput::make(device, error);
    ASSERT_TRUE(input) << error->description();
    auto session = CaptureSession::make();
    session->addInput(input);
    auto output = CaptureVideoDataOutput::make();
    output->connection()->setVideoOrientation(VideoOrientation::portrait);
    session->addOutput(output);

    // Keeps the luminance of each delivered frame with the number written in it, until the
    // video's last frame came or it started over.
    struct Frames : CaptureVideoDataOutputSampleBufferDelegate {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::pair<int, cv::Mat>> delivered;

        void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                           CaptureConnection&) override {
            const auto& buffer = *sample->imageBuffer();
            const cv::Size portrait(buffer.width(), buffer.height());
            const cv::Mat luma(portrait, CV_8UC1, const_cast<uint8_t*>(buffer.baseAddressOfPlane(0)),
                               buffer.bytesPerRowOfPlane(0));
            int number = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const auto centre =
                    intoPortrait({kCodeLeft + (bit + 0.5f) * kBlock, 8 + 0.5f * kBlock}, kFileSize, portrait);
                if (luma.at<uint8_t>(cv::Point(centre)) > 128) number |= 1 << bit;
            }
            std::lock_guard lock(mutex);
            delivered.emplace_back(number, luma.clone());
            changed.notify_all();
        }
        bool waitForTheEnd() {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, kPatience, [&] {
                const auto count = delivered.size();
                return count > 0 && (delivered.back().first == kFrames - 1 ||
                                     (count > 1 && delivered.back().first < delivered[count - 2].first));
            });
        }
    };
    auto frames = std::make_shared<Frames>();
    output->setSampleBufferDelegate(frames, std::make_shared<DispatchQueue>("SampleBuffer"));
    session->startRunning();
    const bool ended = frames->waitForTheEnd();
    session->stopRunning();
    output->setSampleBufferDelegate({}, nullptr);
    ASSERT_TRUE(ended);
    std::lock_guard lock(frames->mutex);
    auto& delivered = frames->delivered;
    if (delivered.size() > 1 && delivered.back().first < delivered.end()[-2].first) delivered.pop_back();

    // The clock never moved: the camera's frames came as it read them, each once, in order.
    std::vector<int> numbers;
    for (const auto& [number, luma] : delivered) numbers.push_back(number);
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()), numbers.end());
    ASSERT_GE(numbers.size(), 3u);

    // The tracker, started on the first frame with its true corners, follows the document over
    // the others: the centre crop of the landscape frames keeps the geometry.
    const auto document = scene();
    const auto truth = [&](int number, cv::Size portrait) {
        std::array<cv::Point2f, 4> corners;
        const auto inFile = document.groundTruth(static_cast<uint64_t>(number), kFileSize);
        for (int i = 0; i < 4; ++i) corners[i] = intoPortrait((*inFile)[i], kFileSize, portrait);
        return corners;
    };
    KavriTracker tracker;
    const auto first = truth(numbers.front(), delivered.front().second.size());
    std::vector<double> start;
    for (const auto& corner : first) start.insert(start.end(), {corner.x, corner.y});
    // The target at the size the document shows in the first frame.
    const int targetWidth = static_cast<int>(std::lround(cv::norm(first[1] - first[0])));
    const int targetHeight = static_cast<int>(std::lround(cv::norm(first[3] - first[0])));
    ASSERT_TRUE(tracker.newTrackerWithImage(delivered.front().second, 0, 0, start, targetWidth, targetHeight));
    for (size_t i = 1; i < delivered.size(); ++i) {
        const auto& [number, luma] = delivered[i];
        auto result = tracker.trackWithImage(luma, 0, 0);
        ASSERT_TRUE(result) << "frame " << number << " lost";
        const cv::Matx33f homography(result->homography().values().data());
        const float width = static_cast<float>(result->targetWidth());
        const float height = static_cast<float>(result->targetHeight());
        const cv::Vec3f target[4] = {{0, 0, 1}, {width, 0, 1}, {width, height, 1}, {0, height, 1}};
        const auto expected = truth(number, luma.size());
        for (int corner = 0; corner < 4; ++corner) {
            const cv::Vec3f p = homography * target[corner];
            EXPECT_LT(cv::norm(cv::Point2f(p[0] / p[2], p[1] / p[2]) - expected[corner]), 10.0)
                << "frame " << number << ", corner " << corner;
        }
    }
}

// A well-formed video whose frames hold no picture: every frame's data zeroed.
std::string writeVideoOfBlankFrames(const std::filesystem::path& path) {
    {
        cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                               cv::Size(160, 90));
        for (int index = 0; index < 5; ++index) writer.write(cv::Mat(90, 160, CV_8UC3, cv::Scalar::all(index * 40)));
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The frame chunks ("00dc", size, data) lie between the frame list's start and the index.
    const size_t end = bytes.find("idx1");
    for (size_t chunk = bytes.find("00dc", bytes.find("movi")); chunk < end; chunk = bytes.find("00dc", chunk + 8)) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + chunk + 4, sizeof size);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 8), std::min<size_t>(size, end - chunk - 8),
                    '\0');
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST_F(LiveVideoFileTest, AVideoFileThatCannotBeDecodedIsAnError) {
    const std::string files[] = {
        directory.write("not-a-video.avi", "RIFF\x10\0\0\0AVI LIST this is not a video").string(),
        writeVideoOfBlankFrames(directory.path() / "blank-frames.avi"),
    };
    for (const auto& file : files) {
        const std::string expected = "the video file " + file + " cannot be decoded";
        MediaFileSource pulled(file, MediaFileSource::Kind::video);
        ASSERT_TRUE(pulled.error()) << file;
        EXPECT_EQ(pulled.error()->message, expected);
        EXPECT_TRUE(pulled.renderFrame(0, {90, 160}).empty()) << file;

        auto live = LiveCameraSource::file(file);
        auto device = std::make_shared<CaptureDevice>("file.back", CaptureDevicePosition::back,
                                                      VideoDimensions{160, 90}, live, false);
        std::optional<CaptureError> error;
        EXPECT_FALSE(CaptureDeviceInput::make(device, error)) << file;
        ASSERT_TRUE(error) << file;
        EXPECT_EQ(error->message, expected);
        EXPECT_TRUE(live->renderFrame(0, {90, 160}).empty()) << file;
    }
}

TEST_F(LiveVideoFileTest, ACameraNodeTheUserMayNotOpenDeniesAccess) {
    if (geteuid() == 0) GTEST_SKIP() << "every node opens for root";
    const auto node = directory.write("video0", "").string();
    LiveCameraSource camera(
        "camera", [] { return std::unique_ptr<VideoInput>(); }, node);
    EXPECT_FALSE(camera.deniesAccess());
    ASSERT_EQ(chmod(node.c_str(), 0), 0);
    EXPECT_TRUE(camera.deniesAccess());
}

TEST(LiveCameraDevice, ReadsTheFirstCameraOfThisMachine) {
    const auto nodes = VideoNodeDiscovery::discover();
    if (nodes.empty()) GTEST_SKIP() << "no camera on this machine";
    const auto& node = nodes.front();
    const auto size = VideoNodeDiscovery::preferredSize(node.sizes);
    auto camera = LiveCameraSource::device(node, size);
    if (auto error = camera->open()) {
        if (error->code == CaptureError::kApplicationIsNotAuthorized) GTEST_SKIP() << error->message;
        FAIL() << error->message;
    }
    ASSERT_TRUE(camera->waitForFrame(0, 5s)) << node.path << " gave no frame";
    const auto frame = camera->newestFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->picture.type(), CV_8UC3);
    EXPECT_EQ(frame->picture.size(), cv::Size(size.width, size.height));
}

}  // namespace
}  // namespace kavri::platform
