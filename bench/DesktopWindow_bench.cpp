// From a change of the view tree to the desktop window's pixels, with the identification
// screen's camera preview running: the document card over the back camera's picture (the
// synthetic document scene at 1920 × 1080, 30 frames a second) with a title and message card,
// 375 × 812 points at scale 2, in a desktop window on an X server of the benchmark's own (Xvfb).
// Each sample changes the message card's text on the main queue at the end of a display frame's
// interval and measures to the moment the next frame's pixels have reached the X server (layout,
// the camera picture when it is new, which is every other frame, drawing and the upload). A
// change should show within one frame at 60 Hz: 16 ms at the 95th percentile (release build).
// Reported as counters p50_ms, p95_ms and max_ms over 600 changes, and the camera frames taken
// meanwhile (camera_frames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "XvfbDisplay.hpp"
#include "basics/KavriCaptureController.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/desktop/DesktopWindow.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "screens/ident_view/KavriViewController.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "theme/KavriStyle.hpp"

namespace {

using namespace kavri;
using CardWithMessage = KavriBaseCardWithBottomViewOverlay<KavriTitleMessageBottomView>;

/// The value at `fraction` of the sorted samples (nearest rank).
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void BM_ViewTreeChangeToWindowPixels(benchmark::State& state) {
    test::XvfbDisplay xvfb(800, 1700);
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
    auto& loop = platform::MainRunLoop::shared();
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
    KavriStyle::reset();
    platform::CaptureDevice::setAvailableDevices({std::make_shared<platform::CaptureDevice>(
        "back", platform::CaptureDevicePosition::back, platform::VideoDimensions{1920, 1080},
        std::make_shared<platform::SyntheticDocumentScene>(), true)});

    // The identification screen as the router makes it, its camera started by a capture service.
    auto broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    auto dataCenter = std::make_shared<KavriDataCenter>();
    auto capture = KavriCaptureService::make(dataCenter);
    KavriOverlayMultiPresenter::Environment environment;
    environment.broker = broker.get();
    environment.startCamera = [capture](const std::shared_ptr<platform::PreviewSurface>& surface) {
        capture->start(surface);
    };
    environment.messageOverlay = std::make_shared<KavriMessageOverlay>([] { return SessionState::NONE; });
    environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([] {});
    auto screen = std::make_shared<KavriViewController>(KavriOverlayMultiPresenter::make(std::move(environment)));
    auto window = platform::Window::make();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    loop.runUntilIdle();
    screen->overlayPresenter()->removeOverlay(screen->overlayPresenter()->activeEntry()->overlay);
    auto card = std::make_shared<CardWithMessage>();
    screen->view()->addSubview(card->createView(window->bounds()));
    card->onShow(nullptr);
    card->bottomView->setTitle("Front side");
    card->bottomView->setMessage("Place the front of your ID card in the frame");
    loop.runUntilIdle();

    // The window's frames fall 5 ms after the camera's, so that no camera frame is taken in the
    // millisecond before a display frame, where the change is made.
    loop.advance(platform::milliseconds(5));
    platform::DesktopWindow::Settings settings;
    settings.scale = 2;
    std::string error;
    auto desktop = platform::DesktopWindow::open(std::move(settings), error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto frame = platform::seconds(1.0 / platform::DisplayLink::kFramesPerSecond);
    const auto beforeFrame = frame - platform::milliseconds(1);
    for (int i = 0; i < 30; ++i) loop.advance(frame);  // the camera runs, the first drawings are made

    auto session = capture->cameraNormalController()->captureSession();
    const uint64_t cameraFramesBefore = session->frameCount();
    std::vector<double> samples;
    int step = 0;
    for (auto _ : state) {
        // Up to a millisecond before the next display frame: camera frames taken meanwhile are
        // delivered, and the frame after draws their picture.
        loop.advance(beforeFrame);
        const uint64_t presented = desktop->presentedFrames();
        const auto changed = std::chrono::steady_clock::now();
        platform::DispatchQueue::main().async(
            [&card, text = "Move closer " + std::to_string(++step)] { card->bottomView->setMessage(text); });
        loop.advance(frame - beforeFrame);
        if (desktop->presentedFrames() != presented + 1) {
            state.SkipWithError("the change was not drawn in the next frame");
            break;
        }
        samples.push_back(std::chrono::duration<double, std::milli>(desktop->lastPresentTime() - changed).count());
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
    // About one camera frame for every two display frames: every other sample draws a new picture.
    state.counters["camera_frames"] = static_cast<double>(session->frameCount() - cameraFramesBefore);

    desktop.reset();
    capture->stop();
    card->cleanup();
    window.reset();
    screen.reset();
    loop.runUntilIdle();
    dataCenter->shutdown();
    platform::CaptureDevice::setAvailableDevices(platform::CaptureDevice::defaultDevices());
    platform::setCurrentClock(nullptr);
}

BENCHMARK(BM_ViewTreeChangeToWindowPixels)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
