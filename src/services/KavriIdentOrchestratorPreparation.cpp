// The preparation over REST: the ident information, crash-report and analytics settings, the
// start call with the device description, and the hand-over to the resource phase.

#include "basics/AppLog.hpp"
#include "basics/CrashReportLogProvider.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriNetwork.hpp"
#include "basics/KavriReachability.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/Uuid.hpp"
#include "platform/ui/Device.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

using nlohmann::json;

// The textual form of a settings value: a text as it is, another value as JSON, nothing as "".
std::string textualForm(const json& object, const char* key) {
    // A missing or null member gives "". A non-text value is dumped as JSON, so {"appKey": 42}
    // reads as "42".
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// Gives nullptr when the input is not an object or when the member is missing or is not an object,
// so callers can chain lookups safely.
const json* objectMember(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

}  // namespace

void KavriIdentOrchestrator::prepare(const std::string& token, const std::string& preferredLanguage,
                                     Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    // A new session: an earlier one that the server ended without a shut-down (its end claimed
    // already, no router, the entry object gone) must not leave this one's cancel ignored, also
    // when this preparation fails.
    forgetSessionEnd();
    AppLog::info(TAG, "Preparing ...");
    token_ = token;
    // Milliseconds cut down to whole seconds; logIdentDuration and identDuration compare readings
    // at this precision.
    startIdentTime_ = platform::wallClockMillis() / 1000;
    // A new client is made for each session, aimed at the endpoint that the network configuration
    // chooses for this token.
    RESTClient_ =
        std::make_shared<KavriRESTClient>(*KavriNetworkConfiguration::shared().endpointForToken(token), restTransport_);
    AppLog::info(TAG, "Getting Ident Info ...");
    RESTClient_->getInfo(
        token,
        [this, preferredLanguage, completed](std::optional<InfoResponse> info) {
            // An empty success body reads as a default record, which then takes the wrong-SDK path
            // below unless its isDraxion is set.
            const InfoResponse record = info.value_or(InfoResponse());
            shortname_ = record.shortName;
            // shortname_ is set on the line above because processSettings hands it to the
            // crash-report provider as the user name.
            processSettings(record.settings);
            // Analytics is configured only when both the app key and the URL are non-empty.
            if (const json* telvane = objectMember(record.settings, "telvane")) {
                auto appKey = textualForm(*telvane, "appKey");
                auto url = textualForm(*telvane, "url");
                if (!appKey.empty() && !url.empty()) KavriTelvane::shared().setConfig(token_, shortname_, appKey, url);
            }
            if (record.isDraxion) {
                makeStartCall(preferredLanguage, completed);
                return;
            }
            // A token meant for another SDK: the user is told with the server's public message,
            // not with the start failure text.
            logError("User is using a token for the wrong SDK");
            ExtLog::e("Wrong SDK");
            AppLog::info(TAG, "Finalizing / Getting messages ...");
            finalizeWithPublicMessage(completed);
        },
        [this, completed](std::optional<InfoResponse>) {
            AppLog::info(TAG, "Getting Ident Info failed");
            completed(false, startFailureText());
        });
}

// Needs token_ and shortname_ already set, since the provider copies them. With no
// "sentry.dns.ios" text, external logging is not started.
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
    provider->setUserId(token_);
    provider->setUserName(shortname_);
    // Uses the token up to its first "-" as the environment, so "abc-123" gives "abc"; a token
    // with no "-" is used whole.
    provider->setEnvironment(token_.substr(0, token_.find('-')));
    // The random UUID makes the fingerprint differ between runs that use the same token.
    provider->setFingerprint({token_, platform::randomUuidString()});
    if (auto version = getClientVersion()) provider->setTag(CRASH_REPORT_SDK_VERSION_TAG_NAME, *version);
    provider->start();
}

void KavriIdentOrchestrator::finalizeWithPublicMessage(Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    RESTClient_->getMessages(
        getLocaleCode(),
        [this, completed](std::optional<json> messages) {
            // The default iterator is only compared when table is non-null; the && on the next
            // line ensures that order.
            const json* table = messages && messages->is_object() ? &*messages : nullptr;
            auto found = table ? table->find("js.kavri.platform.start.wrongSDK") : json::const_iterator();
            if (table && found != table->end() && found->is_string()) {
                completed(false, found->get<std::string>());
            } else {
                // Falls back to the text service's own wrong-SDK text when the server table is
                // missing or lacks the entry.
                completed(false, serverText(KavriTextService::Keys::kavri_platform_start_wrongSDK));
            }
        },
        [completed] { completed(false, startFailureText()); });
}

void KavriIdentOrchestrator::makeStartCall(const std::string& preferredLanguage, Completed completed) {
    KAVRI_ASSERT_MAIN_THREAD();
    // Every start failure logs the session duration so far and completes with the same bundle
    // text.
    auto failed = [this, completed](const std::string& line) {
        logError(line);
        logIdentDuration();
        ExtLog::e("Ident Start Failure");
        completed(false, startFailureText());
    };
    RESTClient_->startIdent(
        token_, shortname_, getClientInfo(),
        [this, preferredLanguage, completed, failed](std::optional<BaseResponse> response) {
            // A success whose session key is empty counts as a failure, because the resource call
            // needs that key.
            if (!response || response->sessionKey.empty()) {
                failed("Getting Ident Start failed - Session Key missing");
                return;
            }
            AppLog::info(TAG, "Ident Start OK");
            // Must be set before getResources, which sends session_ with its request.
            session_ = response->sessionKey;
            getResources(getLocaleCode(), preferredLanguage, completed);
        },
        [failed](std::optional<BaseResponse>) { failed("Ident Start Failure"); });
}

ClientInfo KavriIdentOrchestrator::getClientInfo() const {
    KAVRI_ASSERT_MAIN_THREAD();
    ClientInfo info;
    info.language = getLocaleCode();
    info.locale = platform::Locale::currentIdentifier();
    const auto& device = platform::Device::current();
    // The size is reported in pixels: 375 points at scale 3 gives 1125.
    info.screenWidth = static_cast<int64_t>(device.screenWidth * device.screenScale);
    info.screenHeight = static_cast<int64_t>(device.screenHeight * device.screenScale);
    if (auto version = getClientVersion()) info.clientVersion = "IOSSDK," + *version;
    auto devices = platform::CaptureDevice::availableDevices();
    // The torch flag comes from the first capture device only; with no device the default is kept.
    if (!devices.empty()) info.flashLight = devices.front()->hasTorch();
    // Stays "" when there is no reachability object or the device is not connected.
    info.connectionType = "";
    if (auto reachability = KavriNetwork::reachability(); reachability && reachability->isConnectedToNetwork()) {
        info.connectionType = reachability->isReachableViaWiFi() ? "WIFI" : "WWAN";
    }
    info.osVersion = device.systemVersion;
    info.deviceInfo = device.model;
    // The camera sizes are always sent as 0.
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
    // Takes the first two characters of the first preferred language, so "de-DE" gives "de"; a
    // device with no preferred language gives "en".
    return languages.front().substr(0, 2);
}

}  // namespace kavri
