#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/foundation/Object.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/Window.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri::host {

/// The front-most view in `root` that a person sees (UiTestDriver::isVisible) and that matches.
std::shared_ptr<platform::View> seen(platform::View& root, const std::function<bool(const platform::View&)>& match);

/// The controller in front: the top-most presented one, or the top of its navigation stack.
std::shared_ptr<platform::ViewController> frontController();

/// The side of the document a screen in `root` asks the person to hold up, told by the texts it
/// shows (a capture, reading or instruction screen of one side, or the security features' instruction,
/// which is the front's); nothing on any other screen. While the session is in a security-feature
/// step (`session`), the side that step checks: its tilt screens read the same for either side.
std::optional<platform::SyntheticDocumentScene::Side> sideAskedFor(platform::View& root,
                                                                   std::optional<SessionState> session = std::nullopt);
/// The side a screen in `root` (in the session state `session`) asks for while `document` shows
/// `facing`, when the document has a back to turn to; nothing when it already shows that side or
/// no screen asks for one.
std::optional<platform::SyntheticDocumentScene::Side> sideToTurnTo(const platform::SyntheticDocumentScene& document,
                                                                   platform::SyntheticDocumentScene::Side facing,
                                                                   platform::View& root,
                                                                   std::optional<SessionState> session = std::nullopt);
/// "front" or "back".
std::string sideName(platform::SyntheticDocumentScene::Side side);

/// The name of the screen in front of the window now, as the progress shows it ("consent",
/// "intro", "identification", a popup's name, or "host").
std::string frontScreenName();

/// Which of the identification's document screens shows in `root`, told by the texts it shows:
/// "the front capture screen", "the back capture screen", "the front reading screen", "the back
/// reading screen" or "the security-feature screen"; empty on any other screen.
std::string documentScreenName(platform::View& root);

/// The tracker's side of the user's slip in the security-feature step ("security_back_seconds"):
/// at the first frame tracked in that step, while the front faces the camera, it flips the card
/// (a turn of two frames) on the tracking service's thread, before the tracker takes its next
/// frame, so that the step's next picture shows the back. A turn made on the main queue would
/// come some frames later on a loaded machine, and more pictures of the front would have left by
/// then. Once a session.
class SecurityStepSlip : public KavriTrackingServiceListener {
public:
    /// `sessionState`: the session's state now, asked on the tracking service's thread.
    /// `turned`: on the main queue, once the card has been turned.
    SecurityStepSlip(std::shared_ptr<platform::SyntheticDocumentScene> document,
                     std::function<SessionState()> sessionState, std::function<void()> turned);
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    const std::shared_ptr<platform::SyntheticDocumentScene> document_;
    const std::function<SessionState()> sessionState_;
    const std::function<void()> turned_;
    std::atomic<bool> made_{false};
};

