// The desktop window on an X server of the benchmark's own (Xvfb), showing the identification
// screen at 375 × 812 points at scale 2: the document card with a title and message card over the
// back camera's preview. Two roads to the window's pixels:
//
// BM_ViewTreeChangeToWindowPixels: from a change of the view tree to the pixels. The camera is the
// synthetic document scene at 1920 × 1080, 30 frames a second, on the manual clock. Each sample
// changes the message card's text on the main queue at the end of a display frame's interval and
// measures to the moment the next frame's pixels have reached the X server (layout, the camera
// picture when it is new, which is every other frame, drawing and the upload). A change should
// show within one frame at 60 Hz: 16 ms at the 95th percentile (release build). Reported as
// counters p50_ms, p95_ms and max_ms over 600 changes, and the camera frames taken meanwhile
// (camera_frames).
//
// BM_CameraFrameReadToWindowPixels: from a camera frame read to its picture in the window's
// pixels, in real time on the system clock, as a person at a desktop sees it. The camera is the
// live source reading a video written here (Motion-JPEG, 1280 × 720, 30 frames a second, a
// laptop camera's), each frame with a grey square of one of eight levels in the card's hole, the next
// frame's level another. The reader stamps each frame as it has it, decoded; a watcher on a
// connection of its own reads the square's pixels back from the X server every half millisecond
// and, when the level changes, takes the newest frame read of that level as the one now shown.
// Each iteration is one frame seen, its time the age of that frame when its picture was first
// read back (late by the watcher's half millisecond at most). On the way: the one-slot hand-over,
// the session's crop and conversion, the preview's picture, the next display frame's drawing and
// the upload. A frame should show within two display frames at 60 Hz (33 ms). Reported as
// p50_ms, p95_ms and max_ms, the same in display frames (p95_frames, max_frames), and the frames
// read meanwhile that never showed (not_shown).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "TempDirectory.hpp"
#include "XvfbDisplay.hpp"
#include "basics/KavriCaptureController.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/LiveCameraSource.hpp"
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

/// The identification screen as the router makes it, its camera (the only one discovered,
/// `camera`) started by a capture service, with the document card and its message over the
/// preview, in the key window.
struct IdentificationScreen {
    std::shared_ptr<KavriServiceBroker> broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
    std::shared_ptr<KavriDataCenter> dataCenter = std::make_shared<KavriDataCenter>();
    std::shared_ptr<KavriCaptureService> capture = KavriCaptureService::make(dataCenter);
    std::shared_ptr<KavriViewController> screen;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<CardWithMessage> card = std::make_shared<CardWithMessage>();

    explicit IdentificationScreen(std::shared_ptr<platform::CaptureDevice> camera) {
        auto& loop = platform::MainRunLoop::shared();
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        KavriStyle::reset();
        platform::CaptureDevice::setAvailableDevices({std::move(camera)});
        KavriOverlayMultiPresenter::Environment environment;
        environment.broker = broker.get();
        environment.startCamera = [capture = capture](const std::shared_ptr<platform::PreviewSurface>& surface) {
            capture->start(surface);
        };
        environment.messageOverlay = std::make_shared<KavriMessageOverlay>([] { return SessionState::NONE; });
        environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([] {});
        screen = std::make_shared<KavriViewController>(KavriOverlayMultiPresenter::make(std::move(environment)));
        window = platform::Window::make();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        loop.runUntilIdle();
        screen->overlayPresenter()->removeOverlay(screen->overlayPresenter()->activeEntry()->overlay);
        screen->view()->addSubview(card->createView(window->bounds()));
        card->onShow(nullptr);
        card->bottomView->setTitle("Front side");
        card->bottomView->setMessage("Place the front of your ID card in the frame");
        loop.runUntilIdle();
    }

    ~IdentificationScreen() {
        capture->stop();
        card->cleanup();
        window.reset();
        screen.reset();
        platform::MainRunLoop::shared().runUntilIdle();
        dataCenter->shutdown();
        platform::CaptureDevice::setAvailableDevices(platform::CaptureDevice::defaultDevices());
    }

    std::shared_ptr<platform::CaptureSession> cameraSession() const {
        return capture->cameraNormalController()->captureSession();
    }
};

