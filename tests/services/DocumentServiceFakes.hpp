#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BreadcrumbRecorder.hpp"
#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "RecordingSender.hpp"
#include "SessionFlowFakes.hpp"
#include "WireBytes.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriImage.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/RequestSender.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "networking/websockets/core/WebSocketRequest.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/system/KavriDataCenter.hpp"

// Fakes and helpers shared by the tests of the document step services.
namespace kavri::test {

using namespace std::chrono_literals;

/// Tells when the frame store's notification queue has run everything pushed before a marker.
class DeliveryBarrier final : public KavriDataCenterListener {
public:
    void notify(KavriDataCenterContentType, const std::shared_ptr<platform::Object>&) override {
        std::lock_guard lock(mutex_);
        ++seen_;
        changed_.notify_all();
    }
    /// Pushes a marker behind everything pushed so far and waits until it is delivered.
    bool pass(KavriDataCenter& store) {
        size_t expected = 0;
        {
            std::lock_guard lock(mutex_);
            expected = ++pushed_;
        }
        store.pushNewImage(
            std::make_shared<KavriZoomImage>(std::nullopt, std::vector<platform::BitmapPtr>{}, std::nullopt));
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return seen_ >= expected; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t pushed_ = 0;
    size_t seen_ = 0;
};

/// A camera frame ('420f') of the synthetic document scene; `format` picks the full-colour image
/// or the grayscale plane of the same buffer.
inline std::shared_ptr<KavriImage> sceneFrame(int width, int height, uint64_t identifier,
                                              KavriImage::ImageFormat format = KavriImage::ImageFormat::full) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<platform::PixelBuffer>> buffers;
    std::lock_guard lock(mutex);
    auto& buffer = buffers[{width, height}];
    if (!buffer) {
        buffer = platform::FrameConversion::pixelBufferFromBGR(
            platform::SyntheticDocumentScene(1).render(0, {width, height}).image,
            platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
    }
    return std::make_shared<KavriImage>(buffer, format, identifier, false, nullptr);
}

/// The document's corners in that scene frame, in frame pixels.
inline Corners sceneCorners(int width, int height) {
    auto c = *platform::SyntheticDocumentScene(1).groundTruth(0, {width, height});
    return Corners(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
}

/// The size of a sent JPEG picture.
inline platform::Size jpegSize(const std::vector<uint8_t>& bytes) {
    auto bitmap = platform::Jpeg::decode(bytes);
    return bitmap ? bitmap->size() : platform::Size{};
}

/// The quality (0 to 100) a baseline JPEG was encoded at, estimated from its luminance
/// quantisation table against the standard table the encoder scales.
inline double jpegQuality(const std::vector<uint8_t>& bytes) {
    // The first six entries of the standard luminance table in zig-zag order.
    const double standard[6] = {16, 11, 12, 14, 12, 10};
    for (size_t i = 0; i + 10 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xDB) continue;
        const size_t table = i + 5;  // marker, length (2), precision and table id
        double sum = 0;
        double reference = 0;
        for (int k = 0; k < 6; ++k) {
            sum += bytes[table + static_cast<size_t>(k)];
            reference += standard[k];
        }
        const double scale = sum * 100.0 / reference;
        return scale <= 100 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
    }
    return -1;
}

/// MessagePack binary of any length, as the encoder writes it.
inline wire::Bytes binary(const std::vector<uint8_t>& b) {
    using namespace wire;
    if (b.size() < 256) return bin(b);
    if (b.size() < 65536) return raw({0xc5}) + bigEndian(b.size(), 2) + b;
    return raw({0xc6}) + bigEndian(b.size(), 4) + b;
}

/// Positive integer as the encoder writes an int64 id.
inline wire::Bytes positive(int64_t v) {
    using namespace wire;
    if (v < 128) return fixint(static_cast<int>(v));
    if (v < 256) return raw({0xcc}) + bigEndian(static_cast<uint64_t>(v), 1);
    return raw({0xcd}) + bigEndian(static_cast<uint64_t>(v), 2);
}

inline wire::Bytes cornersMap(const Corners& c) {
    using namespace wire;
    return map(8) + kv("x1", f32(c.x1)) + kv("y1", f32(c.y1)) + kv("x2", f32(c.x2)) + kv("y2", f32(c.y2)) +
           kv("x3", f32(c.x3)) + kv("y3", f32(c.y3)) + kv("x4", f32(c.x4)) + kv("y4", f32(c.y4));
}

/// A reply frame for `command` with the given id; `data` is the payload map, or none.
inline std::vector<uint8_t> replyFrame(int64_t id, const std::string& command, const std::string& next,
                                       std::optional<wire::Bytes> data) {
    using namespace wire;
    return map(data ? 5 : 4) + kv("id", positive(id)) + kv("command", str(command)) + kv("token", str("SESSION")) +
           kv("next_state", str(next)) + (data ? kv("data", *data) : Bytes{});
}

inline std::vector<uint8_t> segmentationReply(int64_t id, std::optional<Corners> corners) {
    using namespace wire;
    std::optional<Bytes> data;
    if (corners) data = map(1) + kv("corners", cornersMap(*corners));
    return replyFrame(id, "SEGMENTATION", "FRONT_CLASSIFICATION", data);
}

/// Sets the capture mode the services read at start and restores it afterwards.
class CaptureModeScope {
public:
    explicit CaptureModeScope(bool selectByUser) : previous_(KavriSDK::shared().config().shouldOCRSelectByUser) {
        KavriSDK::shared().config().shouldOCRSelectByUser = selectByUser;
    }
    ~CaptureModeScope() { KavriSDK::shared().config().shouldOCRSelectByUser = previous_; }

private:
    bool previous_;
};

/// A segmentation service over a real frame store with a recording sender and camera, with the
/// steps to put a side's picture in place the way a user and the server would.
class SegmentationFixture : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        RequestFactory::setSessionKey("SESSION");
        dataCenter->addListener(KavriDataCenterContentType::ZoomImage, barrier);
        segmentation->addObserver(states);
    }
    void TearDown() override {
        segmentation->stop();
        dataCenter->shutdown();
        ManualClockTest::TearDown();
    }

