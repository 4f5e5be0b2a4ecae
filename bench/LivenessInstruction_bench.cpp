// The liveness instruction screen at work: the main thread's share of one displayed frame while
// the head turns, on the manual clock. A frame runs the display links: the screen's own, which
// assigns the card's message, orientation and stop mode, and those of the head, dot, arrow and
// stop-sign views. The animations come from the framework bundle (documents of 1 to 3 kB), or
// from files that the server sent inline (file URLs) with a stop sign of a designer's size
// (about 250 kB), warmed in the cache as a session's preparation does. A frame at 60 Hz has
// 16.7 ms for everything; the card's assignments should cost a small fraction of a millisecond.
// Reported as counters p50_us, p95_us and max_us over 1200 frames (20 s of the head's turns).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "BundleAnimations.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/face/liveness/KavriLivenessInstructionViewOverlay.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriLottieAnimationLoader.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace {

using namespace kavri;

/// The value at `fraction` of the sorted samples (nearest rank).
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

/// The bundle's stop sign as a designer's export might be: its sign drawn again and again, one
/// layer over the other (about 250 kB, the same picture).
std::string designerStopSign() {
    auto document = nlohmann::json::parse(test::bundleAnimationDocument("stop_sign"));
    const auto sign = document["layers"].back();
    for (int copy = 1; copy <= 200; ++copy) {
        auto layer = sign;
        layer["nm"] = "Sign " + std::to_string(copy);
        layer["ind"] = 2 + copy;
        document["layers"].push_back(layer);
    }
    return document.dump();
}

/// The screen's animations as the server's inline documents: each stored in the documents
/// directory and its key pointing at the file.
void useServerFiles(const std::filesystem::path& documents) {
    platform::FileManager::defaultManager().setDocumentDirectory(documents);
    KavriAnimationAssets::setAssets({
        {"animation_liveness_instruction.json", test::bundleAnimationDocument("liveness_head_instruction")},
        {"animation_liveness_dot.json", test::bundleAnimationDocument("liveness_dot")},
        {"animation_liveness_stop_sign.json", designerStopSign()},
        {"kavri_platform_liveness_animationUrl_arrowRight", test::bundleAnimationDocument("right_arrow")},
    });
}

/// The screen's sources warmed in the cache, as at the end of a session's preparation.
void warmCache(platform::MainRunLoop& mainLoop) {
    using Key = AssetAnimationKey;
    std::vector<std::string> sources;
    for (auto key :
         {Key::kavri_platform_liveness_instruction_animationUrl, Key::kavri_platform_liveness_dot_animationUrl,
          Key::kavri_platform_liveness_animationUrl_arrowRight, Key::kavri_platform_liveness_stop_sign_animationUrl}) {
        sources.push_back(KavriAnimationAssets::asset(key).value_or(""));
    }
    KavriLottieAnimationLoader::downloadAnimationToCache(sources);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LottieAnimationCache::shared().count() < sources.size() && std::chrono::steady_clock::now() < deadline) {
        mainLoop.runUntilIdle();
    }
}

enum Sources { bundle = 0, serverFiles = 1 };

void BM_InstructionFrame(benchmark::State& state) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
    auto& mainLoop = platform::MainRunLoop::shared();
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    KavriStyle::reset();
    KavriTextService::shared().reset();
    KavriAnimationAssets::reset();
    char pattern[] = "/tmp/kavri-bench-XXXXXX";
    const std::filesystem::path documents = mkdtemp(pattern);
    const bool files = state.range(0) == serverFiles;
    if (files) useServerFiles(documents);
    warmCache(mainLoop);

    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    auto window = platform::Window::make();
    auto root = screen->createView(window->bounds());
    window->addSubview(root);
    root->layoutIfNeeded();
    screen->onShow(nullptr);
    mainLoop.runUntilIdle();
    const auto frame = platform::seconds(1.0 / 60);

    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mainLoop.advance(frame);
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.50);
    state.counters["p95_us"] = percentile(samples, 0.95);
    state.counters["max_us"] = percentile(samples, 1.0);
    state.SetLabel(files ? "server files" : "bundle");

    root->removeFromSuperview();
    screen->cleanup();
    screen.reset();
    mainLoop.runUntilIdle();
    KavriAnimationAssets::reset();
    platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
    std::filesystem::remove_all(documents);
    platform::setCurrentClock(nullptr);
}

BENCHMARK(BM_InstructionFrame)->Arg(bundle)->Arg(serverFiles)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
