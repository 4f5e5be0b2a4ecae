// What the live camera's road adds to a frame's age: from the moment the reader thread has a
// frame (read and decoded) to the call of the video data output's delegate with it, in real time.
// A 30 Hz camera feeds a session whose output is portrait, as the capture path takes it; each
// iteration is one delivered frame, its time that age. On the way: the one-slot hand-over, the
// session's frame queue, the centre crop scaled to the output's size, the '420f' conversion and
// the delegate's queue. At 1280 × 720 (a laptop camera) all of it; at 32 × 18 the picture work is
// next to nothing and the age is the hand-over's and the queues' alone. BM_ScaleAndConvert times
// the picture work of a 1280 × 720 frame by itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <vector>

#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/camera/LiveCameraSource.hpp"
#include "platform/camera/MediaFileSource.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/FrameConversion.hpp"

namespace {

using namespace kavri::platform;

cv::Mat cameraPicture(cv::Size size) {
    return SyntheticDocumentScene(3).render(0, size).image;
}

// A camera at 30 frames per second; each frame a fresh copy, as a decoder's output is.
struct PacedInput : VideoInput {
    explicit PacedInput(cv::Mat picture) : picture_(std::move(picture)) {}
    std::optional<CaptureError> open() override { return std::nullopt; }
    bool grab() override { return true; }
    bool retrieve(cv::Mat& picture) override {
        picture = picture_.clone();
        return true;
    }
    double framesPerSecond() const override { return 30; }

private:
    cv::Mat picture_;
};

struct AgeRecorder : CaptureVideoDataOutputSampleBufferDelegate {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<double> ages;  // seconds
    void captureOutput(CaptureVideoDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                       CaptureConnection&) override {
        const double age = std::chrono::duration<double>(currentClock().now() - sample->presentationTime()).count();
        std::lock_guard lock(mutex);
        ages.push_back(age);
        arrived.notify_all();
    }
    double next() {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return !ages.empty(); });
        const double age = ages.front();
        ages.pop_front();
        return age;
    }
};

void BM_FrameReadToOutputDelegate(benchmark::State& state) {
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const cv::Mat picture = cameraPicture(size);
    auto camera =
        std::make_shared<LiveCameraSource>("paced camera", [picture] { return std::make_unique<PacedInput>(picture); });
    auto device = std::make_shared<CaptureDevice>("camera.back", CaptureDevicePosition::back,
                                                  VideoDimensions{size.width, size.height}, camera, false);
    std::optional<CaptureError> error;
    auto session = CaptureSession::make();
    session->addInput(CaptureDeviceInput::make(device, error));
    auto output = CaptureVideoDataOutput::make();
    auto recorder = std::make_shared<AgeRecorder>();
    output->setSampleBufferDelegate(recorder, std::make_shared<DispatchQueue>("SampleBuffer"));
    output->connection()->setVideoOrientation(VideoOrientation::portrait);
    session->addOutput(output);
    session->startRunning();
    recorder->next();  // the first frame pays for the queues' first use
    std::vector<double> ages;
    for (auto _ : state) {
        const double age = recorder->next();
        ages.push_back(age);
        state.SetIterationTime(age);
    }
    session->stopRunning();
    std::sort(ages.begin(), ages.end());
    const auto at = [&](double fraction) { return ages[static_cast<size_t>(fraction * (ages.size() - 1))] * 1e3; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ages.back() * 1e3;
}
BENCHMARK(BM_FrameReadToOutputDelegate)
    ->Args({1280, 720})
    ->Args({32, 18})
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

void BM_ScaleAndConvert(benchmark::State& state) {
    const cv::Mat picture = cameraPicture({1280, 720});
    for (auto _ : state) {
        auto buffer = FrameConversion::pixelBufferFromBGR(MediaFileSource::fill(picture, {720, 1280}),
                                                          PixelFormat::k420YpCbCr8BiPlanarFullRange);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_ScaleAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
