#pragma once

namespace kavri {

/// The switchable parts of a session's flow. Which ones are on comes from the server's
/// customisation at every session start.
enum class KavriSDKFeature {
    /// The flow begins with the consent screen.
    CONSENT_SCREEN,
    /// After a successful identification the finish or result screen opens the redirect link.
    REDIRECT_LINK,
    /// The finish screen asks for an app-store review after success, whatever the host.
    RATING_AFTER_SUCCESS,
    /// The intro screen is shown when there are intro items.
    INTRO_SCREEN,
};

}  // namespace kavri
