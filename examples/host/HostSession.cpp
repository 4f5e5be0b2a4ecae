#include "HostSession.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CardHoleCheck.hpp"
#include "Gallery.hpp"
#include "HostDocument.hpp"
#include "ScriptedUser.hpp"
#include "WindowGuide.hpp"
#include "basics/KavriCaptureCameraInfo.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/desktop/DesktopLinks.hpp"
#include "platform/desktop/DesktopWindow.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/ui/Device.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Window.hpp"
#include "screens/facetec/FaceTecGlobalState.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/ServiceStateObserver.hpp"
#include "services/SessionStateObserver.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri::host {
namespace {

// Progress lines come from the main queue and from the services' sender queues.
void say(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs(("host | " + line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class SessionStatePrinter : public SessionStateObserver {
public:
    SessionStatePrinter(ScriptedUser& user, std::weak_ptr<Gallery> gallery,
                        std::shared_ptr<platform::SyntheticDocumentScene> document)
        : user_(user), gallery_(std::move(gallery)), document_(std::move(document)) {}
    void update(const SessionState& state) override {
        // The broker tells its observers of every reply, also of one that stays in the state (a
        // step that streams frames gets one reply per frame): the progress shows changes only.
        if (state == shown_) return;
        shown_ = state;
        say("session " + std::string(rawValue(state)));
        if (document_) holdUpForState(*document_, state);
        // Later: the broker is still telling its observers.
        platform::DispatchQueue::main().async([&user = user_, gallery = gallery_, state] {
            user.sessionStateChanged(state);
            if (auto pictures = gallery.lock()) pictures->sessionStateChanged();
        });
    }

private:
    ScriptedUser& user_;
    std::weak_ptr<Gallery> gallery_;
    const std::shared_ptr<platform::SyntheticDocumentScene> document_;
    std::optional<SessionState> shown_;  // the broker tells its observers one at a time
};

class ServiceStatePrinter : public ServiceStateObserver {
public:
    explicit ServiceStatePrinter(const std::shared_ptr<KavriServiceBase>& service) : name_(service->name()) {}
    void update(const ServiceState& state) override { say("service " + name_ + " " + std::string(rawValue(state))); }

private:
    std::string name_;
};

// Every step service, each once: the broker starts one for every state that launches one.
std::vector<std::shared_ptr<KavriServiceBase>> stepServices(KavriServiceBroker& broker) {
    std::vector<std::shared_ptr<KavriServiceBase>> services;
    std::set<KavriServiceBase*> seen;
    for (SessionState state : allSessionStateCases) {
        auto service = broker.serviceForState(state);
        if (service && seen.insert(service.get()).second) services.push_back(service);
    }
    return services;
}

// The hole of the identification screen's card on the main screen, as the back camera's frames
// show it: mapped into the frame through the preview's geometry, in fractions of the frame.
cv::Rect2d cardHoleInFrame(platform::VideoDimensions format) {
    const platform::Size screen = platform::Screen::main().bounds().size;
    const auto hole = std::make_shared<KavriTransparentCardView>(platform::Rect{{0, 0}, screen})->maskRect();
    const platform::Size frame{static_cast<double>(format.height), static_cast<double>(format.width)};  // portrait
    const auto preview = KavriCaptureCameraInfo::CameraInfo::forPreview(frame, screen);
    const auto topLeft = preview.framePoint(hole.origin, frame);
    const auto bottomRight = preview.framePoint({hole.maxX(), hole.maxY()}, frame);
    return {topLeft.x / frame.width, topLeft.y / frame.height, (bottomRight.x - topLeft.x) / frame.width,
            (bottomRight.y - topLeft.y) / frame.height};
}

// The cameras the host was given, or else: the back camera sees the host's synthetic documents
// (makeHostDocument), the card held inside the capture screens' card hole; the front camera a
// face. Returns the synthetic documents, none with cameras of the host's own.
std::shared_ptr<platform::SyntheticDocumentScene> installCameras(const HostSession::Settings& settings) {
    if (!settings.cameras.empty()) {
        platform::CaptureDevice::setAvailableDevices(settings.cameras);
        return nullptr;
    }
    const auto& options = settings.options;
    const auto seed = options.value("document_seed", uint64_t{1});
    const platform::VideoDimensions format{1920, 1080};
    auto document = makeHostDocument(options, cardHoleInFrame(format));
    platform::SyntheticFaceScene::Options face;
    face.seed = seed;
    platform::CaptureDevice::setAvailableDevices(
        {std::make_shared<platform::CaptureDevice>("camera.back", platform::CaptureDevicePosition::back, format,
                                                   document, true),
         std::make_shared<platform::CaptureDevice>("camera.front", platform::CaptureDevicePosition::front, format,
                                                   std::make_shared<platform::SyntheticFaceScene>(face), false)});
    return document;
}

// The host's window on a 390 x 844 point screen or the given one, with the host's own first
// screen at its root: in a navigation controller unless the scenario says
// "navigation_controller": false.
struct HostWindow {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> home;
};

HostWindow openWindow(const nlohmann::json& options, const std::optional<platform::DeviceProfile>& profile) {
    const platform::DeviceProfile screen =
        profile.value_or(platform::DeviceProfile{"390x844", {390, 844}, 3, {47, 0, 34, 0}});
    auto& device = platform::Device::current();
    device.model = "KavriHost";
    device.systemVersion = "1.0";
    device.screenWidth = screen.size.width;
    device.screenHeight = screen.size.height;
    device.screenScale = screen.scale;
    platform::Screen::main().setProfile(screen);
    HostWindow host{platform::Window::make(), std::make_shared<platform::ViewController>()};
    if (options.value("navigation_controller", true)) {
        host.window->setRootViewController(platform::NavigationController::make(host.home));
    } else {
        host.window->setRootViewController(host.home);
    }
    host.window->makeKeyAndVisible();
    return host;
}

// The face-liveness SDK stand-in takes any RSA public key as its face-scan key; a host without
// one configured (KAVRI_FACESCAN_ENCRYPTION_KEY) makes its own.
void provideFaceScanEncryptionKey() {
    if (!FaceTecGlobalState::faceScanEncryptionKey().empty()) return;
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) return;
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio && PEM_write_bio_PUBKEY(bio, key) == 1) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        if (data && size > 0)
            FaceTecGlobalState::setFaceScanEncryptionKey(std::string(data, static_cast<size_t>(size)));
    }
    BIO_free(bio);
    EVP_PKEY_free(key);
}

}  // namespace

