#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// The head-turn liveness check with the front camera. For each direction the server asks for,
/// the prepare screen shows for the configured waiting time (PREPARE_FOR_RUNNING), then the
/// head-turn screen (RUNNING): the newest frame is taken, halved and encoded, and sent
/// SENDING_DELAY_IN_SECONDS later. FACE_LIVENESS asks for the verdict and stops.
///
/// The service sets its own state and session state itself; the base's start is not used, so
/// its states record no analytics events.
///
/// Threads: the broker's calls and the request sends run on the main queue, the waiting time
/// ends on the global queue, frames are scaled and encoded on "LivenessDetectionSender". `left`
/// and `right` are main-queue only. Always owned by a std::shared_ptr: delayed work holds the
/// service weakly.
class KavriLivenessDetectionService : public KavriServiceBase,
                                      public std::enable_shared_from_this<KavriLivenessDetectionService> {
public:
    /// JPEG quality of every head-turn picture.
    static constexpr double QUALITY = 0.7;
    /// Factor by which the frame is scaled before encoding.
    static constexpr float SCALE = 0.5f;
    /// Time between taking the frame and sending it, which the head-turn screen needs.
    static constexpr double SENDING_DELAY_IN_SECONDS = 2.0;

    KavriLivenessDetectionService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                                  std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    /// A new head-turn state begins with the prepare phase; the same state again takes its
    /// picture at once. Only the newest start's pending work goes on: each start, stop() and
    /// reset() drop the waiting time and the picture not yet sent of the starts before.
    void start(SessionState sessionState) override;
    /// STOPPED and no session state; nothing of the step is sent afterwards.
    void stop() override;
    /// Stops a running step, forgets both directions' replies; INITIAL.
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    /// Takes the newest frame for the direction and sends it after the sending delay, as long as
    /// the service is still in that direction's state when the frame is taken.
    void sendLookLeft();
    void sendLookRight();
    /// Asks for the liveness verdict; STOPPED.
    void sendLiveness();

    /// Whether a reply for the direction came since the last reset().
    bool left() const { return left_; }
    bool right() const { return right_; }

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

private:
    /// The step of the session state as it is now.
    void runCurrentStep();
    void stopStep();
    void sendHeadTurn(SessionState direction);
    /// Logs a head-turn verdict; a positive one shows SUCCESS, then the turn's success state,
    /// WAITING_FOR_INPUT when the left turn was answered first, else RESPONSE_RECEIVED.
    void takeTurnVerdict(std::string_view side, std::optional<bool> verdict, bool leftTurnedFirst);

    bool right_ = false;
    bool left_ = false;
    // Bumped by each start, stop() and reset(); delayed work only runs while it is unchanged.
    std::atomic<uint64_t> generation_{0};
    const std::unique_ptr<platform::DispatchQueue> sendQueue_;
};

}  // namespace kavri
