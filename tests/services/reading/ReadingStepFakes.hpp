/*
 * Test helpers for the reading steps. SentMessage unpacks one sent MessagePack frame and looks
 * values up by key. jpegFacts reads a JPEG's size and estimates its quality from its first
 * quantization table with id 0. FakeTrackingService stands in for the tracker: it records each
 * start and pushes results, which the test builds with trackedResult, to its listeners.
 * documentFrame renders one synthetic document frame once and caches it, and documentCorners
 * builds corner values from that frame's true corners.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <msgpack.hpp>
#include <mutex>
#include <numeric>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "FakeCaptureService.hpp"
#include "ManualClockFixture.hpp"
#include "RecordingSender.hpp"
#include "StateRecorder.hpp"
#include "basics/KavriImage.hpp"
#include "networking/RequestSender.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/ServiceStateObserver.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri::test {

/// One sent frame, read back with an independent MessagePack reader.
class SentMessage {
public:
    // Unpacks the whole buffer once. The handle owns the memory that every returned
    // msgpack::object points into, and sharing it keeps those references valid across copies of
    // this SentMessage.
    explicit SentMessage(const std::vector<uint8_t>& bytes)
        : handle_(std::make_shared<msgpack::object_handle>(
              msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {}

    /// Keys of the top-level map, in wire order.
    std::vector<std::string> keys() const { return keysOf(root()); }
    /// Keys of the "data" map, in wire order.
    std::vector<std::string> dataKeys() const { return keysOf(*find(root(), "data")); }
    // Reads a top-level value; as<> throws msgpack's type error when the stored value does not
    // convert to the requested type.
    std::string text(const std::string& key) const { return find(root(), key)->as<std::string>(); }
    int64_t integer(const std::string& key) const { return find(root(), key)->as<int64_t>(); }
    // Looks the key up inside the nested "data" map; the returned reference lives only as long as
    // the shared handle.
    const msgpack::object& data(const std::string& key) const { return *find(*find(root(), "data"), key); }
    // A data map without the key gives false, since find returns nullptr there.
    bool hasData(const std::string& key) const { return find(*find(root(), "data"), key) != nullptr; }
    std::vector<uint8_t> image(const std::string& key = "image") const {
        const auto& bin = data(key).via.bin;
        // Copies the binary payload's bytes out, so the result stays usable after the message is
        // gone.
        return {reinterpret_cast<const uint8_t*>(bin.ptr), reinterpret_cast<const uint8_t*>(bin.ptr) + bin.size};
    }
    /// x1, y1 ... y4 of a corners map in the payload.
    std::array<float, 8> corners(const std::string& key = "corners") const {
        std::array<float, 8> values{};
        const char* names[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
        // Reads the eight coordinates by name, so their order inside the corners map does not
        // matter.
        for (size_t i = 0; i < 8; ++i) values[i] = find(data(key), names[i])->as<float>();
        return values;
    }

private:
    const msgpack::object& root() const { return handle_->get(); }
    // Expects a map; each key goes through as<std::string>, which throws for a key that is not a
    // string.
    static std::vector<std::string> keysOf(const msgpack::object& map) {
        std::vector<std::string> keys;
        for (uint32_t i = 0; i < map.via.map.size; ++i) keys.push_back(map.via.map.ptr[i].key.as<std::string>());
        return keys;
    }
    // Linear scan that returns the value of the first matching key, or nullptr when the object is
    // not a map or no key matches.
    static const msgpack::object* find(const msgpack::object& map, const std::string& key) {
        if (map.type != msgpack::type::MAP) return nullptr;
        for (uint32_t i = 0; i < map.via.map.size; ++i) {
            if (map.via.map.ptr[i].key.as<std::string>() == key) return &map.via.map.ptr[i].val;
        }
        return nullptr;
    }
    std::shared_ptr<msgpack::object_handle> handle_;
};

/// Size of a JPEG picture, and the quality its luminance table was made with (the inverse of
/// the usual quality scaling of the standard table).
struct JpegFacts {
    int width = 0;
    int height = 0;
    double quality = 0;
};

// Size and quality are worked out independently: width and height stay 0 when decoding fails, and
// quality stays 0 when no matching table is found.
inline JpegFacts jpegFacts(const std::vector<uint8_t>& jpeg) {
    JpegFacts facts;
    if (auto bitmap = platform::Jpeg::decode(jpeg)) {
        facts.width = bitmap->pixelWidth();
        facts.height = bitmap->pixelHeight();
    }
    static const int standard[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Scans for a define-quantization-table marker (0xFF 0xDB) whose table-id nibble is 0. That
    // nibble is the low four bits of the byte after the two length bytes. The bound keeps the 64
    // value bytes at i+5 through i+68 inside the buffer.
    for (size_t i = 0; i + 4 + 64 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDB || (jpeg[i + 4] & 0x0F) != 0) continue;
        // Sums the 64 entries; the sum does not depend on the order they are stored in.
        const double table =
            std::accumulate(jpeg.begin() + static_cast<long>(i) + 5, jpeg.begin() + static_cast<long>(i) + 69, 0.0);
        // scale is the table's sum as a percentage of the standard table's sum. A table summing to
        // half the standard gives scale 50 and quality (200 - 50) / 2 = 75. One summing to twice
        // the standard gives 200 and 5000 / 200 = 25. An equal sum gives 50 by either branch.
        const double scale = table * 100.0 / std::accumulate(std::begin(standard), std::end(standard), 0.0);
        facts.quality = scale <= 100 ? (200 - scale) / 2 : 5000 / scale;
        // Only the first matching table counts.
        break;
    }
    return facts;
}

/// A tracker driven by the test: it records its starts and hands results to its listeners.
class FakeTrackingService final : public KavriTrackingServiceProtocol {
public:
    // The image and corners handed to one startTracking call.
    struct Start {
        std::shared_ptr<KavriImage> image;
        Corners corners;
    };

    // Records the call, marks tracking active and reports success at once on the caller's thread;
    // listeners hear nothing until the test calls deliver.
    void startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                       std::function<void(bool)> result) override {
        starts.push_back({image, corners});
        active = true;
        if (result) result(true);
    }
    void stopTracking() override { active = false; }
    bool isTrackingActive() const override { return active; }
    // Duplicates are decided by pointer equality, so adding the same listener twice keeps a single
    // entry.
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override {
        std::lock_guard guard(mutex_);
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override {
        std::lock_guard guard(mutex_);
        std::erase(listeners_, listener);
    }
    size_t listenerCount() {
        std::lock_guard guard(mutex_);
        return listeners_.size();
    }
    /// Delivers one result as the tracker's thread does: with the listener lock held.
    void deliver(const std::shared_ptr<KavriTrackingResult>& result) {
        // mutex_ is a plain std::mutex held across the callbacks, so a listener must not call
        // addListener, removeListener or listenerCount from inside onTrackerResult.
        std::lock_guard guard(mutex_);
        for (auto& listener : listeners_) listener->onTrackerResult(result);
    }

    // starts grows with each startTracking call and is never cleared; active is set by
    // startTracking and cleared by stopTracking. Tests read both directly.
    std::vector<Start> starts;
    bool active = false;

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<KavriTrackingServiceListener>> listeners_;
};

/// An upright 1080 x 1920 camera frame of the synthetic document, with its true corners.
struct DocumentFrame {
    std::shared_ptr<KavriImage> image;
    std::array<cv::Point2f, 4> corners;
};

inline const DocumentFrame& documentFrame() {
    // Built once, on the first call, as a function-local static whose initialisation C++ makes
    // thread-safe, so every caller shares the same image object and corners.
    static const DocumentFrame frame = [] {
        const platform::SyntheticDocumentScene scene(3);
        // Renders frame 0 of the scene at 1080 wide by 1920 high.
        auto rendered = scene.render(0, {1080, 1920});
        // Converts the BGR render into the bi-planar 4:2:0 full-range buffer that the KavriImage
        // wraps.
        auto buffer = platform::FrameConversion::pixelBufferFromBGR(
            rendered.image, platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
        // rendered.corners is dereferenced, so the scene has to report corners for this frame.
        return DocumentFrame{
            std::make_shared<KavriImage>(buffer, KavriImage::ImageFormat::full, 1'700'000'000'000ULL, false, nullptr),
            *rendered.corners};
    }();
    return frame;
}

/// The true corners of the document frame multiplied by `factor` (352 / 1080 gives the corners
/// in the picture the segmentation step sent).
inline std::shared_ptr<Corners> documentCorners(float factor = 1) {
    // Maps c[0] to x1/y1 through c[3] to x4/y4. With factor 352 / 1080 (about 0.326), a corner at
    // x = 540 becomes 176.
    const auto& c = documentFrame().corners;
    return std::make_shared<Corners>(c[0].x * factor, c[0].y * factor, c[1].x * factor, c[1].y * factor,
                                     c[2].x * factor, c[2].y * factor, c[3].x * factor, c[3].y * factor);
}

/// A tracking result whose homography scales the target by `scale` and moves it by (dx, dy).
inline std::shared_ptr<KavriTrackingResult> trackedResult(bool success, float scale, float dx, float dy,
                                                          std::shared_ptr<KavriImage> image, int targetWidth = 400,
                                                          int targetHeight = 250) {
    auto result = std::make_shared<KavriTrackingResult>();
    result->successfull = success;
    // Taking the nine values in row order, a point (x, y) maps to (scale·x + dx, scale·y + dy).
    // For scale 2, dx 10 and dy -5, the point (100, 50) lands at (210, 95).
    result->homography = Matrix3f(scale, 0, dx, 0, scale, dy, 0, 0, 1);
    result->targetWidth = targetWidth;
    result->targetHeight = targetHeight;
    result->image = std::move(image);
    return result;
}

}  // namespace kavri::test
