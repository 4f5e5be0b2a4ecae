// One overlay switch as the presenter does it, for the heaviest overlays of the screen
// framework: createView for the screen, add, onShow, lay out and draw the whole screen at
// 375 × 812 points, scale 3, into the pixels a window keeps from frame to frame. A switch should
// fit in one frame at 60 Hz (16 ms, release build, one thread), an overlay's first showing too.
// Before the first switch the process has done what an application has done before its first
// capture screen: drawn its own screen with text, and started a session, which registers the
// theme's fonts.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/ImageSurface.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseMaskWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace {

using namespace kavri;

/// The overlays made so far. Like the presenter, which makes the overlays of its table once and
/// shows them again and again, the benchmark keeps each overlay across its switches; main lets
/// them go before the shared notification centres that they stop observing do.
std::vector<std::shared_ptr<KavriOverlayView>> madeOverlays;

template <typename Overlay>
Overlay& keep(std::shared_ptr<Overlay> overlay) {
    madeOverlays.push_back(overlay);
    return *overlay;
}

constexpr double scale = 3;

/// The window's pixels: made with the window, long before any overlay shows, and drawn into again
/// on every frame, as a desktop window draws into its window surface.
cairo_surface_t* windowPixels(const platform::Window& window) {
    static const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> pixels(
        [&] {
            const auto size = window.bounds().size;
            return platform::createImageSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(size.width * scale)),
                                                static_cast<int>(std::lround(size.height * scale)));
        }(),
        cairo_surface_destroy);
    return pixels.get();
}

/// The application's own screen, a line of text in the system font, drawn into the window's pixels,
/// then the start of a session.
void startApplicationAndSession() {
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    auto window = platform::Window::make();
    auto label = std::make_shared<platform::Label>();
    label->setText("Verify your identity");
    label->setFrame({20, 100, 335, 40});
    window->addSubview(label);
    platform::Renderer::renderInto(*window, scale, windowPixels(*window));
    KavriStyle::configure();
}

void switchTo(benchmark::State& state, KavriOverlayView& overlay, void (*afterShow)(KavriOverlayView&)) {
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    KavriStyle::reset();
    auto window = platform::Window::make();
    auto* pixels = windowPixels(*window);
    for (auto _ : state) {
        auto root = overlay.createView(window->bounds());
        window->addSubview(root);
        overlay.onShow(nullptr);
        if (afterShow) afterShow(overlay);
        platform::Renderer::renderInto(*window, scale, pixels);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pixels));
        root->removeFromSuperview();
        overlay.cleanup();
    }
}

void BM_CardWithBottomCardAndBubble(benchmark::State& state) {
    using Overlay = KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView>;
    static auto& overlay = keep(std::make_shared<Overlay>());
    switchTo(state, overlay, [](KavriOverlayView& shown) {
        auto& card = static_cast<Overlay&>(shown);
        card.bottomView->setTitle("Front side");
        card.bottomView->setMessage("Place the front of your ID card in the frame");
        card.bottomView->setActionMessage("Start");
        card.showBubbleMessage("Move closer to the card", false, false);
    });
}

void BM_CardWithLitCorners(benchmark::State& state) {
    static auto& overlay = keep(std::make_shared<KavriBaseCardViewOverlay>());
    switchTo(state, overlay, [](KavriOverlayView& shown) {
        auto card = static_cast<KavriBaseCardViewOverlay&>(shown).cardView();
        card->isLeftTopCornerHighlighted = true;
        card->isHighlighted = true;
    });
}

/// The face screens' overlay: the oval mask with a title-and-message card. Its layout is the
/// mask overlays' own, registered under its class name.
class FaceMaskWithBottomCard
    : public KavriBaseMaskWithBottomViewOverlay<KavriTransparentFaceMaskView, KavriTitleMessageBottomView> {};

void BM_FaceMaskWithBottomCard(benchmark::State& state) {
    platform::Nib::registerNib("FaceMaskWithBottomCard",
                               KavriBaseMaskOverlay<KavriTransparentFaceMaskView>::maskLayout);
    static auto& overlay = keep(std::make_shared<FaceMaskWithBottomCard>());
    switchTo(state, overlay, [](KavriOverlayView& shown) {
        auto& face = static_cast<FaceMaskWithBottomCard&>(shown);
        face.bottomView->setTitle("Selfie");
        face.bottomView->setMessage("Place your face in the oval");
    });
}

/// The server's feedback message in a document-capture state: the sheet with the captured and
/// the ideal card images.
void BM_FeedbackSheet(benchmark::State& state) {
    static auto& overlay = []() -> KavriMessageOverlay& {
        auto& layer = keep(std::make_shared<KavriMessageOverlay>([] { return SessionState::FRONT_OCR; }));
        // Set before the first showing, as the presenter does, so every onShow applies it.
        layer.message = std::make_shared<Message>();
        layer.message->key = "Card not readable";
        layer.message->_description = "Make sure the whole card is inside the frame.";
        return layer;
    }();
    switchTo(state, overlay, nullptr);
}

void BM_TitleMessageBottomCard(benchmark::State& state) {
    static auto& overlay =
        keep(std::make_shared<KavriTitleMessageBottomViewOverlay>("Front side", "Hold the card in the frame"));
    switchTo(state, overlay, nullptr);
}

void BM_InstructionStage(benchmark::State& state) {
    static auto& overlay = keep(std::make_shared<KavriNewStageInstructionsOverlay>(
        std::vector<std::string>{"KAVRI_User_Oval"}, "Selfie", "Look into the camera",
        "Hold your phone at eye level, in good light, and keep your face inside the oval.", "Start", false, false, true,
        nullptr, false));
    switchTo(state, overlay, nullptr);
}

/// The value at `fraction` of the sorted samples (nearest rank).
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// One switch per repetition, so that the percentiles are those of single switches. An overlay's
// first switch also draws what its later showings reuse: it is the maximum, not the p95.
void perSwitch(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(100)
        ->ReportAggregatesOnly()
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.50); })
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return percentile(v, 1.0); });
}

BENCHMARK(BM_CardWithBottomCardAndBubble)->Apply(perSwitch);
BENCHMARK(BM_CardWithLitCorners)->Apply(perSwitch);
BENCHMARK(BM_FaceMaskWithBottomCard)->Apply(perSwitch);
BENCHMARK(BM_FeedbackSheet)->Apply(perSwitch);
BENCHMARK(BM_TitleMessageBottomCard)->Apply(perSwitch);
BENCHMARK(BM_InstructionStage)->Apply(perSwitch);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    startApplicationAndSession();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    madeOverlays.clear();
    return 0;
}
