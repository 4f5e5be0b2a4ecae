#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/ui/View.hpp"
#include "services/ServiceState.hpp"

namespace kavri {
class KavriIdentOrchestrator;
class KavriServiceBase;
class KavriServiceBroker;
}  // namespace kavri

namespace kavri::host {

class VendorLivenessScreen;

/// A person in front of the framework's screens. The server's messages are on screen (the overlay
/// presenter lays them over the identification screen): the user presses their buttons. The step
/// screens are mostly stand-ins still: there the user reacts to what the screen would show (a step
/// service reaching a state) by calling what the screen's buttons call.
///
/// Every reaction comes after a short think time of the framework's clock, and only while the
/// screen it answers is still up (the session is still in the state in which it appeared).
///
/// Teaching the user a new step is one entry in actions() (ScriptedUser.cpp): the step service's
/// name(), the service state at which the step's screen comes up, and what the screen's button
/// would call on the service (or the orchestrator). Options a step needs (a country, form
/// values) come from the scenario's "host" object through Step::options.
///
/// Options (the "host" object of a scenario):
/// - "think_seconds": how long the user takes before each answer (default 1.0).
/// - "abort_at": a session state at whose screen the user closes the identification.
/// - "form": field type -> the value the user enters in a document component's form.
/// - "facetec_sessions": what the user does in each vendor face-liveness session
///   (VendorLivenessScreen).
/// - "confirm_answers": the user's answer to each confirmation question of the server in turn,
///   "accept" or "reject" (default: accept; the last entry answers every later question).
///
/// Main queue only.
class ScriptedUser {
public:
    /// What the user sees when a step's screen comes up.
    struct Step {
        KavriServiceBase& service;
        SessionState sessionState;
        KavriIdentOrchestrator& orchestrator;
        const nlohmann::json& options;
        /// The vendor face-liveness instruction screen, which outlives a single step.
        VendorLivenessScreen& vendorLivenessScreen;
    };
    struct Action {
        /// What the user does, in words, for the progress output.
        std::string description;
        std::function<void(Step&)> act;
    };
    /// A step is found by the step service's name() and the service state at which its screen
    /// shows.
    using StepKey = std::pair<std::string, ServiceState>;

    /// The user's part in every step that needs one. A step without an entry runs on its own,
    /// or waits for the server.
    static const std::map<StepKey, Action>& actions();

    using Say = std::function<void(const std::string& line)>;
    ScriptedUser(nlohmann::json options, KavriIdentOrchestrator& orchestrator, KavriServiceBroker& broker, Say say);

    void serviceStateChanged(const std::shared_ptr<KavriServiceBase>& service, ServiceState state);
    void sessionStateChanged(SessionState state);
    /// The identification screen's view, in which the overlays and the server's messages show.
    void identificationScreenShown(const std::shared_ptr<platform::View>& container) { screen_ = container; }
    /// A feedback or confirmation message of the server is on its way to the screen.
    void messageShown(const std::shared_ptr<platform::Object>& message);
    /// Once the result is in, the user does nothing more.
    void sessionEnded() { ended_ = true; }

private:
    /// Runs `act` after the think time if the session is still in `state` by then.
    void afterThinking(SessionState state, std::function<void()> act);
    /// The close button, confirmed in the abort popup: the session is cancelled with the server.
    void closeIdentification();
    /// Answers the confirmation question on screen as the scenario says.
    void answerConfirmation();
    /// Presses the button of the message on screen with this accessibility identifier; false
    /// when no such button shows.
    bool press(const std::string& identifier);

    const nlohmann::json options_;
    KavriIdentOrchestrator& orchestrator_;
    KavriServiceBroker& broker_;
    Say say_;
    bool aborted_ = false;
    bool ended_ = false;
    std::shared_ptr<VendorLivenessScreen> vendorLivenessScreen_;
    std::weak_ptr<platform::View> screen_;
    size_t confirmationsAnswered_ = 0;
};

}  // namespace kavri::host