std::optional<HostSession::Outcome> HostSession::run(const Settings& settings) {
    provideFaceScanEncryptionKey();
    // The window first: the card's hole the document is held in depends on the screen.
    const HostWindow host = openWindow(settings.options, settings.profile);
    const auto document = installCameras(settings);

    auto& orchestrator = KavriIdentOrchestrator::shared();
    auto& broker = KavriServiceBroker::shared();
    auto& loop = platform::MainRunLoop::shared();

    // In a window the guide takes the close requests and keeps the title.
    std::unique_ptr<platform::DesktopWindow> desktop;
    WindowGuide guide(
        "Kavri example host", host.window, host.home, document, [&loop] { loop.stop(); }, say,
        [&broker] { return broker.lastState(); });
    // The links the screens open: in the browser from a window, only told of headless; either way
    // the terminal says which address it was.
    if (settings.window) {
        std::string error;
        auto windowSettings = guide.windowSettings();
        windowSettings.onLinkLine = say;
        desktop = platform::DesktopWindow::open(std::move(windowSettings), error);
        if (!desktop) throw WindowUnavailable(error);
    } else {
        platform::Application::shared().setUrlOpener(platform::desktopLinkOpener(nullptr, say));
    }

    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Outcome> outcome;
    bool over = false;  // a result came, or the loop was left without one
    // The listener: every call is shown, so a second one shows as a second result.
    // The pictures are drawn at most at twice the points: enough to read, and a page of a whole
    // session stays small enough for a browser.
    std::shared_ptr<Gallery> gallery;
    if (!settings.gallery.empty()) {
        gallery =
            std::make_shared<Gallery>(settings.gallery, host.window, std::min(2.0, platform::Screen::main().scale()),
                                      [&broker] { return std::string(rawValue(broker.lastState())); });
    }
    auto end = [&](KavriSDK::IdentResult result, const std::string& message) {
        const std::string line = "result " + std::to_string(static_cast<int>(result)) + " | " + message;
        if (gallery) gallery->heard(line);
        if (settings.window) {
            // The result may come inside a tap of the window's close road, which tells what it did
            // when the tap returns: the result is said after that.
            platform::DispatchQueue::main().async([line] { say(line); });
        } else {
            say(line);
        }
        {
            std::lock_guard lock(mutex);
            if (over) return;
            over = true;
            outcome = Outcome{result, message};
        }
        finished.notify_all();
        // In a window the person closes it when done.
        if (settings.window) {
            showResultPage(*host.home, message, [&guide] { guide.closeRequested(); });
        } else {
            loop.stop();
        }
    };

    // The user's lines tell the gallery what the user sees and does.
    ScriptedUser::Say userSays = say;
    if (gallery) {
        userSays = [&gallery](const std::string& line) {
            gallery->heard(line);
            say(line);
        };
    }
    // In a window a person acts: the scripted user stays idle (no options, never begun).
    ScriptedUser user(settings.window ? nlohmann::json::object() : settings.options, host.window, userSays, document,
                      [&broker] { return broker.lastState(); });
    auto holeCheck = std::make_shared<CardHoleCheck>(host.window, orchestrator.captureService(), say);
    orchestrator.trackingService()->addListener(holeCheck);
    if (auto slip = user.securityStepSlip()) orchestrator.trackingService()->addListener(slip);
    auto sessionPrinter = std::make_shared<SessionStatePrinter>(user, gallery, document);
    broker.addObserver(sessionPrinter);
    std::vector<std::pair<std::shared_ptr<KavriServiceBase>, std::shared_ptr<ServiceStatePrinter>>> servicePrinters;
    for (const auto& service : stepServices(broker)) {
        auto printer = std::make_shared<ServiceStatePrinter>(service);
        service->addObserver(printer);
        servicePrinters.emplace_back(service, printer);
    }
    // Which row of the presenter's table is on screen, as the presenter switches to it.
    KavriOverlayMultiPresenter::setRowObserver([&user](SessionState sessionState, ServiceState serviceState) {
        say("presenter " + std::string(rawValue(sessionState)) + " " + std::string(rawValue(serviceState)));
        user.presenterShowed(sessionState);
    });
    if (!settings.window) {
        KavriNotificationCenter::shared().addObserver(
            &user,
            [&user](const platform::Notification& notification) {
                // Posted inside the broker's handling of the reply: the presenter shows it on a later
                // turn of the main queue.
                platform::DispatchQueue::main().async(
                    [&user, message = notification.object] { user.messageShown(message); });
            },
            Notifications::showNewMessageView, nullptr);
    }

    platform::DispatchQueue::main().async([&] {
        say("start");
        KavriSDK::shared().start(settings.token, settings.preferredLanguage, host.home, end);
        if (!settings.window) user.begin();
    });

    // Gives up after the timeout of real time (the framework's clock may run faster).
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, settings.timeout, [&] { return over; })) {
            platform::DispatchQueue::main().async([&loop] {
                say("timeout");
                loop.stop();
            });
        }
    });
    loop.run();
    desktop.reset();
    platform::Application::shared().setUrlOpener(nullptr);
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    finished.notify_all();
    watchdog.join();

    user.sessionEnded();
    orchestrator.captureService()->stop();
    // Calls still under way when the result came (the cancel call of an abort) are let finish,
    // as they would be in an application that goes on running; bounded, since the host exits next.
    if (outcome) loop.runUntilIdle(std::chrono::seconds(5));
    KavriNotificationCenter::shared().removeObserver(&user);
    for (const auto& [service, printer] : servicePrinters) service->removeObserver(printer);
    broker.removeObserver(sessionPrinter);
    orchestrator.trackingService()->removeListener(holeCheck);
    if (auto slip = user.securityStepSlip()) orchestrator.trackingService()->removeListener(slip);
    KavriOverlayMultiPresenter::setRowObserver(nullptr);
    if (gallery) {
        gallery->finish(outcome ? std::to_string(static_cast<int>(outcome->result)) + " | " + outcome->message
                                : "none within the time");
        say("gallery " + gallery->folder().string() + " | " + std::to_string(gallery->pictureCount()) + " pictures, " +
            std::to_string(gallery->layoutFaults().size()) + " layout faults");
    }
    return outcome;
}

}  // namespace kavri::host
