// One overlay switch as the presenter does it, for the heaviest overlays of the screen
// framework: createView for the screen, add, onShow, lay out and render the whole screen at
// 375 × 812 points, scale 3. A switch should fit in one frame at 60 Hz (16 ms at the 95th
// percentile, release build, one thread).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "presentation/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "presentation/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"
#include "presentation/ident_view/base_overlay/KavriTitleMessageBottomViewOverlay.hpp"
#include "presentation/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"

namespace {

using namespace kavri;

void switchTo(benchmark::State& state, const std::shared_ptr<KavriOverlayView>& overlay,
              void (*afterShow)(KavriOverlayView&)) {
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    KavriStyle::reset();
    auto window = platform::Window::make();
    for (auto _ : state) {
        auto root = overlay->createView(window->bounds());
        window->addSubview(root);
        overlay->onShow(nullptr);
        if (afterShow) afterShow(*overlay);
        auto image = platform::Renderer::render(*window, 3);
        benchmark::DoNotOptimize(image);
        root->removeFromSuperview();
        overlay->cleanup();
    }
}

void BM_CardWithBottomCardAndBubble(benchmark::State& state) {
    using Overlay = KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView>;
    switchTo(state, std::make_shared<Overlay>(), [](KavriOverlayView& overlay) {
        auto& card = static_cast<Overlay&>(overlay);
        card.bottomView->setTitle("Front side");
        card.bottomView->setMessage("Place the front of your ID card in the frame");
        card.bottomView->setActionMessage("Start");
        card.showBubbleMessage("Move closer to the card", false, false);
    });
}

void BM_CardWithLitCorners(benchmark::State& state) {
    switchTo(state, std::make_shared<KavriBaseCardViewOverlay>(), [](KavriOverlayView& overlay) {
        auto card = static_cast<KavriBaseCardViewOverlay&>(overlay).cardView();
        card->isLeftTopCornerHighlighted = true;
        card->isHighlighted = true;
    });
}

void BM_TitleMessageBottomCard(benchmark::State& state) {
    switchTo(state, std::make_shared<KavriTitleMessageBottomViewOverlay>("Front side", "Hold the card in the frame"),
             nullptr);
}

void BM_InstructionStage(benchmark::State& state) {
    switchTo(state,
             std::make_shared<KavriNewStageInstructionsOverlay>(
                 std::vector<std::string>{"KAVRI_User_Oval"}, "Selfie", "Look into the camera",
                 "Hold your phone at eye level, in good light, and keep your face inside the oval.", "Start", false,
                 false, true, nullptr, false),
             nullptr);
}

// Repetitions give the spread from which the 95th percentile is read.
BENCHMARK(BM_CardWithBottomCardAndBubble)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(5);
BENCHMARK(BM_CardWithLitCorners)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(5);
BENCHMARK(BM_TitleMessageBottomCard)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(5);
BENCHMARK(BM_InstructionStage)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
