// The session's life cycle: the start of the step loop, the user's abort, the server's finish,
// the upgrade-needed end and the shut-down when the host is told the result.
#include <cstdio>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/AbortRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/ui/KeyboardManager.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriTelvane.hpp"
#include "services/system/KavriBackgroundService.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "store/KavriCachedDataProvider.hpp"
#include "theme/KavriUIRouterProtocol.hpp"

namespace kavri {

void KavriIdentOrchestrator::startProcess() {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Proceed with ident");
    backgroundService()->enable();
    // Whatever an earlier session left, this one's face step can only send this user's document.
    forgetDocumentImages();
    broker_.resetAllServices();
    broker_.start(SessionState::START, token_, session_);
}

void KavriIdentOrchestrator::abortProcess(const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
    KAVRI_ASSERT_MAIN_THREAD();
    // A cancel popup may still be up when the server names the end: the answer comes to a
    // question the session no longer asks. The finish or failure screen stays for its own
    // button, which gives the host the session's one result; nothing reaches the server.
    if (endedByServer_) {
        AppLog::info(TAG, "Abort ignored: the server has ended the session");
        return;
    }
    // The session is over for this side: a minimise while the ABORT waits to leave would close
    // the channel under it, and the client writes nothing more once its channel is closed.
    backgroundService()->disable();
    if (needSendAPICancel) makeCancelCall(nullptr);
    KavriTelvane::shared().endSession();
    AppLog::info(TAG, "Aborting ... ");
    WSClient_->purgeQueue();
    // A channel that is down (dropped by the server, a reconnect under way) drops the ABORT
    // unsent: the REST cancel tells the server instead.
    const bool channelOpen = WSClient_->isConnected();
    WSClient_->send(std::make_shared<AbortRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey()));
    if (!channelOpen) cancelInPlaceOfAbort();
    broker_.shutdown();
    captureService()->stop();
    // The ABORT message gets up to 1.0 s to leave: finalised at once when the queue is empty,
    // else after 0.5 s when it has emptied, else after 1.0 s in any case.
    if (WSClient_->isQueueEmpty()) {
        finalizeAbort(reason);
        return;
    }
    auto& main = platform::DispatchQueue::main();
    main.asyncAfter(platform::seconds(0.5), [this, reason] {
        if (WSClient_->isQueueEmpty()) {
            finalizeAbort(reason);
            return;
        }
        // Closed with the ABORT still waiting: it will never be written.
        if (!WSClient_->isConnected()) cancelInPlaceOfAbort();
        platform::DispatchQueue::main().asyncAfter(platform::seconds(0.5), [this, reason] {
            // Still waiting at the end of its second, on a closed channel or on one that the
            // shut-down after the result is about to close: it will not be written either.
            if (!WSClient_->isQueueEmpty()) cancelInPlaceOfAbort();
            finalizeAbort(reason);
        });
    });
}

void KavriIdentOrchestrator::forgetSessionEnd() {
    endedByServer_ = false;
    cancelCallMade_ = false;
}

void KavriIdentOrchestrator::cancelInPlaceOfAbort() {
    if (cancelCallMade_) return;
    makeCancelCall(nullptr);
}

void KavriIdentOrchestrator::finalizeAbort(const std::optional<ReasonItem>& reason) {
    logIdentDuration();
    if (reason) {
        ExtLog::remember("AbortIdent", reason->reasonText(), ExternalLogLevel::warning);
        ExtLog::w("Ident canceled | reason: " + reason->reasonText());
    } else {
        ExtLog::w("Ident canceled");
    }
    captureService()->stop();
    dataCenter()->shutdown();
    if (auto router = KavriUIRouterProtocol::shared()) {
        router->finishFlow(KavriSDK::IdentResult::CANCELLED,
                           serverText(KavriTextService::Keys::kavri_platform_ident_result_ident_cancelled));
    }
}

void KavriIdentOrchestrator::makeCancelCall(std::function<void(bool)> completed) {
    cancelCallMade_ = true;
    RESTClient_->cancelIdent(
        token_, shortname_,
        [this, completed](std::optional<InfoResponse>) {
            AppLog::info(TAG, "Cancel Ident success");
            if (completed) completed(true);
        },
        [this, completed](std::optional<InfoResponse>) {
            logError("Cancel Ident Failure");
            if (completed) completed(false);
        });
}

void KavriIdentOrchestrator::finishProcess() {
    KAVRI_ASSERT_MAIN_THREAD();
    endedByServer_ = true;
    backgroundService()->disable();
    logIdentDuration();
    KavriTelvane::shared().recordEvent("Ident finshed");
    ExtLog::i("Ident finished");
}

void KavriIdentOrchestrator::finalizeFinish(bool result) {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(TAG, "Finishing ... ");
    broker_.shutdown();
    dataCenter()->shutdown();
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
    dataCenter()->clearDocumentImages();
    if (auto router = KavriUIRouterProtocol::shared()) {
        router->finishFlow(KavriSDK::IdentResult::ERROR,
                           serverText(KavriTextService::Keys::kavri_platform_ident_result_upgrade_needed));
    }
}

void KavriIdentOrchestrator::shutDown() {
    KAVRI_ASSERT_MAIN_THREAD();
    // The next session can be cancelled again, on its consent screen before its step loop too.
    forgetSessionEnd();
    platform::KeyboardManager::shared().setEnabled(false);
    WSClient_->stop();
    // The broker's own shutdown, not only a stop of its services: an end that did not go through
    // an abort or a finish (an upgrade-needed end, a host that ends the flow itself) must not
    // leave the broker among the client's listeners or the screen's idle timer switched off.
    broker_.shutdown();
    messageQueue_->purgeQueue();
    backgroundService()->disable();
    forgetDocumentImages();
}

void KavriIdentOrchestrator::forgetDocumentImages() {
    dataCenter()->clearDocumentImages();
    segmentationService()->clearDocumentImages();
    // The message screen of a later session must not show this user's document, and the frame
    // should not outlive the session.
    KavriCachedDataProvider::shared().setLastSendingImage(nullptr);
}

std::string KavriIdentOrchestrator::identDuration(uint64_t fromSeconds, uint64_t toSeconds) {
    // A wall clock set back before the start reads as no time at all, never as a wrapped-around
    // difference.
    const uint64_t difference = toSeconds > fromSeconds ? toSeconds - fromSeconds : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>((difference / 60) % 60),
                  static_cast<unsigned>(difference % 60));
    return text;
}

void KavriIdentOrchestrator::logIdentDuration() {
    KAVRI_ASSERT_MAIN_THREAD();
    const std::string text = identDuration(startIdentTime_, platform::wallClockMillis() / 1000);
    AppLog::info(TAG, "Ident duration: " + text);
    ExtLog::setTag("Duration", text);
    ExtLog::remember("Ident", "Duration: " + text, ExternalLogLevel::info);
}

}  // namespace kavri
