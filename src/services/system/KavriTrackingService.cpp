/*
 * Keeps a document tracker fed with camera frames and reports where the document is in each.
 * startTracking() learns the target on the global queue from an image and its corners, then
 * switches tracking on or off by the outcome. Frames arrive only after start() has made the
 * service a Plane listener of the data center. While tracking is on, each plane announcement takes
 * the newest plane, at most one at a time through `processingSync_`. It copies that plane's
 * luminance into `yPlaneBuffer_` under `planeMutex_`, runs the tracker and hands a
 * KavriTrackingResult to every listener.
 */
#include "services/system/KavriTrackingService.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <string>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/Vector3f.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/media/ImageOps.hpp"

namespace kavri {

// Maps each corner of the `targetWidth` by `targetHeight` rectangle through the homography and
// divides by z to get image coordinates, so the identity homography leaves them as the rectangle's
// own; slots for missing points stay 0.
std::shared_ptr<Corners> KavriTrackingResult::corners() const {
    const auto points = Vector3f::rectangle(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    std::array<float, 8> values{};
    for (size_t i = 0; i < points.size() && i < 4; ++i) {
        const auto mapped = homography.multiply(points[i]).dividedByZ();
        values[2 * i] = mapped.x();
        values[2 * i + 1] = mapped.y();
    }
    return std::make_shared<Corners>(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                     values[7]);
}

namespace {

constexpr const char* kTrackingServiceComponent = "TrackingService";
// Still photos are redrawn to the size of a portrait camera frame before their target is learned.
constexpr double kStillWidth = 1080;
constexpr double kStillHeight = 1920;

// Wall-clock seconds at millisecond resolution, used only for the FPS printout.
double nowSeconds() {
    return static_cast<double>(platform::wallClockMillis()) / 1000.0;
}

std::vector<double> numbersOf(const Corners& corners) {
    const auto values = corners.array();
    return {values.begin(), values.end()};
}

bool isFinite(const Corners& corners) {
    for (float value : corners.array())
        if (!std::isfinite(value)) return false;
    return true;
}

// The document's side lengths (top edge, right edge) in pixels, truncated; none when they do not
// fit an int32.
bool targetSize(const Corners& c, int32_t& width, int32_t& height) {
    // Width is the distance from the first corner to the second and height from the second to the
    // third: corners (0,0), (300,0), (300,200) give 300 by 200, and 300.9 would truncate to 300.
    // The negated `<` below also rejects NaN.
    const float w = std::sqrt((c.x2 - c.x1) * (c.x2 - c.x1) + (c.y2 - c.y1) * (c.y2 - c.y1));
    const float h = std::sqrt((c.x3 - c.x2) * (c.x3 - c.x2) + (c.y3 - c.y2) * (c.y3 - c.y2));
    constexpr float limit = 2147483520.0f;  // the largest float below 2^31
    if (!(w < limit) || !(h < limit)) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// A coordinate as the breadcrumb shows it: truncated toward zero; 0 for a value that has none.
long long truncatedForLog(float value) {
    if (!std::isfinite(value)) return 0;
    // Values beyond about ±9.2e18 are clamped to the long long limits, since converting a float
    // outside that range is undefined.
    if (value >= 9.2e18f || value <= -9.2e18f)
        return value > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

std::string initFailureMessage(const Corners& c, int32_t keypoints) {
    auto pair = [](float x, float y) {
        return "(" + std::to_string(truncatedForLog(x)) + "," + std::to_string(truncatedForLog(y)) + ")";
    };
    return "Initialization failed. Corners: " + pair(c.x1, c.y1) + "," + pair(c.x2, c.y2) + "," + pair(c.x3, c.y3) +
           "," + pair(c.x4, c.y4) + " Keypoints: " + std::to_string(keypoints);
}

// The bitmap drawn into an 8-bit gray context of its size in points.
cv::Mat toGrayScale(const platform::Bitmap& bitmap) {
    const int width = static_cast<int>(bitmap.size().width), height = static_cast<int>(bitmap.size().height);
    if (width < 1 || height < 1) return {};
    cv::Mat gray;
    if (bitmap.isGrayscale())
        gray = bitmap.pixels();
    else
        cv::cvtColor(bitmap.pixels(), gray, cv::COLOR_RGBA2GRAY);
    // The pixel matrix can differ from the size in points; it is then scaled to the point size
    // with area interpolation, and cloned below if its rows are not packed back to back.
    if (gray.cols != width || gray.rows != height)
        cv::resize(gray, gray, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    return gray.isContinuous() ? gray : gray.clone();
}

}  // namespace

KavriTrackingService::KavriTrackingService(std::shared_ptr<KavriTracker> tracker,
                                           std::weak_ptr<KavriDataCenter> dataCenter)
    : tracker_(std::move(tracker)), dataCenter_(std::move(dataCenter)), fpsCounterStartTime_(nowSeconds()) {}

KavriTrackingService::~KavriTrackingService() = default;

void KavriTrackingService::start() {
    AppLog::info(kTrackingServiceComponent, "Started");
    // Registers only for planes and only while the store still exists; without this call no frame
    // ever reaches notify().
    if (auto store = dataCenter_.lock()) store->addListener(KavriDataCenterContentType::Plane, shared_from_this());
}

void KavriTrackingService::startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                                         std::function<void(bool)> result) {
    // Learning runs on the global queue, not the caller's thread, and `result` is called there
    // too: false for a null image or any failed learning step.
    platform::DispatchQueue::global().async([self = shared_from_this(), image, corners, result = std::move(result)] {
        AppLog::info(kTrackingServiceComponent, "Starting tracking");
        const bool ok = image && self->learnTarget(image, corners);
        // Set under `lock_`, the same lock trackPlane() holds while calling listeners.
        self->lock_.syncronize([&] { self->trackingActive_.store(ok); });
        if (self->debugFPSCounting()) {
            std::lock_guard guard(self->fpsMutex_);
            self->fpsCounterStartTime_ = nowSeconds();
            self->fpsFrameCounter_ = 0;
        }
        if (!ok) {
            AppLog::print(kTrackingServiceComponent, "ERROR: Tracking init failed");
            ExtLog::remember(kTrackingServiceComponent,
                             initFailureMessage(corners, self->tracker_->getProfilingInfo().keypointCount),
                             ExternalLogLevel::warning);
        }
        if (result) result(ok);
    });
}

bool KavriTrackingService::learnTarget(const std::shared_ptr<KavriImage>& image, const Corners& corners) {
    // Corners that are not numbers describe no document.
    if (!isFinite(corners)) return false;

    // A camera frame with a pixel buffer is learned from its copied luminance plane at the frame's
    // own size, with the corners unchanged.
    if (const auto& buffer = image->pixelBuffer()) {
        int32_t targetWidth = 0, targetHeight = 0;
        if (!targetSize(corners, targetWidth, targetHeight)) return false;
        platform::MutexLock guard(planeMutex_);
        const uint8_t* plane = storeYPlaneFrom(*buffer);
        if (!plane) return false;
        const std::span<const uint8_t> data(plane, yPlaneBuffer_.size());
        return tracker_->newTracker(data, yPlaneWidth_, yPlaneHeight_, numbersOf(corners), targetWidth, targetHeight);
    }
    if (!image->isARGB()) return false;

    // A still photo: redrawn (stretched) to the portrait frame size, corners scaled with it.
    platform::BitmapPtr bitmap = image->bitmap();
    if (!bitmap) return false;
    const auto size = bitmap->size();
    if (size.width <= 0 || size.height <= 0) return false;
    // Example: a 720 by 1280 photo is redrawn to 1080 by 1920, so both factors below are 1.5 and a
    // corner at (100,200) becomes (150,300); a photo already that size keeps factors of 1.
    if (size.width != kStillWidth || size.height != kStillHeight) {
        bitmap = platform::Drawing::resized(*bitmap, kStillWidth, kStillHeight, 1.0);
        if (!bitmap) return false;
    }
    const cv::Mat gray = toGrayScale(*bitmap);
    if (gray.empty()) return false;
    const Corners scaled = *corners.multipliedBy(static_cast<float>(bitmap->size().width / size.width),
                                                 static_cast<float>(bitmap->size().height / size.height));
    int32_t targetWidth = 0, targetHeight = 0;
    // Scaling can overflow to infinity, so finiteness is checked again before the size is derived.
    if (!isFinite(scaled) || !targetSize(scaled, targetWidth, targetHeight)) return false;
    return tracker_->newTrackerWithImage(gray, gray.cols, gray.rows, numbersOf(scaled), targetWidth, targetHeight);
}

void KavriTrackingService::stopTracking() {
    // Only clears the flag; a frame already in flight still finishes and reports its result.
    lock_.syncronize([this] { trackingActive_.store(false); });
}

void KavriTrackingService::notify(KavriDataCenterContentType /*contentType*/,
                                  const std::shared_ptr<platform::Object>& /*content*/) {
    // The announcement's content is ignored; the newest plane is read from the store instead.
    if (!trackingActive_.load()) return;
    // One frame in flight: an announcement that finds the previous frame still tracked is dropped.
    if (!processingSync_.waitFor(std::chrono::nanoseconds(0))) return;

    const auto dataCenter = dataCenter_.lock();
    auto plane = dataCenter ? dataCenter->getLastPlane() : nullptr;
    if (!plane) {
        // The semaphore taken above is released on this exit, since no trackPlane() will run to
        // release it.
        processingSync_.signal();
        return;
    }
    auto image = dataCenter->getLastImage();
    countNextFrame();
    platform::DispatchQueue::global().async([self = shared_from_this(), plane = std::move(plane),
                                             image = std::move(image)] { self->trackPlane(plane, image); });
}

void KavriTrackingService::trackPlane(const std::shared_ptr<KavriImage>& plane,
                                      const std::shared_ptr<KavriImage>& image) {
    // The next frame may be taken once this one ends, however it ends.
    struct Release {
        platform::DispatchSemaphore& sync;
        // Signals `processingSync_` on every return path, including the early one when the plane
        // cannot be copied, where no listener hears of the frame.
        ~Release() { sync.signal(); }
    } release{processingSync_};

    const auto& buffer = plane->pixelBuffer();
    std::shared_ptr<KavriTrackerResult> tracked;
    {
        // The shared luminance buffer is filled and handed to the tracker under `planeMutex_`,
        // since learnTarget() fills the same buffer.
        platform::MutexLock guard(planeMutex_);
        const uint8_t* data = buffer ? storeYPlaneFrom(*buffer) : nullptr;
        if (!data) return;
        tracked = tracker_->track(std::span<const uint8_t>(data, yPlaneBuffer_.size()), yPlaneWidth_, yPlaneHeight_);
    }

    auto result = std::make_shared<KavriTrackingResult>();
    result->image = image;
    // With no tracker result, the listeners still get a result carrying only the image, with the
    // other fields at their defaults.
    if (tracked) {
        const auto& h = tracked->homography();
        result->successfull = tracked->isSuccessful();
        result->targetWidth = tracked->targetWidth();
        result->targetHeight = tracked->targetHeight();
        result->homography =
            Matrix3f(h.getAtRow(0, 0), h.getAtRow(0, 1), h.getAtRow(0, 2), h.getAtRow(1, 0), h.getAtRow(1, 1),
                     h.getAtRow(1, 2), h.getAtRow(2, 0), h.getAtRow(2, 1), h.getAtRow(2, 2));
        result->imageIdentifier = plane->identifier();
    }
    // Holding `lock_` across the loop keeps the list fixed while listeners run and orders the
    // calls against addListener(), removeListener() and the tracking switch.
    LockGuard guard(lock_);
    // A listener that fails is logged and the others still hear of the frame.
    for (const auto& listener : listeners_) {
        try {
            listener->onTrackerResult(result);
        } catch (const std::exception& error) {
            AppLog::print(kTrackingServiceComponent, std::string("ERROR: Tracking listener failed: ") + error.what());
        } catch (...) {
            AppLog::print(kTrackingServiceComponent, "ERROR: Tracking listener failed");
        }
    }
}

// The caller must hold `planeMutex_`. Plane 0 is copied row by row, dropping each row's padding: a
// 1080 by 1920 frame with 1088 bytes per row fills 2,073,600 bytes, skipping 8 per row. When the
// plane cannot be read, the base address is unlocked again and null is returned.
const uint8_t* KavriTrackingService::storeYPlaneFrom(platform::PixelBuffer& buffer) {
    const int width = buffer.width(), height = buffer.height();
    buffer.lockBaseAddress();
    const uint8_t* source = buffer.baseAddressOfPlane(0);
    const size_t bytesPerRow = buffer.bytesPerRowOfPlane(0);
    // Only a one-byte-per-pixel luminance plane that covers the image can be copied.
    const bool readable = source && width > 0 && height > 0 && buffer.bytesPerPixelOfPlane(0) == 1 &&
                          buffer.widthOfPlane(0) >= width && buffer.heightOfPlane(0) >= height &&
                          bytesPerRow >= static_cast<size_t>(width);
    if (!readable) {
        buffer.unlockBaseAddress();
        return nullptr;
    }
    // Reallocated only when the frame size changes.
    yPlaneBuffer_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint8_t* destination = yPlaneBuffer_.data();
    for (int row = 0; row < height; ++row) {
        std::memcpy(destination, source, static_cast<size_t>(width));
        source += bytesPerRow;
        destination += width;
    }
    yPlaneWidth_ = width;
    yPlaneHeight_ = height;
    buffer.unlockBaseAddress();
    return yPlaneBuffer_.data();
}

// Frames are counted when handed to the tracker, not when tracking ends; 30 frames counted 2 s
// after the last reset print 15.
void KavriTrackingService::countNextFrame() {
    if (!debugFPSCounting()) return;
    std::lock_guard guard(fpsMutex_);
    fpsFrameCounter_ += 1;
    std::printf("Tracking::FPS: %g\n", fpsFrameCounter_ / (nowSeconds() - fpsCounterStartTime_));
    std::fflush(stdout);
}

void KavriTrackingService::addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) {
    if (!listener) return;
    LockGuard guard(lock_);
    // Pointer comparison keeps each object once; null is ignored.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void KavriTrackingService::removeListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) {
    LockGuard guard(lock_);
    std::erase(listeners_, listener);
}

}  // namespace kavri
