// Memory over a two-minute synthetic capture at 30 frames per second (3600 frames), run on the
// manual clock so that it finishes faster than real time: the capture service feeds the frame
// store, and a listener keeps every frame in the caches as the segmentation step does, so the
// ring buffers and caches fill and evict. Reports resident memory after the first five seconds,
// at the end, the growth in between and the peak.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace {

using namespace kavri;

double statusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

struct CachingListener : KavriDataCenterListener {
    std::weak_ptr<KavriDataCenter> store;
    uint64_t frames = 0;
    void notify(KavriDataCenter::ContentType type, const std::shared_ptr<platform::Object>&) override {
        auto center = store.lock();
        if (!center) return;
        if (type == KavriDataCenter::ContentType::Image) {
            center->keepLastImageInCache();
            ++frames;
        } else {
            center->keepLastPlaneInCache();
        }
    }
};

void BM_CaptureTwoMinutesAt30fps(benchmark::State& state) {
    for (auto _ : state) {
        auto clock = std::make_shared<platform::ManualClock>();
        platform::setCurrentClock(clock);
        platform::CaptureDevice::setAvailableDevices(platform::CaptureDevice::defaultDevices());
        auto store = std::make_shared<KavriDataCenter>();
        auto listener = std::make_shared<CachingListener>();
        listener->store = store;
        store->addListener(KavriDataCenter::ContentType::Image, listener);
        store->addListener(KavriDataCenter::ContentType::Plane, listener);
        auto service = KavriCaptureService::make(store);
        auto view = std::make_shared<platform::PreviewSurface>(platform::Rect(0, 0, 375, 812));
        service->start(view);
        auto& loop = platform::MainRunLoop::shared();
        loop.runUntilIdle();

        const int totalFrames = static_cast<int>(state.range(0)) * 30;
        double afterWarmUp = 0;
        for (int frame = 1; frame <= totalFrames; ++frame) {
            loop.advance(platform::CaptureSession::kFrameInterval);
            if (frame == 150) afterWarmUp = statusMegabytes("VmRSS");
        }
        const double atEnd = statusMegabytes("VmRSS");
        state.counters["frames"] = static_cast<double>(listener->frames);
        state.counters["rss_after_5s_MB"] = afterWarmUp;
        state.counters["rss_end_MB"] = atEnd;
        state.counters["growth_MB"] = atEnd - afterWarmUp;
        state.counters["peak_MB"] = statusMegabytes("VmHWM");
        state.counters["image_cache"] = static_cast<double>(store->imageCacheCount());
        service->stop();
        store->shutdown();
        loop.runUntilIdle();
        platform::setCurrentClock(nullptr);
    }
}
// Seconds of capture.
BENCHMARK(BM_CaptureTwoMinutesAt30fps)->Arg(120)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