    /// Puts a frame (and its plane) into the store and waits until every listener saw it.
    std::shared_ptr<KavriImage> deliver(int width, int height, uint64_t identifier, bool withPlane = true) {
        auto image = sceneFrame(width, height, identifier);
        if (withPlane)
            dataCenter->pushNewPlane(sceneFrame(width, height, identifier, KavriImage::ImageFormat::grayscale));
        dataCenter->pushNewImage(image);
        EXPECT_TRUE(barrier->pass(*dataCenter));
        return image;
    }
    void advanceWallMillis(uint64_t millis) { clock->setWallMillis(clock->wallMillis() + millis); }

    /// The user's way to a kept side: start, take, keep, and a reply with `corners` (in the
    /// 352-wide picture). Leaves the segmentation service STOPPED with the side in place.
    void segmentSide(SessionState side, int width, int height, uint64_t identifier, const Corners& corners) {
        CaptureModeScope mode(true);
        segmentation->start(side);
        segmentation->takePicture();
        advanceWallMillis(501);
        deliver(width, height, identifier);
        segmentation->keepPicture();
        ASSERT_TRUE(sender->waitForSent(++expectedSends));
        segmentation->processResult(segmentationReply(sender->sent().back()->identifier(), corners));
        expectedSends = sender->sent().size();  // a reply without corners sends the picture again
        ASSERT_NE(segmentation->documentImage(side), nullptr);
    }

    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<FakeCaptureService> camera = std::make_shared<FakeCaptureService>();
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<DeliveryBarrier> barrier = std::make_shared<DeliveryBarrier>();
    std::shared_ptr<KavriSegmentationService> segmentation =
        std::make_shared<KavriSegmentationService>(sender, dataCenter, camera);
    std::shared_ptr<StateRecorder> states = std::make_shared<StateRecorder>();
    size_t expectedSends = 0;
};

}  // namespace kavri::test
