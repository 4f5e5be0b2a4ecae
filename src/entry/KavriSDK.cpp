#include "kavri/KavriSDK.hpp"

#include <cstdio>
#include <regex>

#include "basics/ExtLog.hpp"
#include "basics/KavriNetwork.hpp"
#include "basics/KavriReachability.hpp"
#include "basics/Trimming.hpp"
#include "basics/UnicodeText.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/TokenCharacters.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/ProcessMemory.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/foundation/Utf8.hpp"
#include "screens/KavriUIRouter.hpp"
#include "screens/ident_view/data_input/KavriDocumentDataInputOverlay.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriGifLoader.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {
namespace {

// The group lengths of an environment pattern without the last group: the positions after
// which a dash follows.
std::vector<size_t> dashGroups(const std::string& pattern) {
    auto groups = TokenCharacters::groupLengths(pattern);
    if (!groups.empty()) groups.pop_back();
    return groups;
}

std::string hostOf(const std::string& url) {
    const auto parsed = platform::URL::fromString(url);
    return parsed ? parsed->host().value_or("") : "";
}

const char* resultName(KavriSDK::IdentResult result) {
    switch (result) {
        case KavriSDK::IdentResult::FINISHED: return "FINISHED";
        case KavriSDK::IdentResult::CANCELLED: return "CANCELLED";
        case KavriSDK::IdentResult::ERROR: return "ERROR";
    }
    return "ERROR";
}

}  // namespace

std::optional<KavriSDK::IdentResult> KavriSDK::identResult(int rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<IdentResult>(rawValue);
}

KavriSDK& KavriSDK::shared() {
    static KavriSDK instance;
    return instance;
}

KavriSDK::KavriSDK()
    : reachabilityHost(hostOf(KavriNetworkConfiguration::shared().endpointForToken("")->api)),
      liveness(std::make_shared<Liveness>(Liveness{this})),
      gifLoader(std::make_shared<KavriGifLoader>()) {}

KavriSDK::~KavriSDK() {
    liveness->entry = nullptr;
}

std::string KavriSDK::maskedToken(const std::string& token) {
    auto characters = platform::Utf8::decode(token);
    if (characters.size() <= 3) return platform::Utf8::encode(characters);
    return platform::Utf8::encode(characters.substr(0, 3)) + std::string(characters.size() - 3, '*');
}

void KavriSDK::start(const std::string& token, const std::string& preferredLanguage,
                     std::shared_ptr<platform::ViewController> fromViewController, Listener listener) {
    KAVRI_ASSERT_MAIN_THREAD();
    // The library's own router of the screens, unless a host or a test put another in place.
    if (!KavriUIRouterProtocol::factory()) {
        KavriUIRouterProtocol::factory() = [] { return std::make_shared<KavriUIRouter>(); };
    }
    // Each console text ends in a blank, and one more blank separates it from what follows.
    std::printf("KAVRI SDK started. Token:  %s\n", maskedToken(token).c_str());
    std::fflush(stdout);
    gifLoader->loadGifAssetFile("kavri_ic_hand_with_card_small", nullptr);
    const std::string trimmed = kavri::trimmed(token, Blanks::spacesAndTabs);
    ExtLog::setProvider(nullptr);

    try {
        auto monitor = std::make_shared<KavriReachability>(reachabilityHost);
        KavriNetwork::reachability() = monitor;
        monitor->start();
    } catch (const std::exception& error) {
        std::printf("KAVRI SDK started. Network start failed with error:  %s\n", error.what());
        std::fflush(stdout);
    }

    auto monitor = KavriNetwork::reachability();
    if (!monitor) {
        startAfterConnectionCheck(trimmed, preferredLanguage, std::move(fromViewController), std::move(listener));
        return;
    }
    // The host's name is resolved off the main thread, which never waits for a resolver; the
    // connection check, and the rest of the start after it, follow on a later turn.
    monitor->refresh([liveness = liveness, monitor, trimmed, preferredLanguage, fromViewController, listener] {
        KavriSDK* self = liveness->entry;
        if (!self) return;
        if (monitor->status() == KavriNetwork::Status::unreachable) {
            if (listener)
                listener(IdentResult::ERROR, KavriTextService::shared().localizedText(
                                                 KavriTextService::Keys::kavri_platform_error_noConnection));
            return;
        }
        self->startAfterConnectionCheck(trimmed, preferredLanguage, fromViewController, listener);
    });
}

