#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/KavriNotificationCenter.hpp"
#include "basics/Lock.hpp"
#include "basics/Observable.hpp"
#include "networking/KavriPriorityMessageQueue.hpp"
#include "networking/KavriWebSocketClientListener.hpp"
#include "networking/KavriWebSocketClientProtocol.hpp"
#include "networking/websockets/core/Command.hpp"
#include "networking/websockets/core/EmptyPayload.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/foundation/Object.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/SessionStateObserver.hpp"

namespace kavri {

namespace Notifications {
/// Posted by the broker with itself as object and {"status": Bool}: false when the channel was
/// lost, true when a reconnect succeeded.
inline const platform::NotificationName websocketConnectionChanged{"WebsocketConnectionChanged"};
/// Posted once, without object, by the first non-error reply after a successful reconnect.
inline const platform::NotificationName sendingReconnect{"sendingReconnect"};
}  // namespace Notifications

/// The step loop of a session: every frame the server sends arrives at notify(); the broker
/// queues the reply's messages for display, lets the service of the reply's command process it,
/// moves the session state to the reply's next state, tells the session-state observers and
/// starts the service that the new state launches. It also opens the channel, notices its loss,
/// retries 1, 2, 4, 8 and 16 s apart (in cycles, as long as attempts fail), and resumes the
/// session with RECONNECT.
///
/// Wiring: the orchestrator sets the WebSocket client and the message queue it owns before the
/// first session (setWebSocketClient, setMessageQueue); the popup comes from
/// KavriSessionFlowHooks.
///
/// Threads: everything but the service lookups runs on the main queue. The client delivers
/// frames and losses while holding its listener lock, so start() and shutdown(), which add and
/// remove the broker as a listener, are never called from inside a dispatch. Lock order: the
/// client's listener lock, retryLock, then the service-list lock or the observer list.
class KavriServiceBroker : public platform::Object,
                           public Observable<SessionState, SessionStateObserver>,
                           public KavriWebSocketClientListener,
                           public std::enable_shared_from_this<KavriServiceBroker> {
public:
    /// Next states for which a duplicate reply makes the client resend its last request.
    static const std::vector<SessionState> resendStates;
    /// The least time between two resends of the same request. The first resend after a reply
    /// is immediate; a server that keeps repeating the reply's id gets one resend per interval.
    static constexpr double kResendInterval = 1.0;

    /// The process-wide broker, created on first use and never released.
    static KavriServiceBroker& shared();

    /// A broker of its own (tests); observes `processMessageFinished` on `notificationCenter`.
    /// Always held by a std::shared_ptr: it hands itself to the client as a listener.
    static std::shared_ptr<KavriServiceBroker> make(NotificationCenterProtocol& notificationCenter);
    ~KavriServiceBroker() override;
    KavriServiceBroker(const KavriServiceBroker&) = delete;
    KavriServiceBroker& operator=(const KavriServiceBroker&) = delete;

    void setWebSocketClient(std::shared_ptr<KavriWebSocketClientProtocol> client);
    void setMessageQueue(std::shared_ptr<KavriPriorityMessageQueue> queue);

    SessionState lastState() const { return lastState_.load(); }
    SessionState previousState() const { return previousState_.load(); }
    SessionState nextState() const { return nextState_.load(); }

    /// Opens the session's channel to the endpoint of `token` and, once connected, enters
    /// `initial` and starts its service. Every request carries `sessionKey` from now on.
    void start(std::optional<SessionState> initial, const std::string& token, const std::string& sessionKey);
    /// Appends a service; the registration order decides every lookup.
    void registerService(const std::shared_ptr<KavriServiceBase>& service);
    /// Replays the frame kept for after the server's messages, if any.
    void handleLastData();

    using Observable<SessionState, SessionStateObserver>::notify;
    /// One incoming frame.
    void notify(const std::vector<uint8_t>& data) override;
    /// The channel was lost: popup, services stopped, state NONE, and a retry plan unless one
    /// is pending.
    void disconnected() override;
    /// The server closed the channel normally: a loss like any other while the session needs the
    /// channel (from its opening until the server names FINISHED or PROCESS_FAILED or the session
    /// fails the server's protocol), nothing otherwise, as the server may close once the session
    /// is over.
    void closedNormally() override;
    /// One connection attempt to the session's endpoint; RECONNECT on success, the next attempt
    /// of the plan on failure. Nothing at all between shutdown() and the next start(); an
    /// outcome that comes after the session ended is dropped.
    void reconnect();
    /// Closes the channel quietly (no loss is reported) and stops every service.
    void disconnect();

    /// The first registered service that launches at `state`.
    std::shared_ptr<KavriServiceBase> serviceForState(SessionState state);
    /// Ends the step loop: cancels a pending retry plan and forgets the frame kept for a replay,
    /// so that nothing of this session starts or reconnects afterwards. The channel stays open
    /// for the orchestrator to close.
    void shutdown();
    /// Before each session: forgets the last reply id, restarts request ids at 1 and resets
    /// every service.
    void resetAllServices();
    /// stop() on every service in registration order.
    void stopAllServices();
    /// The registered services in registration order.
    std::vector<std::shared_ptr<KavriServiceBase>> registeredServices();

    /// Reconnect attempts left in the current plan (0: no plan pending).
    int pendingRetryCount() const;
    /// The delay before the next attempt of the plan, in seconds.
    double retryInterval() const;
    /// The id of the last reply processed as new.
    std::optional<int64_t> lastResponseID() const { return lastResponseID_; }
    /// The frame kept for a replay.
    const std::optional<std::vector<uint8_t>>& lastData() const { return lastData_; }
    /// Changes at every start and every end of a session: what a session arms for later keeps
    /// the value and compares it when it comes due, to do nothing once that session is over.
    uint64_t sessionSerial() const { return sessionSerial_; }

private:
    explicit KavriServiceBroker(NotificationCenterProtocol& notificationCenter);

    bool changeState(SessionState newState);
    std::shared_ptr<KavriServiceBase> serviceForCommand(Command command);
    void startServiceForState(SessionState state);

    // A reply as the dispatch reads it: the envelope, without the step's payload.
    using ReplyEnvelope = WebSocketResponse<EmptyPayload>;
    void dispatchError(SessionState next, const std::string& error);
    // The steps of notify(), in the order it takes them.
    bool deferWhileMessagesAreShown(const std::vector<uint8_t>& data);
    void announceResumedSession();
    void recordReceived(const ReplyEnvelope& response);
    void dispatchWithUserMessages(ReplyEnvelope& response, const DecodedFrame& frame);
    void queueUserMessagesWithReplayCopy(ReplyEnvelope& response);
    void hideMessageViewForNextStep(SessionState next);
    void followServerEnd(SessionState next);
    bool isNewReply(int64_t id) const;
    void acceptNewReply(int64_t id, Command command);
    bool resendForDuplicate(int64_t id, SessionState next);
    void handOver(const ReplyEnvelope& response, const DecodedFrame& frame);
    void moveState(SessionState next);
    void resendLastRequest();
    void postConnectionChanged(bool status);
    void reconnectFailed();
    void scheduleReconnect(double delaySeconds);
    void cancelRetryPlan();
    std::shared_ptr<KavriWebSocketClientProtocol> client() const;
    std::shared_ptr<KavriPriorityMessageQueue> messageQueue() const;

    NotificationCenterProtocol& notificationCenter_;

    Lock lock;
    std::vector<std::shared_ptr<KavriServiceBase>> services GUARDED_BY(lock);

    std::atomic<SessionState> lastState_{SessionState::NONE};
    std::atomic<SessionState> previousState_{SessionState::NONE};
    std::atomic<SessionState> nextState_{SessionState::NONE};

    // Main queue only.
    std::string token;
    bool reconnectWithSuccess = false;
    std::optional<int64_t> lastResponseID_;
    std::optional<std::vector<uint8_t>> lastData_;
    // Counts start() and shutdown() calls: work scheduled for one session (reconnect attempts and
    // their outcomes) checks it and does nothing once that session has ended or another began.
    uint64_t sessionSerial_ = 0;
    bool sessionRunning_ = false;
    // From start() until the server names FINISHED or PROCESS_FAILED, or the START reply speaks a
    // newer protocol: a normal close of the channel is a loss. Only a channel that opened can
    // close normally, so this time begins in effect with the session's first opening, whichever
    // attempt achieved it.
    bool channelNeeded_ = false;

    // Pacing of resends: every new reply starts a new round, whose first resend is immediate and
    // whose later ones keep kResendInterval apart; a resend asked for sooner is deferred, at most
    // one at a time, and dropped when a new round begins first.
    uint64_t resendRound_ = 0;
    std::optional<uint64_t> resentInRound_;
    platform::TimePoint lastResendAt_{};
    bool resendDeferred_ = false;

    // The retry plan; changed under retryLock (the success path clears the count on the main
    // queue, like every other writer).
    Lock retryLock;
    std::atomic<double> retryInterval_{1.0};
    std::atomic<int> pendingRetryCount_{0};

    mutable platform::Mutex wiringMutex_;
    std::shared_ptr<KavriWebSocketClientProtocol> client_ GUARDED_BY(wiringMutex_);
    std::shared_ptr<KavriPriorityMessageQueue> messageQueue_ GUARDED_BY(wiringMutex_);
};

}  // namespace kavri
