#include "services/KavriIdentOrchestrator.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cinttypes>
#include <cstdio>

#include "KavriTelvane.hpp"
#include "basics/AppLog.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNetwork.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "basics/KavriReachability.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/websockets/AbortRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "presentation/KavriAnimationAssets.hpp"
#include "presentation/KavriFontAssets.hpp"
#include "presentation/KavriLottieAnimationLoader.hpp"
#include "presentation/KavriStyle.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/KavriUIRouterProtocol.hpp"
#include "presentation/helper/KavriBundleHelper.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageCaptureService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriDocumentInstructionsService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriIdentSessionFinishService.hpp"
#include "services/KavriIdentSessionStartService.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriProcessFailedService.hpp"
#include "services/KavriProcessingDataService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTrackingConfirmationService.hpp"
#include "services/ServiceStateActivationHandler.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriBackgroundService.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriMotionService.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {
namespace {

using nlohmann::json;

void logError(const std::string& component, const std::string& message) {
    AppLog::print(component, "ERROR: " + message);
}

uint64_t wallSeconds() {
    return platform::wallClockMillis() / 1000;
}

// The textual form of a settings value: a text as it is, another value as JSON, nothing as "".
std::string textualForm(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

const json* objectMember(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

bool hasVisibleCharacter(const std::string& text) {
    return text.find_first_not_of(" \t\n\r\v\f") != std::string::npos;
}

std::string trimmedWhitespace(const std::string& text) {
    const char* whitespace = " \t\n\r\v\f";
    size_t first = text.find_first_not_of(whitespace);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

std::string serverText(KavriTextService::Keys key) {
    return KavriTextService::shared().text(key);
}

}  // namespace

KavriIdentOrchestrator& KavriIdentOrchestrator::shared() {
    static KavriIdentOrchestrator* instance = new KavriIdentOrchestrator();  // lives as long as the process
    return *instance;
}

KavriIdentOrchestrator::KavriIdentOrchestrator()
    : RESTClient(std::make_shared<KavriRESTClient>()),
      WSClient(std::make_shared<KavriWebSocketClient>()),
      messageQueue(std::make_shared<KavriPriorityMessageQueue>(&KavriNotificationCenter::shared())),
      featureKeyMap{{"public.kavri.platform.consentScreen", KavriSDKFeature::CONSENT_SCREEN},
                    {"public.kavri.platform.ratingAfterSuccess", KavriSDKFeature::RATING_AFTER_SUCCESS},
                    {"public.kavri.platform.enableIntroScreen", KavriSDKFeature::INTRO_SCREEN}} {
    motionService = std::make_shared<KavriMotionService>();
    dataCenter = std::make_shared<KavriDataCenter>();
    captureService = KavriCaptureService::make(dataCenter);
    trackingService = std::make_shared<KavriTrackingService>(std::make_shared<KavriTracker>(), dataCenter);

    std::shared_ptr<RequestSender> sender = WSClient;
    startDocumentComponentService = std::make_shared<KavriStartDocumentComponentService>(sender);
    documentDataInputService = std::make_shared<KavriDocumentDataInputService>(sender);
    documentImageCaptureService =
        std::make_shared<KavriAdditionalDocumentImageCaptureService>(sender, dataCenter, captureService);
    documentImageConfirmationService =
        std::make_shared<KavriDocumentImageConfirmationService>(sender, documentImageCaptureService);
    finishDocumentComponentService = std::make_shared<KavriFinishDocumentComponentService>(sender);
    segmentationService = std::make_shared<KavriSegmentationService>(sender, dataCenter, captureService);
    classificationService = std::make_shared<KavriClassificationService>(sender, segmentationService, captureService);
    securityService = std::make_shared<KavriSecurityService>(sender, dataCenter, segmentationService,
                                                             classificationService, captureService, trackingService);
    manualClassificationService = std::make_shared<KavriManualClassificationService>(sender, classificationService);
    ocrService = std::make_shared<KavriOCRService>(sender, segmentationService, classificationService, captureService,
                                                   trackingService);
    ocrConfirmationService = std::make_shared<KavriOCRConfirmationService>(sender);
    faceComparisonService =
        std::make_shared<KavriFaceComparisonService>(sender, dataCenter, ocrService, captureService);
    livenessDetectionService = std::make_shared<KavriLivenessDetectionService>(sender, dataCenter, captureService);
    facetecLivenessService = std::make_shared<KavriFaceTecLivenessService>(sender, dataCenter);

    auto sessionStartService = std::make_shared<KavriIdentSessionStartService>(sender);
    // The handler ends the flow, and ending the flow stops the session-start service, whose
    // state change is still running (with its lock held) when the handler is told: so the work
    // runs on a later turn of the main queue.
    upgradeNeededHandler = std::make_shared<ServiceStateActivationHandler>(
        ServiceState::FAILURE, [this] { upgradeNeeded(); }, &platform::DispatchQueue::main());
    sessionStartService->addObserver(upgradeNeededHandler);

    backgroundService = std::make_shared<KavriBackgroundService>(WSClient);

    KavriSessionFlowHooks::install({
        .showNoConnectionPopup =
            [] {
                if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
            },
        .showSessionTimeoutPopup =
            [] {
                if (auto router = KavriUIRouterProtocol::shared()) router->showSessionTimeoutPopup();
            },
        .finishProcess = [this] { finishProcess(); },
        .finalizeFinish = [this](bool result) { finalizeFinish(result); },
        .showFinishScreen = [] { return KavriSDK::shared().config().getShowFinishScreen(); },
        .sessionTimeout = [] { return KavriSDK::shared().config().getSessionTimeout(); },
    });

    auto& broker = KavriServiceBroker::shared();
    broker.setWebSocketClient(WSClient);
    broker.setMessageQueue(messageQueue);
    // The order decides every lookup: the first registered service that claims a command or a
    // state gets it.
    broker.registerService(sessionStartService);
    broker.registerService(segmentationService);
    broker.registerService(classificationService);
    broker.registerService(manualClassificationService);
    broker.registerService(std::make_shared<KavriDocumentImageCaptureService>(sender, segmentationService));
    broker.registerService(std::make_shared<KavriTrackingConfirmationService>(sender, segmentationService,
                                                                              captureService, trackingService));
    broker.registerService(ocrService);
    broker.registerService(faceComparisonService);
    broker.registerService(facetecLivenessService);
    broker.registerService(livenessDetectionService);
    broker.registerService(securityService);
    broker.registerService(std::make_shared<KavriProcessingDataService>(sender, captureService));
    broker.registerService(std::make_shared<KavriIdentSessionFinishService>(sender));
    broker.registerService(std::make_shared<KavriInstructionsService>(sender, securityService, captureService));
    broker.registerService(ocrConfirmationService);
    broker.registerService(startDocumentComponentService);
    broker.registerService(std::make_shared<KavriDocumentInstructionsService>(sender, securityService, captureService));
    broker.registerService(documentDataInputService);
    broker.registerService(documentImageCaptureService);
    broker.registerService(documentImageConfirmationService);
    broker.registerService(finishDocumentComponentService);
    broker.registerService(std::make_shared<KavriProcessFailedService>(sender));
}

KavriIdentOrchestrator::DeviceDescription& KavriIdentOrchestrator::deviceDescription() {
    static DeviceDescription description;
    return description;
}

std::string KavriIdentOrchestrator::startFailureText() {
    return KavriTextService::shared().localizedText(KavriTextService::Keys::kavri_platform_start_wrongFormat);
}

// Preparation over REST.

void KavriIdentOrchestrator::prepare(const std::string& token, const std::string& preferredLanguage,
                                     Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Preparing ...");
    this->token = token;
    startIdentTime = wallSeconds();
    RESTClient = std::make_shared<KavriRESTClient>(*KavriNetworkConfiguration::shared().endpointForToken(token));
    AppLog::info(TAG, "Getting Ident Info ...");
    RESTClient->getInfo(
        token,
        [this, preferredLanguage, completed](std::optional<InfoResponse> info) {
            const InfoResponse record = info.value_or(InfoResponse());
            shortname = record.shortName;
            processSettings(record.settings);
            if (const json* telvane = objectMember(record.settings, "telvane")) {
                auto appKey = textualForm(*telvane, "appKey");
                auto url = textualForm(*telvane, "url");
                if (!appKey.empty() && !url.empty())
                    KavriTelvane::shared().setConfig(this->token, shortname, appKey, url);
            }
            if (record.isDraxion) {
                makeStartCall(preferredLanguage, completed);
                return;
            }
            logError(TAG, "User is using a token for the wrong SDK");
            ExtLog::e("Wrong SDK");
            AppLog::info(TAG, "Finalizing / Getting messages ...");
            finalizeWithPublicMessage(completed);
        },
        [this, completed](std::optional<InfoResponse>) {
            AppLog::info(TAG, "Getting Ident Info failed");
            completed(false, startFailureText());
        });
}

void KavriIdentOrchestrator::processSettings(const nlohmann::json& settings) {
    KAVRI_ASSERT_MAIN_THREAD();
    const json* sentry = objectMember(settings, "sentry");
    const json* dns = sentry ? objectMember(*sentry, "dns") : nullptr;
    if (!dns) return;
    auto ios = dns->find("ios");
    if (ios == dns->end() || !ios->is_string() || ios->get<std::string>().empty()) return;

    AppLog::info(TAG, "Start external logging ...");
    auto provider = std::make_shared<CrashReportLogProvider>(ios->get<std::string>());
    ExtLog::setProvider(provider);
    provider->setUserId(token);
    provider->setUserName(shortname);
    provider->setEnvironment(token.substr(0, token.find('-')));
    provider->setFingerprint({token, boost::uuids::to_string(boost::uuids::random_generator()())});
    if (auto version = getClientVersion()) provider->setTag(CRASH_REPORT_SDK_VERSION_TAG_NAME, *version);
    provider->start();
}

void KavriIdentOrchestrator::finalizeWithPublicMessage(Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    RESTClient->getMessages(
        getLocaleCode(),
        [completed](std::optional<json> messages) {
            const json* table = messages && messages->is_object() ? &*messages : nullptr;
            auto found = table ? table->find("js.kavri.platform.start.wrongSDK") : json::const_iterator();
            if (table && found != table->end() && found->is_string()) {
                completed(false, found->get<std::string>());
            } else {
                completed(false, serverText(KavriTextService::Keys::kavri_platform_start_wrongSDK));
            }
        },
        [completed] { completed(false, startFailureText()); });
}

void KavriIdentOrchestrator::makeStartCall(const std::string& preferredLanguage, Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto failed = [this, completed](const std::string& line) {
        logError(TAG, line);
        logIdentDuration();
        ExtLog::e("Ident Start Failure");
        completed(false, startFailureText());
    };
    RESTClient->startIdent(
        token, shortname, getClientInfo(),
        [this, preferredLanguage, completed, failed](std::optional<BaseResponse> response) {
            if (!response || response->sessionKey.empty()) {
                failed("Getting Ident Start failed - Session Key missing");
                return;
            }
            AppLog::info(TAG, "Ident Start OK");
            session = response->sessionKey;
            getResources(getLocaleCode(), preferredLanguage, completed);
        },
        [failed](std::optional<BaseResponse>) { failed("Ident Start Failure"); });
}

ClientInfo KavriIdentOrchestrator::getClientInfo() const {
    KAVRI_ASSERT_MAIN_THREAD();
    ClientInfo info;
    info.language = getLocaleCode();
    info.locale = platform::Locale::currentIdentifier();
    const auto& device = deviceDescription();
    info.screenWidth = static_cast<int64_t>(device.screenWidth * device.screenScale);
    info.screenHeight = static_cast<int64_t>(device.screenHeight * device.screenScale);
    if (auto version = getClientVersion()) info.clientVersion = "IOSSDK," + *version;
    auto devices = platform::CaptureDevice::availableDevices();
    if (!devices.empty()) info.flashLight = devices.front()->hasTorch();
    info.connectionType = "";
    if (auto reachability = KavriNetwork::reachability(); reachability && reachability->isConnectedToNetwork()) {
        info.connectionType = reachability->isReachableViaWiFi() ? "WIFI" : "WWAN";
    }
    info.osVersion = device.systemVersion;
    info.deviceInfo = device.model;
    info.backCameraHeight = 0;
    info.backCameraWidth = 0;
    info.frontCameraHeight = 0;
    info.frontCameraWidth = 0;
    return info;
}

std::optional<std::string> KavriIdentOrchestrator::getClientVersion() const {
    KAVRI_ASSERT_MAIN_THREAD();
    return KavriBundleHelper::shared().frameworkVersion();
}

std::string KavriIdentOrchestrator::getLocaleCode() const {
    KAVRI_ASSERT_MAIN_THREAD();
    const auto& languages = platform::Locale::preferredLanguages();
    if (languages.empty()) return "en";
    return languages.front().substr(0, 2);
}

// Server resources.

void KavriIdentOrchestrator::getResources(const std::string& selectedCode, const std::string& preferredLanguage,
                                          Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Getting resources ...");
    const std::string language = hasVisibleCharacter(preferredLanguage) ? preferredLanguage : selectedCode;
    RESTClient->getResources(
        session, language, false,
        [this, completed](std::optional<json> resources) {
            applyResources(resources.value_or(json::object()), completed);
        },
        [this, completed] {
            logError(TAG, "Getting resources failed");
            ExtLog::e("Getting resources failed");
            completed(false, startFailureText());
        });
}

void KavriIdentOrchestrator::applyResources(const nlohmann::json& resources, Completed completed) {
    AppLog::info(TAG, "Getting resources ... SUCCESS !");
    resetResources();
    if (const json* customizations = objectMember(resources, "customizations")) processCustomization(*customizations);
    if (const json* messages = objectMember(resources, "messages")) KavriTextService::shared().importTexts(*messages);
    if (auto intro = resources.find("intro_screen"); intro != resources.end() && intro->is_array()) {
        processIntroData(*intro);
    }
    if (auto list = resources.find("public.kavri.platform.ratingEnabledApps");
        list != resources.end() && list->is_array()) {
        std::vector<std::string> apps;
        for (const auto& entry : *list) {
            if (entry.is_string()) apps.push_back(entry.get<std::string>());
        }
        KavriSDK::shared().config().setRatingEnabledAppList(apps, true);
    }
    if (const json* animations = objectMember(resources, "animations")) KavriAnimationAssets::setAssets(*animations);
    if (auto fonts = resources.find("fonts"); fonts != resources.end() && fonts->is_array()) {
        std::vector<std::string> faces;
        for (const auto& face : *fonts) {
            if (face.is_string()) faces.push_back(face.get<std::string>());
        }
        // Downloads one face after another on this (the main) queue; each is time-limited.
        KavriFontAssets::setFontAssets(faces, session, *RESTClient);
    }
    KavriLottieAnimationLoader::downloadAnimationToCache(getInitialAnimationUrlsLoading());
    completed(true, "");
}

void KavriIdentOrchestrator::resetResources() {
    KAVRI_ASSERT_MAIN_THREAD();
    KavriSDK::shared().config().reset();
    KavriStyle::reset();
    KavriTextService::shared().reset();
    KavriAnimationAssets::reset();
    KavriFontAssets::reset();
}

void KavriIdentOrchestrator::processCustomization(const nlohmann::json& dictionary) {
    KAVRI_ASSERT_MAIN_THREAD();
    auto& config = KavriSDK::shared().config();
    for (const auto& [key, value] : dictionary.items()) {
        if (auto feature = featureKeyMap.find(key); feature != featureKeyMap.end()) {
            if (!value.is_boolean()) continue;
            if (value.get<bool>()) {
                config.enableFeature(feature->second);
            } else {
                config.disableFeature(feature->second);
            }
        } else if (key == "public.kavri.platform.redirectLink") {
            if (value.is_string() && !value.get<std::string>().empty()) {
                config.setRedirectLink(value.get<std::string>());
                config.enableFeature(KavriSDKFeature::REDIRECT_LINK);
            }
        } else if (key == "public.kavri.platform.rating.waitingtime") {
            if (value.is_number_integer()) config.setRatingWaitingTime(value.get<int64_t>());
        } else if (key == "public.kavri.platform.showFinishScreen") {
            if (value.is_boolean()) config.setShowFinishScreen(value.get<bool>());
        } else if (key == "public.kavri.platform.session.timeout") {
            if (value.is_number_integer()) config.setSessionTimeout(value.get<int64_t>());
        } else if (key == "public.kavri.platform.liveness.turningface.waitingtime") {
            if (value.is_number_integer()) config.setLivenessTurningFaceWaitingTime(value.get<int64_t>());
        } else if (key == "public.kavri.platform.isFullFrameForSecurityFeature") {
            if (value.is_boolean()) config.isFullFrameForSecurityFeature = value.get<bool>();
        }
    }

    if (auto rating = dictionary.find("public.kavri.platform.ios.enabledRatingApp"); rating != dictionary.end()) {
        if (rating->is_string()) {
            std::vector<std::string> apps;
            const std::string text = rating->get<std::string>();
            for (size_t start = 0; start <= text.size();) {
                size_t end = text.find(';', start);
                if (end == std::string::npos) end = text.size();
                if (end > start) apps.push_back(trimmedWhitespace(text.substr(start, end - start)));
                start = end + 1;
            }
            config.setRatingEnabledAppList(apps, false);
        } else if (rating->is_array() &&
                   std::all_of(rating->begin(), rating->end(), [](const json& entry) { return entry.is_string(); })) {
            config.setRatingEnabledAppList(rating->get<std::vector<std::string>>(), false);
        }
    }

    auto flag = [&dictionary](const char* key) {
        auto found = dictionary.find(key);
        return found != dictionary.end() && found->is_boolean() && found->get<bool>();
    };
    config.shouldSelfieSelectByUser = flag("public.kavri.platform.shouldSelfieSelectByUser");
    config.shouldOCRSelectByUser = flag("public.kavri.platform.manualOCR");
    config.shouldChooseAbortReasonByUser = flag("public.kavri.platform.abort.ident.choose.reason");
    config.chooseAbortReasonIsMandatory = flag("public.kavri.platform.abort.ident.choose.reasonIsMandatory");
    config.shouldDisableFlashlightDuringSecurityFeature =
        flag("public.kavri.platform.security.feature.disable.flashlight");

    // Colours, the derived dark primary, the button radius and the base roles.
    KavriStyle::applyCustomization(dictionary);
}

void KavriIdentOrchestrator::processIntroData(const nlohmann::json& items) {
    KAVRI_ASSERT_MAIN_THREAD();
    std::vector<IntroItem> intro;
    for (const auto& item : items) {
        if (!item.is_object()) continue;
        if (!std::all_of(item.begin(), item.end(), [](const json& value) { return value.is_string(); })) continue;
        auto member = [&item](const char* key) -> std::optional<std::string> {
            auto found = item.find(key);
            if (found == item.end()) return std::nullopt;
            return found->get<std::string>();
        };
        intro.emplace_back(member("title"), member("image"));
    }
    KavriSDK::shared().config().setIntroData(std::move(intro));
}

std::vector<std::string> KavriIdentOrchestrator::getInitialAnimationUrlsLoading() const {
    KAVRI_ASSERT_MAIN_THREAD();
    using Key = AssetAnimationKey;
    static const Key keys[] = {Key::kavri_platform_intro_animationUrl_iddoc,
                               Key::kavri_platform_intro_animationUrl_lighting,
                               Key::kavri_platform_intro_animationUrl_selfie,
                               Key::kavri_platform_global_animationUrl_flash,
                               Key::kavri_platform_global_animationUrl_loading,
                               Key::kavri_platform_global_animationUrl_checkmark,
                               Key::kavri_platform_global_animationUrl_warning,
                               Key::kavri_platform_ocr_instruction_animationUrl_front,
                               Key::kavri_platform_ocr_instruction_animationUrl_back,
                               Key::kavri_platform_liveness_instruction_animationUrl,
                               Key::kavri_platform_liveness_dot_animationUrl,
                               Key::kavri_platform_liveness_animationUrl_arrowRight,
                               Key::kavri_platform_liveness_stop_sign_animationUrl,
                               Key::kavri_platform_securityfeature_instruction_animationUrl,
                               Key::kavri_platform_finished_animationUrl};
    std::vector<std::string> urls;
    for (Key key : keys) urls.push_back(KavriAnimationAssets::asset(key).value_or(""));
    return urls;
}

// Session start and ends.

void KavriIdentOrchestrator::startProcess() {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Proceed with ident");
    backgroundService->enable();
    // Whatever an earlier session left, this one's face step can only send this user's document.
    dataCenter->clearDocumentImages();
    auto& broker = KavriServiceBroker::shared();
    broker.resetAllServices();
    broker.start(SessionState::START, token, session);
}

void KavriIdentOrchestrator::abortProcess(const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (needSendAPICancel) makeCancelCall(nullptr);
    KavriTelvane::shared().endSession();
    AppLog::info(TAG, "Aborting ... ");
    WSClient->purgeQueue();
    WSClient->send(std::make_shared<AbortRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey()));
    KavriServiceBroker::shared().shutdown();
    captureService->stop();
    // The ABORT message gets up to 1.0 s to leave: finalised at once when the queue is empty,
    // else after 0.5 s when it has emptied, else after 1.0 s in any case.
    if (WSClient->isQueueEmpty()) {
        finalizeAbort(reason);
        return;
    }
    auto& main = platform::DispatchQueue::main();
    main.asyncAfter(platform::seconds(0.5), [this, reason] {
        if (WSClient->isQueueEmpty()) {
            finalizeAbort(reason);
            return;
        }
        platform::DispatchQueue::main().asyncAfter(platform::seconds(0.5), [this, reason] { finalizeAbort(reason); });
    });
}

void KavriIdentOrchestrator::finalizeAbort(const std::optional<ReasonItem>& reason) {
    logIdentDuration();
    if (reason) {
        ExtLog::remember("AbortIdent", reason->reasonText(), ExternalLogLevel::warning);
        ExtLog::w("Ident canceled | reason: " + reason->reasonText());
    } else {
        ExtLog::w("Ident canceled");
    }
    captureService->stop();
    dataCenter->shutdown();
    if (auto router = KavriUIRouterProtocol::shared()) {
        router->finishFlow(KavriSDK::IdentResult::CANCELLED,
                           serverText(KavriTextService::Keys::kavri_platform_ident_result_ident_cancelled));
    }
}

void KavriIdentOrchestrator::makeCancelCall(std::function<void(bool)> completed) {
    RESTClient->cancelIdent(
        token, shortname,
        [this, completed](std::optional<InfoResponse>) {
            AppLog::info(TAG, "Cancel Ident success");
            if (completed) completed(true);
        },
        [this, completed](std::optional<InfoResponse>) {
            logError(TAG, "Cancel Ident Failure");
            if (completed) completed(false);
        });
}

void KavriIdentOrchestrator::finishProcess() {
    KAVRI_ASSERT_MAIN_THREAD();
    backgroundService->disable();
    logIdentDuration();
    KavriTelvane::shared().recordEvent("Ident finshed");
    ExtLog::i("Ident finished");
}

void KavriIdentOrchestrator::finalizeFinish(bool result) {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Finishing ... ");
    KavriServiceBroker::shared().shutdown();
    dataCenter->shutdown();
    auto router = KavriUIRouterProtocol::shared();
    if (!router) return;
    if (result) {
        router->finishFlow(KavriSDK::IdentResult::FINISHED,
                           serverText(KavriTextService::Keys::kavri_platform_ident_result_ident_successfully));
    } else {
        router->finishFlow(KavriSDK::IdentResult::ERROR, startFailureText());
    }
}

void KavriIdentOrchestrator::upgradeNeeded() {
    KAVRI_ASSERT_MAIN_THREAD();
    ExtLog::e("Ident failed");
    // This end leaves the frame store running; the read document pictures go all the same.
    dataCenter->clearDocumentImages();
    if (auto router = KavriUIRouterProtocol::shared()) {
        router->finishFlow(KavriSDK::IdentResult::ERROR,
                           serverText(KavriTextService::Keys::kavri_platform_ident_result_upgrade_needed));
    }
}

void KavriIdentOrchestrator::shutDown() {
    KAVRI_ASSERT_MAIN_THREAD();
    platform::KeyboardManager::shared().setEnabled(false);
    WSClient->stop();
    // The broker's own shutdown, not only a stop of its services: an end that did not go through
    // an abort or a finish (an upgrade-needed end, a host that ends the flow itself) must not
    // leave the broker among the client's listeners or the screen's idle timer switched off.
    KavriServiceBroker::shared().shutdown();
    messageQueue->purgeQueue();
    backgroundService->disable();
    dataCenter->clearDocumentImages();
}

void KavriIdentOrchestrator::logIdentDuration() {
    KAVRI_ASSERT_MAIN_THREAD();
    // A wall clock set back before the start reads as no time at all, never as a wrapped-around
    // difference.
    const uint64_t now = wallSeconds();
    const uint64_t difference = now > startIdentTime ? now - startIdentTime : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>((difference / 60) % 60),
                  static_cast<unsigned>(difference % 60));
    AppLog::info(TAG, std::string("Ident duration: ") + text);
    ExtLog::setTag("Duration", text);
    ExtLog::remember("Ident", std::string("Duration: ") + text, ExternalLogLevel::info);
}

}  // namespace kavri