void KavriSDK::startAfterConnectionCheck(const std::string& trimmed, const std::string& preferredLanguage,
                                         std::shared_ptr<platform::ViewController> fromViewController,
                                         Listener listener) {
    // A refused start reports on a later turn, and like every other road of a start it tells
    // nobody once the entry object is gone: its host may have gone with it.
    const auto refuse = [&](std::string message) {
        platform::DispatchQueue::main().async([liveness = liveness, listener, message = std::move(message)] {
            if (!liveness->entry) return;
            KavriTelvane::shared().recordEvent("Ident Start Failure");
            if (listener) listener(IdentResult::ERROR, message);
        });
    };
    if (!identHasValidFormat(trimmed)) {
        refuse(KavriTextService::shared().localizedText(KavriTextService::Keys::kavri_platform_start_wrongFormat));
        return;
    }

    if (!fromViewController) {
        // Without the host's view controller there is nothing to show the flow on: the start
        // fails as a failed preparation does, later, and keeps nothing.
        refuse(KavriIdentOrchestrator::startFailureText());
        return;
    }

    this->listener = listener;
    sessionEndClaimed = false;
    const uint64_t session = ++sessionsStarted;
    auto completed = [liveness = liveness, session, listener, fromViewController, trimmed](bool success,
                                                                                           const std::string& message) {
        // An entry object destroyed meanwhile gave its session up; its host may be gone with it,
        // so its listener is not called either.
        KavriSDK* self = liveness->entry;
        if (!self) return;
        if (success) {
            KavriStyle::configure();
            if (auto router = KavriUIRouterProtocol::shared()) router->beginFlow(fromViewController, trimmed);
            KavriTelvane::shared().recordEvent("Ident Started");
        } else {
            KavriTelvane::shared().recordEvent("Ident Start Failure");
            // The start's listener has the session's one result: no later end of this session (a
            // router made meanwhile, a stray finish of the flow) may report a second. A later
            // start's session is not this one's to claim.
            if (session == self->sessionsStarted) self->sessionEndClaimed = true;
            if (listener) listener(IdentResult::ERROR, message);
        }
    };
    KavriIdentOrchestrator::shared().prepare(trimmed, preferredLanguage, std::move(completed));
}

void KavriSDK::finish(IdentResult identResult, const std::string& message) {
    KAVRI_ASSERT_MAIN_THREAD();
    std::printf("KAVRI SDK shutting down ... \n");
    std::fflush(stdout);
    KavriIdentOrchestrator::shared().shutDown();
    // Every end of a session (finished, aborted, failed) comes here: what this user typed into a
    // data-input form must not prefill the next user's.
    KavriDocumentDataInputOverlay::clearDraftValues();
    std::printf("KAVRI SDK finished  %s %s\n", resultName(identResult), message.c_str());
    std::fflush(stdout);
    // Taken out of the field first, so a listener that starts the next session keeps its own.
    auto told = std::move(listener);
    listener = nullptr;
    if (told) told(identResult, message);
    // A session frees hundreds of frame and picture buffers of a few megabytes, on the capture,
    // processing and main threads, and the C library keeps what they leave free in its arenas:
    // without this the host's resident memory climbs over the first sessions though nothing is
    // live. Trimming once, on a later turn of the main queue (after the dismissed screens are
    // gone), hands the freed pages back without changing how the host's allocator works, as a
    // process-wide mmap threshold would, and costs a few milliseconds once per session.
    platform::DispatchQueue::main().async([] { platform::ProcessMemory::returnFreedMemory(); });
}

bool KavriSDK::claimSessionEnd() {
    KAVRI_ASSERT_MAIN_THREAD();
    if (sessionEndClaimed) return false;
    sessionEndClaimed = true;
    return true;
}

void KavriSDK::useConfig(const std::shared_ptr<KavriSDKConfig>&) {}

KavriSDKConfig& KavriSDK::config() {
    return internalConfig;
}

void KavriSDK::enableFeature(KavriSDKFeature feature) {
    KAVRI_ASSERT_MAIN_THREAD();
    internalConfig.enableFeature(feature);
}

void KavriSDK::disableFeature(KavriSDKFeature feature) {
    KAVRI_ASSERT_MAIN_THREAD();
    internalConfig.disableFeature(feature);
}

void KavriSDK::resetConfig() {
    KAVRI_ASSERT_MAIN_THREAD();
    internalConfig.reset();
}

bool KavriSDK::identHasValidFormat(const std::string& ident) const {
    auto characters = platform::Utf8::decode(ident);
    for (char32_t c : characters) {
        if (!TokenCharacters::isAllowed(c)) return false;
    }
    // Matched on wide characters, so that "." stands for one character of any script.
    std::wstring wide(characters.begin(), characters.end());
    for (const auto& endpoint : KavriNetworkConfiguration::shared().endpoints) {
        std::wstring pattern(endpoint->pattern.begin(), endpoint->pattern.end());
        try {
            if (std::regex_search(wide, std::wregex(pattern))) return true;
        } catch (const std::regex_error&) {
            // A table pattern that does not compile matches nothing.
        }
    }
    return false;
}

std::string KavriSDK::autoformatIdentEntry(const std::string& newContent,
                                           const std::string& performedReplacement) const {
    auto content = platform::Utf8::decode(newContent);
    auto stripped = TokenCharacters::withoutDashes(content);
    if (performedReplacement.empty() || stripped.size() < 3) return UnicodeText::uppercased(newContent);

    auto endpoint = KavriNetworkConfiguration::shared().endpointForTokenBeingEntered(platform::Utf8::encode(stripped));
    size_t offset = 0;
    for (size_t length : dashGroups(endpoint->pattern)) {
        size_t position = length + offset;
        if (position > stripped.size()) continue;
        stripped.insert(position, 1, U'-');
        offset = position + 1;
    }
    // The whole text at once: the full mapping may turn one character into several ("ß" into
    // "SS"), which no mapping of single characters can.
    return UnicodeText::uppercased(platform::Utf8::encode(stripped));
}

}  // namespace kavri
