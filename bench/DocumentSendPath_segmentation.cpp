// The segmentation send path on one thread: a 1080 × 1920 camera frame scaled to 352 × 625,
// JPEG-encoded at quality 0.7 and packed into the SEGMENTATION request bytes the channel sends.
// Driven through the service itself: a user-selected picture answered "no document" is sent again
// at once, so each iteration is one reply handled and one picture sent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <opencv2/core.hpp>
#include <thread>

#include "kavri/KavriSDK.hpp"
#include "networking/websockets/core/EmptyPayload.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/media/FrameConversion.hpp"
#include "services/KavriSegmentationService.hpp"

namespace {

using namespace kavri;

/// Packs every request as the WebSocket client does before queueing it.
class PackingSender final : public RequestSender {
public:
    void send(const std::shared_ptr<const Sendable>& request) override {
        auto bytes = request->packedBytes();
        benchmark::DoNotOptimize(bytes.data());
        std::lock_guard lock(mutex_);
        lastId_ = request->identifier();
        ++count_;
        changed_.notify_all();
    }
    void purgeQueue() override {}
    bool isConnected() const override { return true; }
    int64_t lastId() {
        std::lock_guard lock(mutex_);
        return lastId_;
    }
    bool waitForFirst() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return count_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t lastId_ = 0;
    int count_ = 0;
};

std::vector<uint8_t> noDocumentReply(int64_t id) {
    return MessagePackEncoder()
        .add("id", id)
        .add("command", "SEGMENTATION")
        .add("next_state", "FRONT_SEGMENTATION")
        .add("data", EmptyPayload())
        .pack();
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

void BM_SegmentationSendPath(benchmark::State& state) {
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    KavriSDK::shared().config().shouldOCRSelectByUser = true;
    RequestFactory::setSessionKey("SESSION");

    auto sender = std::make_shared<PackingSender>();
    auto dataCenter = std::make_shared<KavriDataCenter>();
    auto service = std::make_shared<KavriSegmentationService>(sender, dataCenter, nullptr);
    auto buffer =
        platform::FrameConversion::pixelBufferFromBGR(platform::SyntheticDocumentScene(1).renderFrame(0, {1080, 1920}),
                                                      platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);

    // The user takes and keeps one picture (the intake waits out its 500 ms spacing once).
    service->start(SessionState::FRONT_SEGMENTATION);
    service->takePicture();
    std::this_thread::sleep_for(std::chrono::milliseconds(520));
    dataCenter->pushNewImage(std::make_shared<KavriImage>(buffer, KavriImage::ImageFormat::full, 1, false, nullptr));
    for (int i = 0; i < 1000 && service->getOwnState() != ServiceState::WAITING_FOR_INPUT; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service->keepPicture();
    if (!sender->waitForFirst()) {
        state.SkipWithError("no picture was sent");
        return;
    }

    std::vector<double> millis;
    for (auto _ : state) {
        const auto reply = noDocumentReply(sender->lastId());
        const auto begin = std::chrono::steady_clock::now();
        service->processResult(reply);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["p50_ms"] = percentile(millis, 0.50);
    state.counters["p95_ms"] = percentile(millis, 0.95);
    service->stop();
    dataCenter->shutdown();
    cv::setNumThreads(previousThreads);
}
BENCHMARK(BM_SegmentationSendPath)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
