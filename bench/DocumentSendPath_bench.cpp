// The send paths of the reading and security-feature steps: from one tracked 1080 x 1920 camera
// frame to the packed bytes handed to the channel (crop, scale, JPEG, request packing), through
// the services themselves. Each picture is prepared on the service's serial sender queue; the
// benchmark thread only hands the tracked frame over and waits for the bytes, so one thread
// works at a time. Reports p50 and p95 per picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

#include "kavri/KavriSDK.hpp"
#include "networking/RequestSender.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/FrameConversion.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"

namespace {

using namespace kavri;

/// Hands the packed bytes of each request back to the waiting benchmark thread.
class WaitingSender final : public RequestSender {
public:
    void send(const std::shared_ptr<const Sendable>& request) override {
        auto bytes = request->packedBytes();
        std::lock_guard guard(mutex_);
        lastSize_ = bytes.size();
        ++count_;
        changed_.notify_all();
    }
    void purgeQueue() override {}
    bool isConnected() const override { return true; }

    size_t count() {
        std::lock_guard guard(mutex_);
        return count_;
    }
    /// Waits until more than `seen` requests went out; returns the newest one's size.
    size_t waitBeyond(size_t seen) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ > seen; });
        return lastSize_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t count_ = 0;
    size_t lastSize_ = 0;
};

/// The tracker as far as the services use it: one listener, fed by the benchmark.
class DrivenTracker final : public KavriTrackingServiceProtocol {
public:
    void startTracking(const std::shared_ptr<KavriImage>&, const Corners&, std::function<void(bool)>) override {}
    void stopTracking() override {}
    bool isTrackingActive() const override { return true; }
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override { listener_ = listener; }
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>&) override { listener_.reset(); }
    void deliver(const std::shared_ptr<KavriTrackingResult>& result) {
        if (listener_) listener_->onTrackerResult(result);
    }

private:
    std::shared_ptr<KavriTrackingServiceListener> listener_;
};

std::shared_ptr<KavriImage> cameraFrame() {
    const platform::SyntheticDocumentScene scene(3);
    const auto rendered = scene.render(0, {1080, 1920});
    auto buffer = platform::FrameConversion::pixelBufferFromBGR(rendered.image,
                                                                platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
    return std::make_shared<KavriImage>(buffer, KavriImage::ImageFormat::full, 1, false, nullptr);
}

/// A successful tracking result that puts an 800 x 500 document at (140, 700) of the frame.
std::shared_ptr<KavriTrackingResult> trackedDocument(const std::shared_ptr<KavriImage>& frame) {
    auto result = std::make_shared<KavriTrackingResult>();
    result->successfull = true;
    result->homography = Matrix3f(2, 0, 140, 0, 2, 700, 0, 0, 1);
    result->targetWidth = 400;
    result->targetHeight = 250;
    result->image = frame;
    return result;
}

/// Runs one service's send path per iteration and reports its percentiles. The manual clock is
/// moved 2 s per picture so that the services' rate limits never hold a frame back, and no timer
/// of theirs ever fires.
template <class Service>
void runSendPath(benchmark::State& state, const std::shared_ptr<Service>& service, DrivenTracker& tracker,
                 WaitingSender& sender, platform::ManualClock& clock, SessionState step) {
    const auto result = trackedDocument(cameraFrame());
    service->start(step);
    std::vector<double> millis;
    size_t bytes = 0;
    for (auto _ : state) {
        clock.setWallMillis(clock.wallMillis() + 2000);
        const size_t seen = sender.count();
        const auto begin = std::chrono::steady_clock::now();
        tracker.deliver(result);
        bytes = sender.waitBeyond(seen);
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
        millis.push_back(elapsed.count());
        state.SetIterationTime(elapsed.count() / 1000.0);
    }
    service->stop();
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) { return millis[static_cast<size_t>(q * static_cast<double>(millis.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["request_kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_ReadingSendPath(benchmark::State& state) {
    cv::setNumThreads(1);
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
    {
        auto sender = std::make_shared<WaitingSender>();
        auto tracker = std::make_shared<DrivenTracker>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, nullptr, nullptr);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, nullptr);
        auto service = std::make_shared<KavriOCRService>(sender, segmentation, classification, nullptr, tracker);
        runSendPath(state, service, *tracker, *sender, *clock, SessionState::FRONT_OCR);
    }
    platform::setCurrentClock(nullptr);
}

void BM_SecuritySendPath(benchmark::State& state) {
    cv::setNumThreads(1);
    auto& config = KavriSDK::shared().config();
    config.isFullFrameForSecurityFeature = state.range(0) != 0;
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
    {
        auto sender = std::make_shared<WaitingSender>();
        auto tracker = std::make_shared<DrivenTracker>();
        auto segmentation = std::make_shared<KavriSegmentationService>(sender, nullptr, nullptr);
        auto classification = std::make_shared<KavriClassificationService>(sender, segmentation, nullptr);
        auto service =
            std::make_shared<KavriSecurityService>(sender, nullptr, segmentation, classification, nullptr, tracker);
        runSendPath(state, service, *tracker, *sender, *clock, SessionState::FRONT_SECURITY_FEATURE);
    }
    platform::setCurrentClock(nullptr);
    config.isFullFrameForSecurityFeature = true;
}

}  // namespace

BENCHMARK(BM_ReadingSendPath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
// 1: the whole frame at half size; 0: the document's crop at half size.
BENCHMARK(BM_SecuritySendPath)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
