// Hot paths of frame processing on a 1080 × 1920 camera frame: the '420f' to ARGB conversion
// against OpenCV's NV12 to BGRA conversion of the same frame, scaling to 352 wide, cropping, and
// JPEG encoding at quality 0.6 of a 540 × 960 picture.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "basics/KavriImageProcessor.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/media/ImageOps.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/media/YpCbCr.hpp"

namespace {

using namespace kavri;

// A function-local static, so the 1080 × 1920 frame is rendered and converted to bi-planar
// full-range '420f' only once and shared by every benchmark. Callers get a reference to the same
// shared pointer, and none of them pays for the rendering inside its timed loop.
const std::shared_ptr<platform::PixelBuffer>& frameBuffer() {
    static const auto buffer =
        platform::FrameConversion::pixelBufferFromBGR(platform::SyntheticDocumentScene(1).renderFrame(0, {1080, 1920}),
                                                      platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
    return buffer;
}

// Each call wraps the one shared buffer in a new KavriImage, so every processor benchmark starts
// from the same pixels.
std::shared_ptr<KavriImage> frameImage() {
    return std::make_shared<KavriImage>(frameBuffer(), KavriImage::ImageFormat::full, 1, false, nullptr);
}

// Argument: worker threads (0: OpenCV's default pool). Both conversions split rows over the same
// pool, so the one-thread figures compare the per-pixel code and the default ones the whole.
struct ThreadScope {
    // The current count is saved before any change. An argument of zero or less leaves OpenCV's
    // count as it is, which is the default pool.
    explicit ThreadScope(int64_t threads) : previous(cv::getNumThreads()) {
        if (threads > 0) cv::setNumThreads(static_cast<int>(threads));
    }
    // Restores the saved count when the benchmark ends, so the next benchmark runs with the thread
    // setting it found.
    ~ThreadScope() { cv::setNumThreads(previous); }
    int previous;
};

void BM_420fToARGB_Kavri(benchmark::State& state) {
    ThreadScope threads(state.range(0));
    const auto& buffer = frameBuffer();
    // Generated once before the loop, so the timed part is only the per-frame conversion. BT.709
    // at full range matches the '420f' buffer.
    const auto conversion =
        platform::YpCbCrToARGB::generate(platform::YpCbCrMatrix::ITU_R_709_2(), platform::YpCbCrPixelRange::full());
    // The output is 1080 × 1920 × 4 = 8,294,400 bytes, with a row stride of 1080 × 4 = 4320 bytes
    // and no padding.
    std::vector<uint8_t> out(1080 * 1920 * 4);
    for (auto _ : state) {
        conversion->convert420BiPlanar({buffer->baseAddressOfPlane(0), buffer->bytesPerRowOfPlane(0)},
                                       {buffer->baseAddressOfPlane(1), buffer->bytesPerRowOfPlane(1)}, 1080, 1920,
                                       out.data(), 1080 * 4, 255);
        benchmark::DoNotOptimize(out.data());
    }
}
// The argument 1 runs one thread and 0 runs the default pool. Real time is used because the rows
// are spread over worker threads, and the main thread's CPU time would miss their work.
BENCHMARK(BM_420fToARGB_Kavri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NV12ToBGRA_OpenCV(benchmark::State& state) {
    ThreadScope threads(state.range(0));
    const auto& buffer = frameBuffer();
    // These Mat headers wrap the buffer's own planes, and cv::Mat takes rows first: 1920 rows of
    // 1080 columns. The plane's bytes-per-row is passed, so any row padding is skipped.
    cv::Mat luma(1920, 1080, CV_8UC1, buffer->baseAddressOfPlane(0), buffer->bytesPerRowOfPlane(0));
    // The chroma plane holds interleaved Cb/Cr pairs at half resolution both ways: 960 rows of 540
    // two-byte elements.
    cv::Mat chroma(960, 540, CV_8UC2, buffer->baseAddressOfPlane(1), buffer->bytesPerRowOfPlane(1));
    // Allocated once with the matching size and type, so cvtColorTwoPlane writes into it without
    // reallocating on each iteration.
    cv::Mat out(1920, 1080, CV_8UC4);
    for (auto _ : state) {
        cv::cvtColorTwoPlane(luma, chroma, out, cv::COLOR_YUV2BGRA_NV12);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_NV12ToBGRA_OpenCV)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole processor calls (conversion, step, copy into the returned bitmap).
void BM_Processor_ConvertOnly(benchmark::State& state) {
    auto order = KavriImageProcessor::OrderBuilder(frameImage()).build();
    for (auto _ : state) benchmark::DoNotOptimize(KavriImageProcessor::shared().process(*order));
}
BENCHMARK(BM_Processor_ConvertOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Processor_ScaleTo352Wide(benchmark::State& state) {
    // 352 wide keeps the frame's aspect: 1920 × 352 / 1080 ≈ 625.8, taken as 625.
    auto order = KavriImageProcessor::OrderBuilder(frameImage()).scaleToSize({352, 625}).build();
    for (auto _ : state) benchmark::DoNotOptimize(KavriImageProcessor::shared().process(*order));
}
BENCHMARK(BM_Processor_ScaleTo352Wide)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Processor_CropDocument(benchmark::State& state) {
    auto order = KavriImageProcessor::OrderBuilder(frameImage()).crop({135, 700, 810, 511}).build();
    for (auto _ : state) benchmark::DoNotOptimize(KavriImageProcessor::shared().process(*order));
}
BENCHMARK(BM_Processor_CropDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps alone on raw ARGB pixels.
void BM_Scale8888_1080x1920_To352x625(benchmark::State& state) {
    // Every source byte is 90, a flat picture. Both vectors are allocated outside the loop, so
    // only the scaling is timed.
    std::vector<uint8_t> source(1080 * 1920 * 4, 90), target(352 * 625 * 4);
    for (auto _ : state) {
        platform::scale8888({source.data(), 1080, 1920, 1080 * 4}, {target.data(), 352, 625, 352 * 4});
        benchmark::DoNotOptimize(target.data());
    }
}
// Microseconds, because this step alone is far shorter than the whole-frame benchmarks.
BENCHMARK(BM_Scale8888_1080x1920_To352x625)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Jpeg_540x960_Quality06(benchmark::State& state) {
    cv::Mat rgba;
    // The 540 × 960 scene is rendered and turned from BGR into RGBA once, before the loop.
    cv::cvtColor(platform::SyntheticDocumentScene(1).renderFrame(0, {540, 960}), rgba, cv::COLOR_BGR2RGBA);
    auto bitmap = platform::Bitmap::make(rgba);
    // Keeps the size of the last encoding for the counter after the loop.
    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = platform::Jpeg::encode(*bitmap, 0.6);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    // Reported in kB of 1024 bytes.
    state.counters["jpeg_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_Jpeg_540x960_Quality06)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
