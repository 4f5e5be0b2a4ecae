#include "HostSession.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ScriptedUser.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/ui/Device.hpp"
#include "platform/ui/View.hpp"
#include "presentation/KavriUIRouterProtocol.hpp"
#include "presentation/ident_view/KavriOverlayMultiPresenter.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/ServiceStateObserver.hpp"
#include "services/SessionStateObserver.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri::host {
namespace {

// Progress lines come from the main queue and from the services' sender queues.
void say(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs(("host | " + line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

/// The router of a host without a navigation stack: it stands in for the identification screen
/// until the framework has one. Beginning the flow gives the overlay presenter a container view of
/// the screen's size (which lays the camera preview under the overlays) and starts the step loop,
/// as the screen would once shown; the end of a flow goes to the entry object, which shuts the
/// session down, and then to the host.
class HeadlessRouter : public KavriUIRouterProtocol {
public:
    using Ended = std::function<void(KavriSDK::IdentResult, const std::string&)>;
    using ScreenShown = std::function<void(const std::shared_ptr<platform::View>& container)>;
    HeadlessRouter(Ended ended, ScreenShown screenShown)
        : ended_(std::move(ended)), screenShown_(std::move(screenShown)) {}

    void beginFlow(std::shared_ptr<platform::ViewController>, const std::string&) override {
        say("flow begins");
        auto& orchestrator = KavriIdentOrchestrator::shared();
        // The identification screen puts the tracker on the camera's grayscale planes when its
        // view loads; tracking confirmation, reading and the security check follow the document
        // through it.
        if (orchestrator.trackingService() && orchestrator.dataCenter())
            orchestrator.dataCenter()->addListener(KavriDataCenterContentType::Plane, orchestrator.trackingService());
        // The identification screen's view, in points.
        container_ = std::make_shared<platform::View>(platform::Rect(0, 0, 390, 844));
        presenter_ = KavriOverlayMultiPresenter::make();
        presenter_->configure(container_);
        screenShown_(container_);
        orchestrator.startProcess();
    }
    void finishFlow(KavriSDK::IdentResult identResult, const std::string& message) override {
        auto& orchestrator = KavriIdentOrchestrator::shared();
        if (orchestrator.trackingService() && orchestrator.dataCenter())
            orchestrator.dataCenter()->removeListener(orchestrator.trackingService());
        if (presenter_) presenter_->shutdown();
        presenter_ = nullptr;
        container_ = nullptr;
        sharedInstance() = nullptr;
        platform::DispatchQueue::main().async([ended = ended_, identResult, message] {
            KavriSDK::shared().finish(identResult, message);
            ended(identResult, message);
        });
    }
    void showNoConnectionPopup() override { say("popup no connection"); }
    void showSessionTimeoutPopup() override { say("popup session timeout"); }
    void showCameraSettingPopup() override { say("popup camera settings"); }

private:
    Ended ended_;
    ScreenShown screenShown_;
    std::shared_ptr<platform::View> container_;
    std::shared_ptr<KavriOverlayMultiPresenter> presenter_;
};

class SessionStatePrinter : public SessionStateObserver {
public:
    explicit SessionStatePrinter(ScriptedUser& user) : user_(user) {}
    void update(const SessionState& state) override {
        // The broker tells its observers of every reply, also of one that stays in the state (a
        // step that streams frames gets one reply per frame): the progress shows changes only.
        if (state == shown_) return;
        shown_ = state;
        say("session " + std::string(rawValue(state)));
        // Later: the broker is still telling its observers.
        platform::DispatchQueue::main().async([&user = user_, state] { user.sessionStateChanged(state); });
    }

private:
    ScriptedUser& user_;
    std::optional<SessionState> shown_;  // the broker tells its observers one at a time
};

class ServiceStatePrinter : public ServiceStateObserver {
public:
    ServiceStatePrinter(const std::shared_ptr<KavriServiceBase>& service, ScriptedUser& user)
        : service_(service), name_(service->name()), user_(user) {}
    void update(const ServiceState& state) override {
        say("service " + name_ + " " + std::string(rawValue(state)));
        // Told under the service's lock, on whichever queue changed the state: the user answers
        // on the main queue, as the screens do.
        platform::DispatchQueue::main().async([service = service_, &user = user_, state] {
            if (auto alive = service.lock()) user.serviceStateChanged(alive, state);
        });
    }

private:
    std::weak_ptr<KavriServiceBase> service_;
    std::string name_;
    ScriptedUser& user_;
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

void installCameras(const nlohmann::json& options) {
    const auto seed = options.value("document_seed", uint64_t{1});
    platform::SyntheticFaceScene::Options face;
    face.seed = seed;
    platform::CaptureDevice::setAvailableDevices(
        {std::make_shared<platform::CaptureDevice>("camera.back", platform::CaptureDevicePosition::back,
                                                   platform::VideoDimensions{1920, 1080},
                                                   std::make_shared<platform::SyntheticDocumentScene>(seed), true),
         std::make_shared<platform::CaptureDevice>("camera.front", platform::CaptureDevicePosition::front,
                                                   platform::VideoDimensions{1920, 1080},
                                                   std::make_shared<platform::SyntheticFaceScene>(face), false)});
}

}  // namespace

std::optional<HostSession::Outcome> HostSession::run(const Settings& settings) {
    installCameras(settings.options);
    auto& device = platform::Device::current();
    device.model = "KavriHost";
    device.systemVersion = "1.0";
    device.screenWidth = 390;
    device.screenHeight = 844;
    device.screenScale = 3;

    auto& orchestrator = KavriIdentOrchestrator::shared();
    auto& broker = KavriServiceBroker::shared();
    auto& loop = platform::MainRunLoop::shared();

    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Outcome> outcome;
    bool over = false;  // a result came, or the loop was left without one
    auto end = [&](KavriSDK::IdentResult result, const std::string& message) {
        {
            std::lock_guard lock(mutex);
            if (over) return;
            over = true;
            outcome = Outcome{result, message};
        }
        say("result " + std::to_string(static_cast<int>(result)) + " | " + message);
        finished.notify_all();
        loop.stop();
    };

    ScriptedUser user(settings.options, orchestrator, broker, say);
    auto router = std::make_shared<HeadlessRouter>(
        end, [&user](const std::shared_ptr<platform::View>& container) { user.identificationScreenShown(container); });
    KavriUIRouterProtocol::sharedInstance() = router;
    KavriUIRouterProtocol::factory() = [router] { return router; };

    auto sessionPrinter = std::make_shared<SessionStatePrinter>(user);
    broker.addObserver(sessionPrinter);
    std::vector<std::pair<std::shared_ptr<KavriServiceBase>, std::shared_ptr<ServiceStatePrinter>>> servicePrinters;
    for (const auto& service : stepServices(broker)) {
        auto printer = std::make_shared<ServiceStatePrinter>(service, user);
        service->addObserver(printer);
        servicePrinters.emplace_back(service, printer);
    }
    KavriNotificationCenter::shared().addObserver(
        &user,
        [&user](const platform::Notification& notification) {
            // Posted inside the broker's handling of the reply: the presenter shows it on a later
            // turn of the main queue.
            platform::DispatchQueue::main().async(
                [&user, message = notification.object] { user.messageShown(message); });
        },
        Notifications::showNewMessageView, nullptr);

    platform::DispatchQueue::main().async([&] {
        say("prepare");
        orchestrator.prepare(settings.token, settings.preferredLanguage,
                             [&, token = settings.token](bool success, const std::string& message) {
                                 if (!success) {
                                     end(KavriSDK::IdentResult::ERROR, message);
                                     return;
                                 }
                                 if (auto current = KavriUIRouterProtocol::shared()) current->beginFlow(nullptr, token);
                             });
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
    KavriUIRouterProtocol::sharedInstance() = nullptr;
    KavriUIRouterProtocol::factory() = nullptr;
    return outcome;
}

}  // namespace kavri::host