/// The desktop window at scale 2; none, and the benchmark skipped with the reason, when the
/// desktop refuses it.
std::unique_ptr<platform::DesktopWindow> openWindow(benchmark::State& state) {
    platform::DesktopWindow::Settings settings;
    settings.scale = 2;
    std::string error;
    auto desktop = platform::DesktopWindow::open(std::move(settings), error);
    if (!desktop) state.SkipWithError(error.c_str());
    return desktop;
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
    std::optional<IdentificationScreen> ident(
        std::in_place, std::make_shared<platform::CaptureDevice>(
                           "back", platform::CaptureDevicePosition::back, platform::VideoDimensions{1920, 1080},
                           std::make_shared<platform::SyntheticDocumentScene>(), true));

    // The window's frames fall 5 ms after the camera's, so that no camera frame is taken in the
    // millisecond before a display frame, where the change is made.
    loop.advance(platform::milliseconds(5));
    auto desktop = openWindow(state);
    if (!desktop) {
        ident.reset();
        platform::setCurrentClock(nullptr);
        return;
    }
    const auto frame = platform::seconds(1.0 / platform::DisplayLink::kFramesPerSecond);
    const auto beforeFrame = frame - platform::milliseconds(1);
    for (int i = 0; i < 30; ++i) loop.advance(frame);  // the camera runs, the first drawings are made

    auto session = ident->cameraSession();
    const uint64_t cameraFramesBefore = session->frameCount();
    std::vector<double> samples;
    int step = 0;
    for (auto _ : state) {
        // Up to a millisecond before the next display frame: camera frames taken meanwhile are
        // delivered, and the frame after draws their picture.
        loop.advance(beforeFrame);
        const uint64_t presented = desktop->presentedFrames();
        const auto changed = std::chrono::steady_clock::now();
        platform::DispatchQueue::main().async([card = ident->card, text = "Move closer " + std::to_string(++step)] {
            card->bottomView->setMessage(text);
        });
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
    ident.reset();
    platform::setCurrentClock(nullptr);
}

BENCHMARK(BM_ViewTreeChangeToWindowPixels)->Iterations(600)->Unit(benchmark::kMillisecond);

// The video of BM_CameraFrameReadToWindowPixels: its frames, their size and the grey levels of
// their squares, one after another (frame n has level n modulo the count).
constexpr int kVideoFrames = 64;
const cv::Size kVideoSize(1280, 720);
constexpr int kLevels[] = {24, 152, 56, 184, 88, 216, 120, 248};
constexpr int kLevelCount = static_cast<int>(std::size(kLevels));
// The square's side in the video's pixels, centred across, and its centre's height in the frame:
// in the card's hole, which the mask leaves clear. The picture fills the window's height, so
// the centre is as high in the window.
constexpr int kSquare = 160;
constexpr double kSquareHeight = 0.3;

/// The level nearest `value`, when it is near enough to be one of them.
std::optional<int> levelOf(double value) {
    for (int index = 0; index < kLevelCount; ++index) {
        if (std::abs(value - kLevels[index]) < 12) return index;
    }
    return std::nullopt;
}

std::string writeVideo(const std::filesystem::path& path) {
    cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                           kVideoSize);
    const cv::Mat scene = platform::SyntheticDocumentScene(3).render(0, kVideoSize).image;
    const cv::Rect square((kVideoSize.width - kSquare) / 2,
                          static_cast<int>(kVideoSize.height * kSquareHeight) - kSquare / 2, kSquare, kSquare);
    for (int index = 0; index < kVideoFrames; ++index) {
        cv::Mat picture = scene.clone();
        picture(square).setTo(cv::Scalar::all(kLevels[index % kLevelCount]));
        writer.write(picture);
    }
    return path.string();
}

/// Each frame the camera read: its number, when it was read and its square's level.
struct ReadLog {
    struct Entry {
        uint64_t number;
        std::chrono::steady_clock::time_point readAt;
        int level;
    };
    std::mutex mutex;
    std::vector<Entry> entries;

    void add(const platform::LiveCameraSource::Frame& frame) {
        const cv::Vec3b centre =
            frame.picture.at<cv::Vec3b>(static_cast<int>(frame.picture.rows * kSquareHeight), frame.picture.cols / 2);
        const auto level = levelOf(centre[1]);
        std::lock_guard lock(mutex);
        entries.push_back({frame.number, frame.readAt, level.value_or(-1)});
    }
    /// The newest frame of `level` read before `seenAt`.
    std::optional<Entry> newest(int level, std::chrono::steady_clock::time_point seenAt) {
        std::lock_guard lock(mutex);
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->level == level && entry->readAt <= seenAt) return *entry;
        }
        return std::nullopt;
    }
    /// The numbers of the frames read between `from` and `to`.
    std::set<uint64_t> readBetween(std::chrono::steady_clock::time_point from,
                                   std::chrono::steady_clock::time_point to) {
        std::lock_guard lock(mutex);
        std::set<uint64_t> numbers;
        for (const auto& entry : entries) {
            if (entry.readAt >= from && entry.readAt <= to) numbers.insert(entry.number);
        }
        return numbers;
    }
};