/// A person in front of the framework's screens, in the host's window. Everything the user does
/// is done on screen, through the UI test driver, as a person would: controls are found by
/// accessibility label, accessibility identifier or shown text, and a tap lands where the
/// control is seen, so a hidden, covered, transparent or disabled control does not answer. The
/// user scrolls where a screen asks for it and types into text fields; no service of the
/// framework is called.
///
/// The user looks at the screen once per think time and does one thing at a time, acting on a
/// screen from the second look on. Each new front-most screen is reported as "screen <name>".
/// The session state is told by the host (sessionStateChanged) for the progress output and for
/// the moment the "abort_at" option names; what the user does is decided by what shows.
///
/// Options (the "host" object of a scenario):
/// - "think_seconds": how long the user takes before each answer (default 1.0).
/// - "abort_at": where the user closes the identification through the close control and the
///   abort popup: a session state (on the identification screen), "consent" or "intro".
/// - "abort_reason": the shown text of the reason the user picks in the abort-reason popup;
///   without it the user submits the popup without a reason.
/// - "country_name": the country the user searches for and taps in the manual classification's
///   list; "document_type": the raw name of the document type tapped there (default PASSPORT).
/// - "form": field type -> the value the user types into a document component's form, or for a
///   dropdown field the shown label of the option picked.
/// - "facetec_sessions": what the user does in each vendor face-liveness session, one script
///   name of the SDK stand-in per tap of the instruction's start button ("success",
///   "retry_then_success", "cancel_2", "cancel_5", "cancel_8", "closed_before_scan"). Without it
///   the SDK's own choice (KAVRI_FACETEC_SESSION) plays once. When no session is left to play and
///   the instruction stays up, the user closes the identification.
/// - "retake_once": on the first preview card of a picture taken by hand the user taps the retake
///   link, shoots again and keeps the second picture (default false: the first is kept).
/// - "confirm_answers": the user's answer to each confirmation question of the server in turn,
///   "accept" or "reject" (default: accept; the last entry answers every later question).
/// - "read_data_answers": the user's answer on each read-data screen in turn, "redo" (the document
///   is read again) or "proceed" (default: proceed; screens after the last entry are confirmed).
/// - "leave_app_at": the session state in which the user, after the think time, leaves the app
///   (it goes to the background) for "leave_app_seconds" (default 5) and comes back; while away
///   the user does nothing on the screens.
/// - "wait_for_losses": the user leaves the identification screen alone until the session has
///   been lost (moved to NONE) that many times; alerts are acknowledged meanwhile (default 0).
/// - "security_back_seconds": a slip of the user's in the security-feature step: at the step's
///   first tracked frame the user flips the card to its back ("user turns the card to its back"),
///   keeps it so for that many seconds of the framework's clock, whatever the screen asks, and
///   turns it to its front again; once a session. The turn is made by securityStepSlip(), a
///   tracking listener the host adds.
///
/// The user holds the document the back camera sees. When a screen asks for the other side of it
/// (a back or front capture, reading or instruction screen, or the security features, which are
/// the front's), the user turns it over ("user turns the card to its back") and, once the turn is
/// done, says so ("user holds the card's back up to the camera") before acting on the screen.
///
/// Main queue only.
class ScriptedUser {
public:
    using Say = std::function<void(const std::string& line)>;
    /// `window`: the host's key window, in which the framework's screens show. `document`: what
    /// the back camera sees, turned over by the user (none: the user holds nothing to turn).
    /// `sessionState`: the session's state now, from any thread (for "security_back_seconds").
    ScriptedUser(nlohmann::json options, std::shared_ptr<platform::Window> window, Say say,
                 std::shared_ptr<platform::SyntheticDocumentScene> document = nullptr,
                 std::function<SessionState()> sessionState = nullptr);

