#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/foundation/Object.hpp"
#include "services/ServiceState.hpp"

namespace kavri {
class KavriIdentOrchestrator;
class KavriServiceBase;
class KavriServiceBroker;
}  // namespace kavri

namespace kavri::host {

class VendorLivenessScreen;

/// A person in front of the framework's screens. There are no screens here: the user reacts to
/// what a screen would show (a step service reaching a state, a server message) by calling what
/// the screen's buttons call.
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
    /// A feedback or confirmation message of the server comes up.
    void messageShown(const std::shared_ptr<platform::Object>& message);
    /// Once the result is in, the user does nothing more.
    void sessionEnded() { ended_ = true; }

private:
    /// Runs `act` after the think time if the session is still in `state` by then.
    void afterThinking(SessionState state, std::function<void()> act);
    /// The close button, confirmed in the abort popup: the session is cancelled with the server.
    void closeIdentification();

    const nlohmann::json options_;
    KavriIdentOrchestrator& orchestrator_;
    KavriServiceBroker& broker_;
    Say say_;
    bool aborted_ = false;
    bool ended_ = false;
    std::shared_ptr<VendorLivenessScreen> vendorLivenessScreen_;
};

}  // namespace kavri::host
