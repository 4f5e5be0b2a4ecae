#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kavri/KavriSDKConfig.hpp"
#include "kavri/KavriSDKFeature.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

namespace platform {
class ViewController;
}
class KavriGifLoader;

/// The framework's entry object. A host starts one identification session with an ident token
/// and receives exactly one result through its listener.
///
/// Main thread only: the host calls start() on the main thread, every result reaches the
/// listener on the main queue.
class KavriSDK : public platform::Object {
public:
    /// The result handed to the host.
    enum class IdentResult : int {
        /// The identification ran to its end.
        FINISHED = 0,
        /// The user cancelled it.
        CANCELLED = 1,
        /// The session did not start, or failed.
        ERROR = 2,
    };
    /// The result of a raw value 0, 1 or 2; nothing for any other value.
    static std::optional<IdentResult> identResult(int rawValue);

    using Listener = std::function<void(IdentResult result, const std::string& message)>;

    static KavriSDK& shared();
    KavriSDK();
    /// A host may make and destroy its own entry object at any time, also while a start is
    /// under way: that start is then given up (its screens do not begin and nobody is told of
    /// its end), and nothing it left behind reaches the destroyed object.
    ~KavriSDK() override;
    KavriSDK(const KavriSDK&) = delete;
    KavriSDK& operator=(const KavriSDK&) = delete;

    /// Starts a session: checks the network, the token's form and that there is a view
    /// controller to show the flow on, then prepares the session with the server and hands
    /// over to the screens. A start that cannot go on reports ERROR later, on the main queue,
    /// never from within this call. The network check waits for the reachability host's name to
    /// be resolved off the main thread: it and everything after it run on a later turn.
    virtual void start(const std::string& token, const std::string& preferredLanguage,
                       std::shared_ptr<platform::ViewController> fromViewController, Listener listener);
    /// The end of a flow: shuts the session down and calls the kept listener once.
    virtual void finish(IdentResult identResult, const std::string& message);
    /// Claims the end of the running session for the caller: true for the first claim after a
    /// start that kept its listener, false afterwards. The screens' router claims before it
    /// takes the screens away and calls finish() only with the claim, so a second end arriving
    /// while the first waits for its dismissal tells the host nothing. A failed preparation
    /// claims the end itself, as it has reported the session's result.
    bool claimSessionEnd();
    /// Accepts a host-built configuration and changes nothing: the framework's configuration
    /// comes from the server at every session start.
    virtual void useConfig(const std::shared_ptr<KavriSDKConfig>& config);
    /// The framework's one configuration.
    virtual KavriSDKConfig& config();
    virtual void enableFeature(KavriSDKFeature feature);
    virtual void disableFeature(KavriSDKFeature feature);
    virtual void resetConfig();

    /// A token is acceptable: letters, marks and numbers of any script and "-" only, and the
    /// form of at least one environment's tokens.
    bool identHasValidFormat(const std::string& ident) const;
    /// The text for a token entry field after an edit: upper case (the full mapping: "ß"
    /// becomes "SS"), with the environment's dashes inserted while typing (not after a
    /// deletion).
    std::string autoformatIdentEntry(const std::string& newContent, const std::string& performedReplacement) const;

    /// The host whose reachability decides whether a start may go on; the production API host
    /// unless set otherwise.
    std::string reachabilityHost;

    /// The start line's form of a token: its first three characters, then one "*" for each
    /// further character.
    static std::string maskedToken(const std::string& token);

private:
    /// The start's checks after the connection check: the token's form, the host's view
    /// controller; then the session's preparation.
    void startAfterConnectionCheck(const std::string& trimmed, const std::string& preferredLanguage,
                                   std::shared_ptr<platform::ViewController> fromViewController, Listener listener);

    /// Shared with the work a start leaves behind (the connection check, the preparation's
    /// completion): it names this object until the destructor clears it, so that work finds out
    /// on the main thread whether the object still exists, however the host keeps it.
    struct Liveness {
        KavriSDK* entry;
    };
    const std::shared_ptr<Liveness> liveness;
    Listener listener;
    bool sessionEndClaimed = false;
    /// The starts that kept their listener so far: a preparation's completion tells by it
    /// whether its session is still the current one.
    uint64_t sessionsStarted = 0;
    KavriSDKConfig internalConfig;
    /// Warms the GIF cache at every start for a screen that shows the asset later.
    const std::shared_ptr<KavriGifLoader> gifLoader;
};

}  // namespace kavri