    /// The user starts looking at the screen (once the host has started the session).
    void begin();
    /// The session has moved to `state`: with "abort_at" naming it, the user decides to close
    /// the identification after the think time, if the session is still there by then.
    void sessionStateChanged(SessionState state);
    /// The identification screen switched to the presenter's row of `session` (told by the host).
    void presenterShowed(SessionState session);
    /// A feedback or confirmation message of the server is on its way to the screen.
    void messageShown(const std::shared_ptr<platform::Object>& message);
    /// Once the result is in, the user does nothing more.
    void sessionEnded() { ended_ = true; }
    /// The tracking listener that makes the slip of "security_back_seconds"; none without that
    /// option or a card with a back.
    const std::shared_ptr<SecurityStepSlip>& securityStepSlip() const { return securityStepSlip_; }

private:
    double thinkSeconds() const;
    /// Runs `act` after the think time if the session is still in `state` by then.
    void afterThinking(SessionState state, std::function<void()> act);
    /// One look at the screen: reports a new front-most screen, does what it asks, looks again
    /// after the think time.
    void look();
    /// The one thing the user does on the front-most screen now, if any.
    void actOn(const std::string& screen);
    void actOnIdentification();
    /// Turns the document over when the screen asks for its other side, and waits while it turns.
    /// True while that keeps the user from doing anything else on this look.
    bool holdTheSideAskedFor();
    /// The slip's card turned to its back: the user says so, keeps it there for
    /// "security_back_seconds" and turns it to its front again.
    void turnedAwayInTheSecurityStep();
    /// The document screens that are real already: the shutter and the preview card, an
    /// instruction card's button, and on the read-data confirmation scrolls the list to its end
    /// and answers ("read_data_answers").
    void actOnDocumentScreens();
    bool actOnLivenessScreens();
    /// The selfie screens of both roads: the instruction's button, the capture button once the
    /// front camera shows a picture and the review's keep; on the automatic road the user looks
    /// into the camera. True while one of them is up.
    bool actOnSelfieScreens();
    /// The manual capture screen and the preview card: presses the shutter once the camera shows a
    /// picture, and keeps the picture (after one retake with "retake_once"). True when one of
    /// them is up.
    bool actOnCaptureScreens();
    /// The manual classification: searches the country list for "country_name", taps its row and
    /// select, then taps "document_type" (opening the groups one by one until it shows). True
    /// while the screen is up.
    bool actOnClassificationScreen();
    /// The data-input form: types each "form" value into its field, picks a dropdown field's value
    /// in the option picker, and sends the form once every field is filled. True while the form
    /// or its picker is up.
    bool actOnDataInputForm();
    /// Presses a capture screen's shutter, again on every look while it stays up (no picture was
    /// taken). False without a shutter.
    bool pressShutter(const std::shared_ptr<platform::View>& shutter, const std::string& doing);
    /// Watches the tracking card of the reading and security-feature screens and reports when its
    /// corner marks light up: the card follows the document the user holds.
    void watchTrackingCard();
    void actOnConsent();
    void actOnIntro();
    void actOnAbortReasonPopup();
    /// The user decides to close the identification and taps the screen's close control, on
    /// this look and the next ones until a popup comes; the abort popup is answered then.
    void closeIdentification();
    /// The vendor face-liveness instruction: taps its start button once per scripted session
    /// while it shows uncovered; closes the identification through its close control when it
    /// stays up with no session left. False when neither the instruction nor the vendor
    /// session's cover shows.
    bool actOnVendorLivenessScreen();
    /// Answers the message shown: the confirmation's question, the feedback sheet's close, or
    /// reads the card, once what it taps has settled.
    void answerMessage(bool confirming);
    /// Answers the confirmation question on screen as the scenario says.
    void answerConfirmation();
    /// Sends the app to the background and brings it back after "leave_app_seconds".
    void leaveApp();
    /// Taps the front-most visible view with this accessibility identifier; false when none shows
    /// or it is disabled.
    bool tapIdentifier(const std::string& identifier, const std::string& doing);
    /// Taps `view` through the driver, saying what the user does; false when there is no view or
    /// it is a disabled control.
    bool tap(const std::shared_ptr<platform::View>& view, const std::string& doing);
    /// Types `typed` into `field` through the driver, saying what the user does, unless the field
    /// is still moving into place (the user types on a later look).
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& typed,
                  const std::string& doing);
    /// Taps the front-most visible view showing `shown` (or labelled `label`); false when none
    /// shows or it is disabled.
    bool tapText(const std::string& shown, const std::string& doing);
    bool tapLabel(const std::string& label, const std::string& doing);

    const nlohmann::json options_;
    Say say_;
    const std::shared_ptr<platform::Window> window_;
    const std::shared_ptr<platform::SyntheticDocumentScene> document_;
    bool turningTheCard_ = false;    // the user has turned the document over and not said it is done
    bool keepingTheBackUp_ = false;  // the slip of "security_back_seconds" is under way
    bool aborted_ = false;           // the user has decided to close the identification
    bool ended_ = false;
    bool away_ = false;                         // the app is in the background
    bool leftApp_ = false;                      // the user has left the app once
    std::optional<SessionState> sessionState_;  // as the host last told it
    // The session state whose screen the presenter switched to since the state last changed.
    std::optional<SessionState> shownStep_;
    std::string shownScreen_;   // the front-most screen at the last look
    std::string chosenReason_;  // the reason ticked in the abort-reason popup
    size_t vendorSessionsOpened_ = 0;
    size_t confirmationsAnswered_ = 0;
    std::weak_ptr<platform::View> answeredReadData_;  // the proceed button of the screen already answered
    size_t readDataAnswered_ = 0;                     // read-data screens answered
    size_t sessionLosses_ = 0;                        // moves of the session to NONE
    std::weak_ptr<platform::View> shutterPressed_;    // the capture screen's shutter already pressed
    std::weak_ptr<platform::View> keptPicture_;       // the preview card's continue already tapped
    std::weak_ptr<platform::View> startedSelfie_;     // the selfie instruction's button already tapped
    std::weak_ptr<platform::View> lookedIntoCamera_;  // the face oval the user looked into
    /// What the user has done on the manual classification screen now showing.
    struct ClassificationProgress {
        std::weak_ptr<platform::View> screen;  // its search field
        bool countryChosen = false;
        bool typeChosen = false;
        std::set<std::string> openedGroups;  // document-type groups already tapped open
    };
    ClassificationProgress classification_;
    std::string pickingField_;                      // the field type whose option picker the user opened
    std::weak_ptr<platform::View> sentForm_;        // the data-input form's continue already tapped
    std::weak_ptr<platform::View> startedCapture_;  // the additional document instruction's button,
                                                    // until it no longer shows
    bool retook_ = false;                           // the one retake of "retake_once" is done
    std::string watchedScreen_;                     // the screen on which the card was watched
    int mostLitCorners_ = 0;                        // the most corners seen lit there
    std::shared_ptr<SecurityStepSlip> securityStepSlip_;
};

}  // namespace kavri::host
