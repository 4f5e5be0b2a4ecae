// The tracking card following the tracker, one result at a time on one thread: the projection
// of the document's corners (what the tracking thread does), the main-queue block that lights
// the corner marks, and a re-render of the card layer at the screen's scale. The card must keep
// up with the camera without costing the tracker a frame: 2 ms at the 95th percentile (release
// build). Reported per screen profile as counters p50_ms, p95_ms and max_ms over 1000 results.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "FakeCaptureService.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/tracking/KavriTrackingCardOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace {

using namespace kavri;

/// Takes the card's registration and delivers nothing: the benchmark hands results itself.
class SilentTrackingService : public KavriTrackingServiceProtocol {
public:
    void startTracking(const std::shared_ptr<KavriImage>&, const Corners&, std::function<void(bool)>) override {}
    void stopTracking() override {}
    bool isTrackingActive() const override { return true; }
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
};

/// The value at `fraction` of the sorted samples (nearest rank).
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

platform::DeviceProfile profileAt(int64_t index) {
    switch (index) {
        case 0: return platform::DeviceProfile::small();
        case 1: return platform::DeviceProfile::medium();
        default: return platform::DeviceProfile::tall();
    }
}

void BM_TrackerResultToRenderedCard(benchmark::State& state) {
    const auto profile = profileAt(state.range(0));
    platform::Screen::main().setProfile(profile);
    KavriStyle::reset();
    auto card = std::make_shared<KavriTrackingCardOverlay>(
        false, KavriTrackingCardOverlay::Sources{std::make_shared<SilentTrackingService>(),
                                                 std::make_shared<KavriMotionService>(),
                                                 std::make_shared<test::FakeCaptureService>()});
    auto window = platform::Window::make();
    auto root = card->createView(window->bounds());
    window->addSubview(root);
    root->layoutIfNeeded();
    card->onShow(nullptr);
    auto cardView = card->cardView();
    auto& mainLoop = platform::MainRunLoop::shared();

    // A document drifting across the card, so that the band and the lit marks keep changing.
    auto result = std::make_shared<KavriTrackingResult>();
    result->successfull = true;
    result->targetWidth = 856;
    result->targetHeight = 540;
    const auto follow = [&](int step) {
        result->homography = Matrix3f(1, 0, 80.0f + float(step % 60), 0, 1, 300.0f + float(step % 40), 0, 0, 1);
        card->onTrackerResult(result);
        mainLoop.runOnce();
        benchmark::DoNotOptimize(platform::Renderer::render(*cardView, profile.scale));
    };
    follow(0);  // the first render warms what later ones reuse (glyphs, images), outside the samples

    std::vector<double> samples;
    int step = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        follow(step++);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
    state.SetLabel(profile.name);
    card->cleanup();
    root->removeFromSuperview();
}

BENCHMARK(BM_TrackerResultToRenderedCard)->DenseRange(0, 2)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