/// Reads the middle of the window back from the X server on a connection and thread of its own,
/// and notes each frame whose picture it sees there first: its number and its age then.
class PictureWatcher {
public:
    struct Seen {
        uint64_t number;
        std::chrono::steady_clock::time_point seenAt;
        double ageMs;
    };

    PictureWatcher(const std::string& display, unsigned long window, int x, int y, ReadLog& log)
        : thread_([this, display, window, x, y, &log] { watch(display, window, x, y, log); }) {}
    ~PictureWatcher() {
        stop_ = true;
        thread_.join();
    }

    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void watch(const std::string& display, unsigned long window, int x, int y, ReadLog& log) {
        test::XHands hands(display);
        std::optional<int> shown;
        while (!stop_) {
            const auto pixels = hands.pixels(window, x - 2, y - 2, 4, 4);
            const auto seenAt = std::chrono::steady_clock::now();
            double green = 0;
            for (size_t i = 1; i < pixels.rgb.size(); i += 3) green += pixels.rgb[i];
            const auto level = pixels.rgb.empty() ? std::nullopt : levelOf(green / (pixels.rgb.size() / 3.0));
            if (level && level != shown) {
                shown = level;
                if (auto frame = log.newest(*level, seenAt)) {
                    std::lock_guard lock(mutex_);
                    seen_.push_back({frame->number, seenAt,
                                     std::chrono::duration<double, std::milli>(seenAt - frame->readAt).count()});
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

void BM_CameraFrameReadToWindowPixels(benchmark::State& state) {
    test::XvfbDisplay xvfb(800, 1700);
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    platform::setCurrentClock(nullptr);  // real time: the camera reads at its own pace
    auto& loop = platform::MainRunLoop::shared();
    test::TempDirectory directory;
    ReadLog log;  // outlives the camera, whose reader may still be in a handler as it unsubscribes
    auto camera = platform::LiveCameraSource::file(writeVideo(directory.path() / "camera.avi"));
    if (auto failed = camera->open()) {
        state.SkipWithError(failed->message.c_str());
        return;
    }
    const uint64_t logging = camera->subscribe([&log, &camera] {
        if (auto frame = camera->newestFrame()) log.add(*frame);
    });
    std::optional<IdentificationScreen> ident(
        std::in_place, std::make_shared<platform::CaptureDevice>(
                           "back", platform::CaptureDevicePosition::back,
                           platform::VideoDimensions{kVideoSize.width, kVideoSize.height}, camera, false));
    auto desktop = openWindow(state);
    if (!desktop) {
        ident.reset();
        camera->unsubscribe(logging);
        return;
    }
    loop.advance(platform::seconds(1));  // the first pictures drawn

    std::vector<double> ages;
    std::set<uint64_t> shown;
    std::chrono::steady_clock::time_point started;
    {
        PictureWatcher watcher(xvfb.name(), desktop->x11Window(), desktop->pixelWidth() / 2,
                               static_cast<int>(desktop->pixelHeight() * kSquareHeight), log);
        loop.advance(platform::milliseconds(200));
        started = std::chrono::steady_clock::now();
        size_t taken = 0;
        for (auto _ : state) {
            // Runs the main loop until the watcher sees another frame, for at most a second.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            std::vector<PictureWatcher::Seen> seen;
            while ((seen = watcher.seen()).size() <= taken && std::chrono::steady_clock::now() < deadline) {
                loop.advance(platform::milliseconds(2));
            }
            if (seen.size() <= taken) {
                state.SkipWithError("no new camera picture in the window within a second");
                break;
            }
            const auto& next = seen[taken++];
            if (next.seenAt < started) continue;
            ages.push_back(next.ageMs);
            shown.insert(next.number);
            state.SetIterationTime(next.ageMs / 1e3);
        }
    }
    // Frames read since the measurement began, but not those read in its last 50 ms: they may
    // still be on their way.
    const auto read = log.readBetween(started, std::chrono::steady_clock::now() - std::chrono::milliseconds(50));
    const auto notShown = std::count_if(read.begin(), read.end(), [&](uint64_t n) { return !shown.count(n); });
    const double frameMs = 1e3 / platform::DisplayLink::kFramesPerSecond;
    state.counters["p50_ms"] = percentile(ages, 0.50);
    state.counters["p95_ms"] = percentile(ages, 0.95);
    state.counters["max_ms"] = percentile(ages, 1.0);
    state.counters["p95_frames"] = percentile(ages, 0.95) / frameMs;
    state.counters["max_frames"] = percentile(ages, 1.0) / frameMs;
    state.counters["not_shown"] = static_cast<double>(notShown);

    desktop.reset();
    ident.reset();
    camera->unsubscribe(logging);
}

BENCHMARK(BM_CameraFrameReadToWindowPixels)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
