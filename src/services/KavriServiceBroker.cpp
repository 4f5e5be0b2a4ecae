#include "services/KavriServiceBroker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/websockets/ReconnectRequest.hpp"
#include "networking/websockets/core/ErrorWebSocketResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/ui/Application.hpp"
#include "services/KavriSessionFlowHooks.hpp"
#include "services/KavriTelvane.hpp"

namespace kavri {
namespace {

constexpr const char* kBroker = "ServiceBroker";
constexpr const char* kWebSockets = "WebSockets";
constexpr int kAttemptsPerPlan = 5;

// A delay written with one decimal at least: 1.0, 2.0, 16.0, 0.25.
std::string formatSeconds(double value) {
    char text[32];
    if (value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return text;
}

// The server's word that the session is over, successful or not.
bool namesSessionEnd(SessionState state) {
    return state == SessionState::FINISHED || state == SessionState::PROCESS_FAILED;
}

bool contains(const std::vector<SessionState>& list, SessionState state) {
    return std::find(list.begin(), list.end(), state) != list.end();
}

// A next state equal to the current one still hides the message view for the steps that show
// live camera guidance again after a message.
bool hidesMessageViewWhenRepeated(SessionState state) {
    return state == SessionState::FRONT_SEGMENTATION || state == SessionState::BACK_SEGMENTATION ||
           state == SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION ||
           state == SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION;
}

}  // namespace

const std::vector<SessionState> KavriServiceBroker::resendStates{
    SessionState::FRONT_MANUAL_CLASSIFICATION,     SessionState::OCR_CONFIRMATION,
    SessionState::SHOW_FRONT_OCR_INSTRUCTION,      SessionState::SHOW_BACK_OCR_INSTRUCTION,
    SessionState::SHOW_FRONT_SECURITY_INSTRUCTION, SessionState::SHOW_FACE_COMPARISON_INSTRUCTION,
    SessionState::SHOW_LIVENESS_INSTRUCTION,       SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE,
};

KavriServiceBroker& KavriServiceBroker::shared() {
    static const std::shared_ptr<KavriServiceBroker> instance = make(KavriNotificationCenter::shared());
    return *instance;
}

std::shared_ptr<KavriServiceBroker> KavriServiceBroker::make(NotificationCenterProtocol& notificationCenter) {
    return std::shared_ptr<KavriServiceBroker>(new KavriServiceBroker(notificationCenter));
}

KavriServiceBroker::KavriServiceBroker(NotificationCenterProtocol& notificationCenter)
    : notificationCenter_(notificationCenter) {
    notificationCenter_.addObserver(
        this, [this](const platform::Notification&) { handleLastData(); }, Notifications::processMessageFinished,
        nullptr);
}

KavriServiceBroker::~KavriServiceBroker() {
    notificationCenter_.removeObserver(this);
}

void KavriServiceBroker::setWebSocketClient(std::shared_ptr<KavriWebSocketClientProtocol> client) {
    platform::MutexLock guard(wiringMutex_);
    client_ = std::move(client);
}

void KavriServiceBroker::setMessageQueue(std::shared_ptr<KavriPriorityMessageQueue> queue) {
    platform::MutexLock guard(wiringMutex_);
    messageQueue_ = std::move(queue);
}

std::shared_ptr<KavriWebSocketClientProtocol> KavriServiceBroker::client() const {
    platform::MutexLock guard(wiringMutex_);
    return client_;
}

std::shared_ptr<KavriPriorityMessageQueue> KavriServiceBroker::messageQueue() const {
    platform::MutexLock guard(wiringMutex_);
    return messageQueue_;
}

int KavriServiceBroker::pendingRetryCount() const {
    return pendingRetryCount_.load();
}

double KavriServiceBroker::retryInterval() const {
    return retryInterval_.load();
}

// MARK: services

void KavriServiceBroker::registerService(const std::shared_ptr<KavriServiceBase>& service) {
    if (!service) return;
    LockGuard guard(lock);
    services.push_back(service);
}

std::shared_ptr<KavriServiceBase> KavriServiceBroker::serviceForCommand(Command command) {
    LockGuard guard(lock);
    for (const auto& service : services) {
        const auto commands = service->resultCommands();
        if (std::find(commands.begin(), commands.end(), command) != commands.end()) return service;
    }
    return nullptr;
}

std::shared_ptr<KavriServiceBase> KavriServiceBroker::serviceForState(SessionState state) {
    LockGuard guard(lock);
    for (const auto& service : services) {
        if (contains(service->launchStates(), state)) return service;
    }
    return nullptr;
}

void KavriServiceBroker::startServiceForState(SessionState state) {
    // Started after the lookup released the list lock: a service's start may look services up.
    if (auto service = serviceForState(state)) service->start(state);
}

void KavriServiceBroker::stopAllServices() {
    LockGuard guard(lock);
    for (const auto& service : services) service->stop();
}

std::vector<std::shared_ptr<KavriServiceBase>> KavriServiceBroker::registeredServices() {
    LockGuard guard(lock);
    return services;
}

void KavriServiceBroker::resetAllServices() {
    KAVRI_ASSERT_MAIN_THREAD();
    lastResponseID_.reset();
    ++resendRound_;
    RequestFactory::resetRequestID();
    LockGuard guard(lock);
    for (const auto& service : services) service->reset();
}

bool KavriServiceBroker::changeState(SessionState newState) {
    previousState_.store(lastState_.load());
    lastState_.store(newState);
    notifyObservers(newState);
    return true;
}

// MARK: incoming messages

void KavriServiceBroker::handleLastData() {
    KAVRI_ASSERT_MAIN_THREAD();
    // Nothing once the session has ended: shutdown() forgot the frame.
    if (lastData_) {
        // A copy: the dispatch may replace lastData while it runs.
        const auto frame = *lastData_;
        notify(frame);
    }
}

void KavriServiceBroker::dispatchError(SessionState next, const std::string& error) {
    ExtLog::remember(kWebSockets, "<< Received error: '" + error + "' | Next: " + std::string(rawValue(next)),
                     ExternalLogLevel::error);
    AppLog::print(kWebSockets, "ERROR: " + error + " " + std::string(rawValue(next)));
    moveState(next);
}

// One frame: deferred while messages are shown; an error reply moves the state at once; a reply
// with messages queues them and waits for its replay; any other reply, unless a duplicate that
// asks for a resend, is handed to its service and moves the state.
void KavriServiceBroker::notify(const std::vector<uint8_t>& data) {
    KAVRI_ASSERT_MAIN_THREAD();
    if (deferWhileMessagesAreShown(data)) return;

    // Decoded once here; the error form, the envelope and the claiming service all read it.
    const DecodedFrame frame(data);
    const ErrorWebSocketResponse errorResponse(frame);
    if (errorResponse.isError()) {
        followServerEnd(errorResponse.nextState);
        dispatchError(errorResponse.nextState, errorResponse.error);
        return;
    }

    ReplyEnvelope response(frame, std::make_shared<EmptyPayload>());
    const SessionState next = response.nextState;
    nextState_.store(next);
    followServerEnd(next);
    announceResumedSession();
    recordReceived(response);

    if (response.hasUserMessages()) {
        dispatchWithUserMessages(response, frame);
        return;
    }

    hideMessageViewForNextStep(next);
    if (isNewReply(response.id)) {
        acceptNewReply(response.id, response.command);
        handOver(response, frame);
    } else if (resendForDuplicate(response.id, next)) {
        return;
    }
    moveState(next);
}

// MARK: steps of one dispatch

// While messages are on screen the newest frame waits for them, in full, replacing whatever was
// kept; the queue's end replays it.
bool KavriServiceBroker::deferWhileMessagesAreShown(const std::vector<uint8_t>& data) {
    const auto queue = messageQueue();
    if (!queue || !queue->isProcessing()) return false;
    lastData_ = data;
    return true;
}

// The first reply after a successful reconnect tells the screens that the session goes on.
void KavriServiceBroker::announceResumedSession() {
    if (!reconnectWithSuccess) return;
    reconnectWithSuccess = false;
    platform::NotificationCenter::defaultCenter().post(Notifications::sendingReconnect);
}

// What arrived: the confirmed side of a tracking confirmation for analytics, and a breadcrumb and
// a log line of every reply.
void KavriServiceBroker::recordReceived(const ReplyEnvelope& response) {
    const Command command = response.command;
    const SessionState next = response.nextState;
    if (command == Command::TRACKING_CONFIRMATION) {
        if (next == SessionState::FRONT_OCR) KavriTelvane::shared().recordEvent("Front Tracking Confirm finished*");
        if (next == SessionState::BACK_OCR) KavriTelvane::shared().recordEvent("Back Tracking Confirm finished*");
    }
    const std::string received =
        "<< Received " + std::string(rawValue(command)) + " | Next: " + std::string(rawValue(next));
    ExtLog::remember(kWebSockets, received, ExternalLogLevel::info);
    AppLog::info(kWebSockets, received + " | Messages count: " + std::to_string(response.feedbackMessages.size()));
}

// A reply with messages is finished by its replay once the messages are done. The step behind a
// confirmation runs at once; the replay after "continue" runs the reply again and only then moves
// the state.
void KavriServiceBroker::dispatchWithUserMessages(ReplyEnvelope& response, const DecodedFrame& frame) {
    const bool hasFeedback = response.hasUserFeedbackMessages();
    const bool hasConfirm = response.hasUserConfirmMessages();
    queueUserMessagesWithReplayCopy(response);
    if (hasConfirm) {
        handOver(response, frame);
        startServiceForState(response.nextState);
    }
    if (!hasFeedback) notificationCenter_.post(Notifications::hideMessageView, nullptr);
}

// Feedback messages go to the display before confirmations. The copy kept for the replay carries
// neither the messages nor the payload, so the replay takes the path of a reply without messages.
void KavriServiceBroker::queueUserMessagesWithReplayCopy(ReplyEnvelope& response) {
    if (const auto queue = messageQueue()) {
        if (response.hasUserFeedbackMessages()) {
            queue->push(std::vector<std::shared_ptr<platform::Object>>(response.feedbackMessages.begin(),
                                                                       response.feedbackMessages.end()));
        }
        if (response.hasUserConfirmMessages()) {
            queue->push(std::vector<std::shared_ptr<platform::Object>>(response.confirmMessages.begin(),
                                                                       response.confirmMessages.end()));
        }
    }
    response.clearUserMessages();
    lastData_ = response.packed();
}

// A reply without messages ends whatever message is still shown when it leads to another step,
// or back into a step that shows live camera guidance.
void KavriServiceBroker::hideMessageViewForNextStep(SessionState next) {
    if (next != lastState() || hidesMessageViewWhenRepeated(next)) {
        notificationCenter_.post(Notifications::hideMessageView, nullptr);
    }
}

// The duplicate-id rule: ids below 1 are always new, and so is every id once none is recorded;
// otherwise only an id above the recorded one is.
bool KavriServiceBroker::isNewReply(int64_t id) const {
    return !lastResponseID_ || id < 1 || id > *lastResponseID_;
}

// Feedback replies interleave with the step's own replies, so their ids are never recorded. Every
// new reply starts a new round of resends.
void KavriServiceBroker::acceptNewReply(int64_t id, Command command) {
    if (command != Command::USER_FEEDBACK) lastResponseID_ = id;
    ++resendRound_;
}

// A duplicate for a state that waits on the user's answer means the server missed the request:
// it is resent and the dispatch ends (true). Any other duplicate only moves the state (false).
bool KavriServiceBroker::resendForDuplicate(int64_t id, SessionState next) {
    AppLog::info(kBroker,
                 "Duplicate response ID " + std::to_string(id) + ", with nextState " + std::string(rawValue(next)));
    if (!contains(resendStates, next)) return false;
    resendLastRequest();
    return true;
}

// Once the server has named the session's end, it may close the channel normally while the finish
// or failure screen waits for the user: such a close no longer counts as a loss.
void KavriServiceBroker::followServerEnd(SessionState next) {
    if (namesSessionEnd(next)) channelNeeded_ = false;
}

// The service that claims the reply's command reads the reply; a command nobody claims only moves
// the state. A START reply that the start service failed (the server speaks a newer protocol)
// ends the session: the channel is no longer needed.
void KavriServiceBroker::handOver(const ReplyEnvelope& response, const DecodedFrame& frame) {
    const auto service = serviceForCommand(response.command);
    if (!service) return;
    service->processResult(frame);
    if (response.command == Command::START && service->getOwnState() == ServiceState::FAILURE) {
        channelNeeded_ = false;
    }
}

// Enters the state, telling the observers, and starts the service that launches at it.
void KavriServiceBroker::moveState(SessionState next) {
    changeState(next);
    startServiceForState(next);
}

void KavriServiceBroker::resendLastRequest() {
    const platform::TimePoint now = platform::currentClock().now();
    const auto interval = platform::seconds(kResendInterval);
    if (resentInRound_ != resendRound_ || now - lastResendAt_ >= interval) {
        resentInRound_ = resendRound_;
        lastResendAt_ = now;
        if (auto channel = client()) channel->resendLastRequest();
        return;
    }
    if (resendDeferred_) return;
    resendDeferred_ = true;
    std::weak_ptr<KavriServiceBroker> weak = weak_from_this();
    const uint64_t round = resendRound_;
    platform::DispatchQueue::main().asyncAfter(lastResendAt_ + interval - now, [weak, round] {
        auto self = weak.lock();
        if (!self) return;
        self->resendDeferred_ = false;
        // A new reply, a new session or a lost channel since makes the resend pointless.
        if (round != self->resendRound_ || self->lastState() == SessionState::NONE) return;
        self->resendLastRequest();
    });
}

// MARK: connection

void KavriServiceBroker::start(std::optional<SessionState> initial, const std::string& token,
                               const std::string& sessionKey) {
    KAVRI_ASSERT_MAIN_THREAD();
    pendingRetryCount_.store(0);
    ++sessionSerial_;
    sessionRunning_ = true;
    // A server that closes normally in place of the START reply leaves the session without a
    // channel as surely as one that closes later: the time begins here, not at that reply.
    channelNeeded_ = true;
    this->token = token;
    platform::Application::shared().setIdleTimerDisabled(true);
    RequestFactory::setSessionKey(sessionKey);
    const auto channel = client();
    if (!channel) return;
    // Not every end of a session leaves the client's listeners (an upgrade-needed end or a bare
    // shut-down may not), and a second registration would dispatch every reply twice: the broker
    // is one listener, whatever the previous session did.
    channel->removeListener(shared_from_this());
    channel->addListener(shared_from_this());
    const auto endpoint = KavriNetworkConfiguration::shared().endpointForToken(token);
    if (!endpoint) return;
    std::weak_ptr<KavriServiceBroker> weak = weak_from_this();
    channel->connect(
        *endpoint,
        [weak, initial] {
            auto self = weak.lock();
            if (!self || !initial) return;
            self->changeState(*initial);
            self->startServiceForState(*initial);
        },
        [] {
            AppLog::print(kWebSockets, "ERROR: WebSocket connection failure");
            ExtLog::e("WebSocket connection failure");
            KavriSessionFlowHooks::showNoConnectionPopup();
        });
}

void KavriServiceBroker::disconnected() {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(kBroker, "WebSocket disconnected (Retry count:" + std::to_string(pendingRetryCount_.load()) + ")");
    KavriSessionFlowHooks::showNoConnectionPopup();
    postConnectionChanged(false);
    retryLock.syncronize([&] {
        if (pendingRetryCount_.load() > 0) return;
        stopAllServices();
        changeState(SessionState::NONE);
        retryInterval_.store(1.0);
        pendingRetryCount_.store(kAttemptsPerPlan);
        scheduleReconnect(retryInterval_.load());
    });
}

void KavriServiceBroker::closedNormally() {
    KAVRI_ASSERT_MAIN_THREAD();
    if (!channelNeeded_) {
        AppLog::info(kBroker, "WebSocket closed by the server");
        return;
    }
    disconnected();
}

// An attempt of the plan belongs to the session that armed it: it is dropped once that session
// has ended, and never reaches the channel of a later one.
void KavriServiceBroker::scheduleReconnect(double delaySeconds) {
    std::weak_ptr<KavriServiceBroker> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(platform::seconds(delaySeconds), [weak, serial = sessionSerial_] {
        auto self = weak.lock();
        if (self && self->sessionSerial_ == serial) self->reconnect();
    });
}

void KavriServiceBroker::cancelRetryPlan() {
    retryLock.syncronize([&] {
        pendingRetryCount_.store(0);
        retryInterval_.store(1.0);
    });
}

void KavriServiceBroker::reconnect() {
    KAVRI_ASSERT_MAIN_THREAD();
    // Whoever asks (the background handling's return, a step's channel restart): an ended
    // session's key must not reach the server again, nor its channel be opened for it.
    if (!sessionRunning_) {
        AppLog::info(kBroker, "No session running: no reconnect");
        return;
    }
    AppLog::info(kBroker, "Trying to reconnect ...");
    ExtLog::remember(kWebSockets, "Trying to reconnect", ExternalLogLevel::info);
    const auto channel = client();
    if (!channel) return;
    const auto endpoint = KavriNetworkConfiguration::shared().endpointForToken(token);
    if (!endpoint) return;
    std::weak_ptr<KavriServiceBroker> weak = weak_from_this();
    const uint64_t serial = sessionSerial_;
    channel->connect(
        *endpoint,
        [weak, serial] {
            auto self = weak.lock();
            if (!self) return;
            if (self->sessionSerial_ != serial) {
                // The session ended while the attempt was under way: its channel goes quietly.
                // A later session's connect replaced the attempt, so its channel is not this one.
                if (!self->sessionRunning_) {
                    if (auto current = self->client()) current->disconnect();
                }
                return;
            }
            AppLog::info(kBroker, "Reconnect success. Sending Reconnect message.");
            self->pendingRetryCount_.store(0);
            auto current = self->client();
            if (!current) return;
            current->purgeQueue();
            KavriTelvane::shared().recordEvent("RECONNECT*");
            current->send(
                std::make_shared<ReconnectRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey()));
            self->reconnectWithSuccess = true;
            self->postConnectionChanged(true);
        },
        [weak, serial] {
            auto self = weak.lock();
            if (self && self->sessionSerial_ == serial) self->reconnectFailed();
        });
}

void KavriServiceBroker::reconnectFailed() {
    AppLog::print(kBroker, "ERROR: Reconnectfailure");
    ExtLog::remember(kBroker, "Reconnect failure", ExternalLogLevel::error);
    retryLock.syncronize([&] {
        pendingRetryCount_.store(pendingRetryCount_.load() - 1);
        if (pendingRetryCount_.load() <= 0) return;
        retryInterval_.store(retryInterval_.load() * 2);
        AppLog::info(kBroker, "Next try to reconnect in " + formatSeconds(retryInterval_.load()) + " s");
        scheduleReconnect(retryInterval_.load());
    });
}

void KavriServiceBroker::postConnectionChanged(bool status) {
    platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, shared_from_this(),
                                                       {{"status", status}});
}

void KavriServiceBroker::disconnect() {
    KAVRI_ASSERT_MAIN_THREAD();
    AppLog::info(kBroker, "Trying to disconnect ...");
    if (auto channel = client()) channel->disconnect();
    stopAllServices();
}

void KavriServiceBroker::shutdown() {
    KAVRI_ASSERT_MAIN_THREAD();
    platform::Application::shared().setIdleTimerDisabled(false);
    if (auto channel = client()) channel->removeListener(shared_from_this());
    ++sessionSerial_;
    sessionRunning_ = false;
    channelNeeded_ = false;
    cancelRetryPlan();
    lastData_.reset();
    stopAllServices();
    lastState_.store(SessionState::NONE);
}

}  // namespace kavri
