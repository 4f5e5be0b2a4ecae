#include "ScriptedUser.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "networking/websockets/data/ConfirmMessage.hpp"
#include "networking/websockets/data/Message.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/facetec/FaceTecSDK.hpp"
#include "platform/facetec/FaceTecSessionScript.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/consent/KavriConsentViewController.hpp"
#include "screens/ident_view/KavriViewController.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "screens/ident_view/classification/KavriClassificationV2Overlay.hpp"
#include "screens/ident_view/data_input/KavriDocumentDataInputCell.hpp"
#include "screens/ident_view/face/vendor/KavriFacetecMaskView.hpp"
#include "screens/intro/KavriIntroItemView.hpp"
#include "screens/intro/KavriIntroViewController.hpp"
#include "screens/popup/PopupViewController.hpp"
#include "screens/popup/SessionTimeoutViewController.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::host {

std::shared_ptr<platform::View> seen(platform::View& root, const std::function<bool(const platform::View&)>& match) {
    auto found = platform::UiTestDriver::findAll(
        root, [&](const platform::View& view) { return match(view) && platform::UiTestDriver::isVisible(view); });
    return found.empty() ? nullptr : found.back();
}

namespace {

using Keys = KavriTextService::Keys;

std::string text(Keys key) {
    return KavriTextService::shared().text(key);
}

// The name of a screen as the progress shows it.
std::string screenName(const platform::ViewController* controller) {
    if (!controller) return "none";
    if (dynamic_cast<const KavriConsentViewController*>(controller)) return "consent";
    if (dynamic_cast<const KavriIntroViewController*>(controller)) return "intro";
    if (dynamic_cast<const KavriViewController*>(controller)) return "identification";
    if (dynamic_cast<const AbortReasonPopupViewController*>(controller)) return "abort reason popup";
    if (dynamic_cast<const PopupViewController*>(controller)) return "abort popup";
    if (dynamic_cast<const SessionTimeoutViewController*>(controller)) return "session timeout popup";
    if (dynamic_cast<const platform::AlertController*>(controller)) return "alert";
    return "host";
}

std::shared_ptr<platform::View> seenText(platform::View& root, const std::string& shown) {
    return seen(root, [&](const platform::View& view) {
        // A button's title label is part of the button: the button is what shows the text.
        if (auto parent = view.superview(); parent && dynamic_cast<platform::Control*>(parent.get())) return false;
        return view.visibleText() == shown;
    });
}

// The front-most visible button whose title is `title`.
std::shared_ptr<platform::View> seenButton(platform::View& root, const std::string& title) {
    return seen(root, [&](const platform::View& view) {
        return dynamic_cast<const platform::Control*>(&view) && view.visibleText() == title;
    });
}

// The control that shows `shown` in a label of its own (a link made of an icon and a text).
std::shared_ptr<platform::View> seenLink(platform::View& root, const std::string& shown) {
    auto text = seen(root, [&](const platform::View& view) {
        return dynamic_cast<const platform::Label*>(&view) && view.visibleText() == shown;
    });
    for (auto view = text; view; view = view->superview()) {
        if (dynamic_cast<platform::Control*>(view.get())) return view;
    }
    return nullptr;
}

// How many corner marks of the card are lit.
int litCorners(const KavriTransparentCardView& card) {
    return int(card.isLeftTopCornerHighlighted) + int(card.isRightTopCornerHighlighted) +
           int(card.isLeftBottomCornerHighlighted) + int(card.isRightBottomCornerHighlighted);
}

// The front-most visible view showing `shown` inside `root`.
std::shared_ptr<platform::View> seenTextIn(const std::shared_ptr<platform::View>& root, const std::string& shown) {
    if (!root) return nullptr;
    return seen(*root, [&](const platform::View& view) {
        return dynamic_cast<const platform::Label*>(&view) && view.visibleText() == shown;
    });
}

std::shared_ptr<platform::View> seenIdentifier(platform::View& root, const std::string& identifier) {
    return seen(root, [&](const platform::View& view) { return view.accessibilityIdentifier == identifier; });
}

// The shutter of a capture screen, found by its accessibility label.
std::shared_ptr<platform::View> seenShutter(platform::View& root) {
    const auto captureLabel = text(Keys::kavri_platform_label_capture);
    return seen(root, [&](const platform::View& view) {
        return view.accessibilityLabel == captureLabel || view.accessibilityLabel == "Capture";
    });
}

// The screen on which a tracking card follows the document, told by the text it shows; empty
// on any other screen.
std::string trackingScreen(platform::View& root) {
    const auto shows = [&](Keys key) { return seenText(root, text(key)) != nullptr; };
    // The reading screen shows the text of the side's instruction card (or its hint for the
    // second document) without the card's button.
    const bool sideText = shows(Keys::kavri_platform_ocr_v4_instruction_frontside_message) ||
                          shows(Keys::kavri_platform_ocr_v4_instruction_backside_message) ||
                          shows(Keys::kavri_platform_ocr2_v4_instruction_frontside_message) ||
                          shows(Keys::kavri_platform_ocr2_v4_instruction_backside_message);
    const bool cardButton = shows(Keys::kavri_platform_ocr_v4_instruction_frontside_okButton) ||
                            shows(Keys::kavri_platform_ocr_v4_instruction_backside_okButton);
    if (sideText && !cardButton) return "the reading screen";
    if (shows(Keys::kavri_platform_securityfeature_v4_title)) return "the security-feature screen";
    return "";
}

// The first letters a person types to search a list: up to `count` characters of `name`, cut
// between characters rather than inside one.
std::string firstLetters(const std::string& name, size_t count) {
    size_t end = 0;
    for (size_t letters = 0; end < name.size(); ++end) {
        const bool startsCharacter = (static_cast<unsigned char>(name[end]) & 0xC0) != 0x80;
        if (startsCharacter && letters++ == count) break;
    }
    return name.substr(0, end);
}

bool isEnabled(const std::shared_ptr<platform::View>& view) {
    auto control = std::dynamic_pointer_cast<platform::Control>(view);
    return !control || control->isEnabled();
}

}  // namespace

std::shared_ptr<platform::ViewController> frontController() {
    auto top = platform::Application::shared().topMostViewController();
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(top))
        return navigation->topViewController();
    return top;
}

std::optional<platform::SyntheticDocumentScene::Side> sideAskedFor(platform::View& root,
                                                                   std::optional<SessionState> session) {
    using Side = platform::SyntheticDocumentScene::Side;
    if (session == SessionState::FRONT_SECURITY_FEATURE) return Side::front;
    if (session == SessionState::BACK_SECURITY_FEATURE) return Side::back;
    const auto shows = [&](std::initializer_list<Keys> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](Keys key) { return seenText(root, text(key)) != nullptr; });
    };
    if (shows({Keys::kavri_platform_ocr_v4_instruction_backside_title,
               Keys::kavri_platform_ocr2_v4_instruction_backside_title,
               Keys::kavri_platform_ocr_manual_instruction_backside_title,
               Keys::kavri_platform_ocr_v2_backside_initial}))
        return Side::back;
    if (shows({Keys::kavri_platform_ocr_v4_instruction_frontside_title,
               Keys::kavri_platform_ocr2_v4_instruction_frontside_title,
               Keys::kavri_platform_ocr_manual_instruction_frontside_title,
               Keys::kavri_platform_ocr_v2_frontside_initial, Keys::kavri_platform_securityfeature_v4_instruction_title,
               Keys::kavri_platform_securityfeature_v4_title}))
        return Side::front;
    return std::nullopt;
}

std::optional<platform::SyntheticDocumentScene::Side> sideToTurnTo(const platform::SyntheticDocumentScene& document,
                                                                   platform::SyntheticDocumentScene::Side facing,
                                                                   platform::View& root,
                                                                   std::optional<SessionState> session) {
    if (!document.options().hasBack) return std::nullopt;
    const auto asked = sideAskedFor(root, session);
    if (!asked || *asked == facing) return std::nullopt;
    return asked;
}

std::string sideName(platform::SyntheticDocumentScene::Side side) {
    return side == platform::SyntheticDocumentScene::Side::back ? "back" : "front";
}

std::string frontScreenName() {
    return screenName(frontController().get());
}

std::string documentScreenName(platform::View& root) {
    const auto shows = [&](Keys key) { return seenText(root, text(key)) != nullptr; };
    if (shows(Keys::kavri_platform_ocr_v2_frontside_initial) ||
        shows(Keys::kavri_platform_ocr_manual_instruction_frontside_message))
        return "the front capture screen";
    if (shows(Keys::kavri_platform_ocr_v2_backside_initial) ||
        shows(Keys::kavri_platform_ocr_manual_instruction_backside_message))
        return "the back capture screen";
    // The tilt steps' hints, in place of the screen's title while they show.
    if (shows(Keys::kavri_platform_securityfeature_v5_header_step1) ||
        shows(Keys::kavri_platform_securityfeature_v5_header_step2))
        return "the security-feature screen";
    const std::string tracking = trackingScreen(root);
    if (tracking != "the reading screen") return tracking;
    return shows(Keys::kavri_platform_ocr_v4_instruction_backside_message) ||
                   shows(Keys::kavri_platform_ocr2_v4_instruction_backside_message)
               ? "the back reading screen"
               : "the front reading screen";
}

SecurityStepSlip::SecurityStepSlip(std::shared_ptr<platform::SyntheticDocumentScene> document,
                                   std::function<SessionState()> sessionState, std::function<void()> turned)
    : document_(std::move(document)), sessionState_(std::move(sessionState)), turned_(std::move(turned)) {}

void SecurityStepSlip::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result || !result->successfull || made_.load()) return;
    const SessionState state = sessionState_();
    if (state != SessionState::FRONT_SECURITY_FEATURE && state != SessionState::BACK_SECURITY_FEATURE) return;
    // The slip turns the front away: a card already turning or showing its back is left as it is.
    if (document_->facingSide() != platform::SyntheticDocumentScene::Side::front) return;
    made_.store(true);
    // A quick flip, over in two frames: the step sends a picture every other frame at most, so its
    // next picture shows the back.
    document_->turnOver(2);
    platform::DispatchQueue::main().async(turned_);
}

ScriptedUser::ScriptedUser(nlohmann::json options, std::shared_ptr<platform::Window> window, Say say,
                           std::shared_ptr<platform::SyntheticDocumentScene> document,
                           std::function<SessionState()> sessionState)
    : options_(options.is_object() ? std::move(options) : nlohmann::json::object()),
      say_(std::move(say)),
      window_(std::move(window)),
      document_(std::move(document)) {
    if (document_ && document_->options().hasBack && sessionState && options_.contains("security_back_seconds")) {
        securityStepSlip_ = std::make_shared<SecurityStepSlip>(document_, std::move(sessionState),
                                                               [this] { turnedAwayInTheSecurityStep(); });
    }
}

double ScriptedUser::thinkSeconds() const {
    return options_.value("think_seconds", 1.0);
}

void ScriptedUser::begin() {
    look();
    watchTrackingCard();
}

void ScriptedUser::look() {
    if (ended_) return;
    const std::string screen = frontScreenName();
    if (away_) {
        // Away from the app the user sees none of its screens.
    } else if (screen != shownScreen_) {
        shownScreen_ = screen;
        say_("screen " + screen);
        if (options_.value("abort_at", "") == screen) closeIdentification();
    } else {
        // A screen is acted on from the second look on: the user takes it in first.
        actOn(screen);
    }
    platform::DispatchQueue::main().asyncAfter(platform::seconds(thinkSeconds()), [this] { look(); });
}

void ScriptedUser::actOn(const std::string& screen) {
    if (screen == "abort popup") {
        if (aborted_) {
            tapText(text(Keys::kavri_platform_abort_abortButton), "confirms the abort");
        } else {
            tapText(text(Keys::kavri_platform_abort_cancelAbortButton), "stays in the identification");
        }
    } else if (screen == "abort reason popup") {
        actOnAbortReasonPopup();
    } else if (screen == "session timeout popup") {
        tapText(text(Keys::kavri_platform_session_timeout_button), "acknowledges the session timeout");
    } else if (screen == "alert") {
        // What the alert is about is its message.
        const auto alert = std::dynamic_pointer_cast<platform::AlertController>(frontController());
        tapText(KavriTextService::shared().localizedText(Keys::kavri_platform_error_ok),
                "acknowledges the alert" + (alert ? " \"" + alert->message() + "\"" : std::string()));
    } else if (aborted_) {
        // Where the close control does not show (yet), the user looks again.
        tapLabel(text(Keys::kavri_platform_label_close), "taps the close button");
    } else if (screen == "identification") {
        actOnIdentification();
    } else if (screen == "consent") {
        actOnConsent();
    } else if (screen == "intro") {
        actOnIntro();
    }
}

void ScriptedUser::actOnIdentification() {
    // The session's last screens: the finish screen's button, and the failure screen's OK (the
    // result face shows an OK only there).
    if (tapText(text(Keys::kavri_platform_finished_v3_finishButton), "closes the finish screen")) return;
    if (tapIdentifier("KavriResultOverlay.buttonOk", "presses the failure screen's OK")) return;
    // The user who means to close the identification at this step leaves its screen alone until
    // the decision is made (sessionStateChanged), however soon its button shows; so does the user
    // who means to leave the app at this step, until back.
    if (sessionState_ && options_.value("abort_at", "") == rawValue(*sessionState_)) return;
    if (sessionState_ && !leftApp_ && options_.value("leave_app_at", "") == rawValue(*sessionState_)) return;
    if (sessionLosses_ < options_.value("wait_for_losses", size_t{0})) return;
    if (actOnSelfieScreens() || actOnLivenessScreens() || actOnVendorLivenessScreen()) return;
    if (holdTheSideAskedFor()) return;
    actOnDocumentScreens();
}

bool ScriptedUser::holdTheSideAskedFor() {
    if (!document_) return false;
    const auto facing = document_->facingSide();
    // A turn under way is finished before anything else.
    if (!facing) return true;
    if (turningTheCard_) {
        turningTheCard_ = false;
        say_("user holds the card's " + sideName(*facing) + " up to the camera");
    }
    // The slip keeps the back up whatever the screen asks.
    if (keepingTheBackUp_) return true;
    const auto asked = sideToTurnTo(*document_, *facing, *window_);
    if (!asked) return false;
    // The turn starts with the camera's next frame and goes on while the saying is pictured.
    document_->turnOver();
    turningTheCard_ = true;
    say_("user turns the card to its " + sideName(*asked));
    return true;
}

bool ScriptedUser::actOnLivenessScreens() {
    // The instruction's button is disabled once tapped, so it is tapped once per showing; the
    // head turns themselves are the front camera's.
    return tap(seenButton(*window_, text(Keys::kavri_platform_liveness_v4_instruction_button)),
               "reads the liveness instruction and taps its button");
}

bool ScriptedUser::actOnVendorLivenessScreen() {
    // The start button shows as long as the instruction is up, under the gray cover of a vendor
    // session too; the cover alone lingers a moment after the screen closed on a success.
    auto start = seenButton(*window_, text(Keys::kavri_platform_facetec_instruction_startButton));
    const bool covered = seen(*window_, [](const platform::View& view) {
                             return view.backgroundColor() == KavriFacetecMaskView::maskGray;
                         }) != nullptr;
    if (!start) return covered;
    const auto scripts = options_.value("facetec_sessions", nlohmann::json::array());
    const size_t planned = scripts.is_array() && !scripts.empty() ? scripts.size() : 1;
    if (vendorSessionsOpened_ >= planned) {
        closeIdentification();
        return true;
    }
    if (covered) return true;
    // A session put back into the instruction step (a reconnect after an interrupted vendor
    // session) shows the instruction anew: the user starts from that screen, not from the one
    // that stayed up through the vendor session and still shows a moment longer.
    if (sessionState_ == SessionState::SHOW_FACETEC_INSTRUCTION && shownStep_ != SessionState::SHOW_FACETEC_INSTRUCTION)
        return true;
    std::string name;
    if (vendorSessionsOpened_ < scripts.size() && scripts[vendorSessionsOpened_].is_string()) {
        name = scripts[vendorSessionsOpened_].get<std::string>();
        // What the person in front of the camera does in the session this tap opens.
        if (auto script = platform::FaceTecSessionScript::named(name))
            platform::FaceTecSDK::sdk().setSessionScript(*script);
    }
    if (!tap(start, "starts the vendor face-liveness session" + (name.empty() ? "" : " (" + name + ")"))) return true;
    ++vendorSessionsOpened_;
    // Cancelling the vendor session is the user's way out: its abort popup is confirmed.
    if (name == "cancel_2") aborted_ = true;
    return true;
}

bool ScriptedUser::actOnSelfieScreens() {
    // Either road's instruction slides away once its button is tapped: tapped once per showing.
    // The manual road's button reads like many others ("OK"): the user goes by the screen's title.
    const bool manualInstruction =
        seenText(*window_, text(Keys::kavri_platform_selfie_manual_instruction_title)) != nullptr;
    for (const auto key : {Keys::kavri_platform_facecomparison_v2_instruction_startButton,
                           Keys::kavri_platform_selfie_manual_instruction_okButton}) {
        if (key == Keys::kavri_platform_selfie_manual_instruction_okButton && !manualInstruction) continue;
        auto start = seenButton(*window_, text(key));
        if (!start) continue;
        if (start != startedSelfie_.lock() && tap(start, "reads the selfie instruction and taps its button"))
            startedSelfie_ = start;
        return true;
    }
    // The face oval of the automatic road, up from the frontal picture until the comparison's
    // verdict: the user looks into the camera and the step takes the picture by itself.
    auto oval = seenText(*window_, text(Keys::kavri_platform_facecomparison_v2_initial));
    if (oval) {
        if (oval != lookedIntoCamera_.lock()) {
            say_("user looks into the front camera");
            lookedIntoCamera_ = oval;
        }
        return true;
    }
    // The review of the selfie just taken: kept once; the screen stays, busy, until the verdict.
    auto keep = seenButton(*window_, text(Keys::kavri_platform_selfie_manual_preview_yesButton));
    if (keep) {
        if (keep != keptPicture_.lock() && tap(keep, "keeps the selfie")) keptPicture_ = keep;
        return true;
    }
    // The manual road's capture screen, told by its title: its button, found by its accessibility
    // label, pressed once per showing.
    if (!seenText(*window_, text(Keys::kavri_platform_selfie_manual_capture_title))) return false;
    pressShutter(seenShutter(*window_), "takes the selfie");
    return true;
}

void ScriptedUser::actOnDocumentScreens() {
    if (actOnCaptureScreens() || actOnClassificationScreen() || actOnDataInputForm()) return;
    // The additional document's instruction slides away after its button is tapped: tapped once
    // per showing (the next document's instruction may show the same button again).
    auto start = seenButton(*window_, text(Keys::kavri_platform_documentcapture_v2_instruction_startButton));
    if (!start) startedCapture_.reset();
    if (start && start != startedCapture_.lock() && tap(start, "reads the document instruction and taps its button")) {
        startedCapture_ = start;
        return;
    }
    // An instruction card's button is disabled once tapped, so it is tapped once per showing.
    for (Keys button : {Keys::kavri_platform_ocr_v4_instruction_frontside_okButton,
                        Keys::kavri_platform_ocr_v4_instruction_backside_okButton,
                        Keys::kavri_platform_securityfeature_v4_instruction_startButton}) {
        if (tap(seenButton(*window_, text(button)), "reads the instruction card and taps its button")) return;
    }
    auto proceed = seenButton(*window_, text(Keys::kavri_platform_ocr_v2_checkscreen_proceedButton));
    // After the answer the screen stays, covered, until the next step's screen replaces it.
    if (!proceed || proceed == answeredReadData_.lock()) return;
    // The user reads the list to its end first; the buttons wait until then.
    const auto lists = platform::UiTestDriver::findAll(*window_, [](const platform::View& view) {
        return dynamic_cast<const platform::TableView*>(&view) && platform::UiTestDriver::isVisible(view);
    });
    if (lists.empty()) return;
    auto& list = static_cast<platform::TableView&>(*lists.back());
    say_("user scrolls the read data to its end");
    platform::UiTestDriver::scroll(list, list.contentSize().height);
    const auto answers = options_.value("read_data_answers", std::vector<std::string>{});
    const bool redo = readDataAnswered_ < answers.size() && answers[readDataAnswered_] == "redo";
    const bool answered = redo ? tap(seenButton(*window_, text(Keys::kavri_platform_ocr_v2_checkscreen_redoButton)),
                                     "has the document read again")
                               : tap(proceed, "confirms the read data");
    if (!answered) return;
    answeredReadData_ = proceed;
    ++readDataAnswered_;
}

bool ScriptedUser::actOnClassificationScreen() {
    auto search = std::dynamic_pointer_cast<platform::TextField>(
        seenIdentifier(*window_, "KavriClassificationV2Overlay.searchField"));
    if (!search) return false;
    if (classification_.screen.lock() != search) {
        classification_ = ClassificationProgress{};
        classification_.screen = search;
    }
    if (classification_.typeChosen) return true;
    const std::string country = options_.value("country_name", "");
    auto countries = seenIdentifier(*window_, "KavriClassificationV2Overlay.countriesTableView");
    if (countries) {
        // Choosing the country: its first letters in the search field, its row among those found,
        // then the select button.
        if (classification_.countryChosen) {
            const auto select = text(Keys::kavri_platform_classification_idselection_button_select);
            tap(seenButton(*window_, select), "taps select");
            return true;
        }
        if (search->text().empty()) {
            const auto letters = firstLetters(country, 3);
            typeInto(search, letters, "searches the country list for \"" + letters + "\"");
        } else if (tap(seenTextIn(countries, country), "chooses " + country + " in the country list")) {
            classification_.countryChosen = true;
        }
        return true;
    }
    // Choosing the document type; a type in a collapsed group shows once its header is tapped.
    auto documents = seenIdentifier(*window_, "KavriClassificationV2Overlay.documentsTableView");
    if (!documents) return true;
    const auto type = documentTypeFromRawValue(options_.value("document_type", "PASSPORT"));
    const auto title = documentTypeTitle(type.value_or(DocumentType::PASSPORT));
    if (auto row = seenTextIn(documents, title)) {
        if (tap(row, "chooses the document type " + title)) classification_.typeChosen = true;
        return true;
    }
    for (const auto& header : platform::UiTestDriver::findAll(*documents, [](const platform::View& view) {
             return dynamic_cast<const KavriClassificationDocumentTypeHeaderCell*>(&view) &&
                    platform::UiTestDriver::isVisible(view);
         })) {
        auto& group = static_cast<KavriClassificationDocumentTypeHeaderCell&>(*header);
        const auto name = group.titleView.lock() ? group.titleView.lock()->text() : "";
        if (!classification_.openedGroups.insert(name).second) continue;
        tap(header, "opens the group " + name);
        return true;
    }
    return true;
}

bool ScriptedUser::actOnDataInputForm() {
    const auto form = options_.value("form", nlohmann::json::object());
    const auto wanted = [&](const std::string& fieldType) { return form.value(fieldType, ""); };
    auto rows = platform::UiTestDriver::findAll(*window_, [](const platform::View& view) {
        return dynamic_cast<const KavriDocumentDataInputCell*>(&view) && platform::UiTestDriver::isVisible(view);
    });
    const auto top = [this](const std::shared_ptr<platform::View>& view) {
        return view->convertRect(view->bounds(), window_.get()).origin.y;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return top(a) < top(b); });
    if (rows.empty()) {
        // The option picker covers the form: the user picks the value of the field it opened for,
        // searching for it by its first letters when its row does not show.
        if (pickingField_.empty()) return false;
        const auto label = wanted(pickingField_);
        if (tapText(label, "picks \"" + label + "\" in the option picker")) {
            pickingField_.clear();
            return true;
        }
        auto searchField = seen(*window_, [](const platform::View& view) {
            return dynamic_cast<const platform::TextField*>(&view) && view.isUserInteractionEnabled;
        });
        auto field = std::dynamic_pointer_cast<platform::TextField>(searchField);
        if (!field || !field->text().empty()) return false;
        const auto letters = firstLetters(label, 3);
        typeInto(field, letters, "searches the options for \"" + letters + "\"");
        return true;
    }
    // One field per look, from the top: typed into its text field, or picked from the options.
    for (const auto& view : rows) {
        auto& row = static_cast<KavriDocumentDataInputCell&>(*view);
        auto field = row.textField.lock();
        if (!row.viewModel || !field || !field->text().empty()) continue;
        const auto value = wanted(row.viewModel->fieldType);
        if (value.empty()) continue;
        const auto& label = row.viewModel->fieldLabel;
        if (row.viewModel->isDropdown()) {
            if (tap(view, "opens the option picker of \"" + label + "\"")) pickingField_ = row.viewModel->fieldType;
        } else {
            typeInto(field, value, "types \"" + value + "\" into \"" + label + "\"");
        }
        return true;
    }
    // Sent once: the form stays, veiled, until the server's answer moves the session on.
    auto send = seenButton(*window_, text(Keys::kavri_platform_documentcapture_v2_userInput_continueButton));
    if (send && send != sentForm_.lock() && tap(send, "sends the form")) sentForm_ = send;
    return true;
}

bool ScriptedUser::actOnCaptureScreens() {
    // The preview card of the picture just taken. While another step works with the picture
    // the card shows it with both controls disabled, and the user waits.
    auto keep = seenButton(*window_, text(Keys::kavri_platform_documentcapture_v2_preview_continueButton));
    if (keep) {
        if (options_.value("retake_once", false) && !retook_) {
            if (tap(seenLink(*window_, text(Keys::kavri_platform_documentcapture_v2_preview_redoButton)),
                    "retakes the picture"))
                retook_ = true;
            return true;
        }
        // Kept once: the card stays, busy, until the server's answer moves the session on.
        if (keep != keptPicture_.lock() && tap(keep, "keeps the picture")) keptPicture_ = keep;
        return true;
    }
    // The manual capture screen: its shutter, pressed once per showing (each showing makes a new
    // one).
    return pressShutter(seenShutter(*window_), "taps the shutter");
}

bool ScriptedUser::pressShutter(const std::shared_ptr<platform::View>& shutter, const std::string& doing) {
    if (!shutter) return false;
    if (shutter->isInMotion()) return true;
    // The screen draws no camera picture to wait for: a press made before the camera delivered
    // takes nothing, and the shutter stays up. The user then presses it again on the next look.
    const bool again = shutter == shutterPressed_.lock();
    tap(shutter, again ? doing + " again" : doing);
    shutterPressed_ = shutter;
    return true;
}

void ScriptedUser::watchTrackingCard() {
    if (ended_) return;
    // The screens on which the card follows the document the user holds. Its marks light up in
    // the tracking colour there; the success screen that follows shows every mark lit in the
    // confirmation colour, which is not the card following anything.
    const std::string where = trackingScreen(*window_);
    if (where != watchedScreen_) {
        watchedScreen_ = where;
        mostLitCorners_ = 0;
    }
    if (!where.empty()) {
        const auto following = KavriStyle::color(KavriStyle::Color::Primary_Tracking);
        int lit = 0;
        for (const auto& view : platform::UiTestDriver::findAll(*window_, [](const platform::View& candidate) {
                 return dynamic_cast<const KavriTransparentCardView*>(&candidate) &&
                        platform::UiTestDriver::isVisible(candidate);
             })) {
            const auto& card = static_cast<const KavriTransparentCardView&>(*view);
            if (card.highlightedCornerColor == following) lit = std::max(lit, litCorners(card));
        }
        if (lit > mostLitCorners_) {
            if (mostLitCorners_ == 0) say_("user sees the tracking card follow the document on " + where);
            say_("user sees " + std::to_string(lit) + " corners of the card lit");
            mostLitCorners_ = lit;
        }
    }
    // The eye follows the card far more often than the user acts.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(0.02), [this] { watchTrackingCard(); });
}

void ScriptedUser::actOnConsent() {
    if (tapLabel(text(Keys::kavri_platform_label_checkbox_unchecked), "ticks the consent box")) return;
    // Proceed stays disabled until the box is ticked and the network is there.
    tapText(text(Keys::kavri_platform_consent_v2_proceedButton), "agrees and proceeds");
}

void ScriptedUser::actOnIntro() {
    // The items come one by one; the ready button fades in after the last.
    auto ready = seenText(*window_, text(Keys::kavri_platform_intro_button_ready));
    if (!ready || ready->alpha() < 1) return;
    const auto items = platform::UiTestDriver::findAll(*window_, [](const platform::View& view) {
        return dynamic_cast<const KavriIntroItemView*>(&view) && platform::UiTestDriver::isVisible(view);
    });
    tap(ready, "reads the intro items (" + std::to_string(items.size()) + ") and taps ready");
}

void ScriptedUser::actOnAbortReasonPopup() {
    // Once the reason is sent the popup thanks the user; its finish button ends the identification.
    if (tapText(text(Keys::kavri_platform_abort_ident_finish_button_text), "finishes the abort")) return;
    const std::string reason = options_.value("abort_reason", "");
    if (!reason.empty() && chosenReason_ != reason) {
        if (tapText(reason, "chooses the reason \"" + reason + "\"")) chosenReason_ = reason;
        return;
    }
    tapText(text(Keys::kavri_platform_abort_ident_submit_abort_button_text),
            reason.empty() ? "submits without a reason" : "submits the reason");
}

void ScriptedUser::afterThinking(SessionState state, std::function<void()> act) {
    platform::DispatchQueue::main().asyncAfter(platform::seconds(thinkSeconds()), [this, state, act = std::move(act)] {
        if (ended_ || aborted_ || sessionState_ != state) return;
        act();
    });
}

void ScriptedUser::turnedAwayInTheSecurityStep() {
    if (ended_) return;
    keepingTheBackUp_ = true;
    turningTheCard_ = true;
    say_("user turns the card to its back");
    platform::DispatchQueue::main().asyncAfter(platform::seconds(options_.value("security_back_seconds", 0.0)), [this] {
        keepingTheBackUp_ = false;
        if (ended_) return;
        document_->turnOver();
        turningTheCard_ = true;
        say_("user turns the card to its front");
    });
}

void ScriptedUser::sessionStateChanged(SessionState state) {
    if (state == SessionState::NONE && sessionState_ != SessionState::NONE) ++sessionLosses_;
    sessionState_ = state;
    shownStep_.reset();
    if (options_.value("leave_app_at", "") == rawValue(state)) afterThinking(state, [this] { leaveApp(); });
    const std::string abortAt = options_.value("abort_at", "");
    if (abortAt.empty() || abortAt != rawValue(state)) return;
    afterThinking(state, [this] { closeIdentification(); });
}

void ScriptedUser::presenterShowed(SessionState session) {
    shownStep_ = session;
}

void ScriptedUser::leaveApp() {
    say_("user leaves the app");
    away_ = true;
    leftApp_ = true;
    platform::Application::shared().setApplicationState(platform::ApplicationState::background);
    platform::DispatchQueue::main().asyncAfter(platform::seconds(options_.value("leave_app_seconds", 5.0)), [this] {
        if (ended_) return;
        say_("user returns to the app");
        away_ = false;
        platform::Application::shared().setApplicationState(platform::ApplicationState::active);
    });
}

void ScriptedUser::closeIdentification() {
    if (ended_ || aborted_) return;
    say_("user closes the identification");
    aborted_ = true;
    // The decision took the think time: the close control is tapped at once.
    actOn(frontScreenName());
}

void ScriptedUser::messageShown(const std::shared_ptr<platform::Object>& message) {
    const auto feedback = std::dynamic_pointer_cast<Message>(message);
    const auto confirm = std::dynamic_pointer_cast<ConfirmMessage>(message);
    if (feedback) say_("message " + feedback->key);
    if (confirm) say_("confirmation " + confirm->title);
    if (!feedback && !confirm) return;
    platform::DispatchQueue::main().asyncAfter(platform::seconds(thinkSeconds()),
                                               [this, confirming = bool(confirm)] { answerMessage(confirming); });
}

void ScriptedUser::answerMessage(bool confirming) {
    if (ended_ || aborted_) return;
    // The message's card slides in: the user answers once it is in place.
    const auto settling = [this](const std::string& identifier) {
        const auto control = seenIdentifier(*window_, identifier);
        return control && control->isInMotion();
    };
    const bool waits = confirming ? settling("KavriConfirmationMessageOverlay.confirmButton") ||
                                        settling("KavriConfirmationMessageOverlay.rejectButton")
                                  : settling("KavriOCRUserFeedbackOverlay.buttonClose");
    if (waits) {
        platform::DispatchQueue::main().asyncAfter(platform::seconds(0.1),
                                                   [this, confirming] { answerMessage(confirming); });
        return;
    }
    if (confirming) {
        answerConfirmation();
    } else if (tapIdentifier("KavriOCRUserFeedbackOverlay.buttonClose", "closes the feedback sheet")) {
        // The message queue goes on a few seconds after the sheet is closed.
    } else {
        // A card at the bottom of the screen, which goes on by itself after its time.
        say_("user reads the message card");
    }
}

void ScriptedUser::answerConfirmation() {
    const auto answers = options_.value("confirm_answers", std::vector<std::string>{});
    const std::string answer =
        answers.empty() ? "accept" : answers[std::min(confirmationsAnswered_, answers.size() - 1)];
    ++confirmationsAnswered_;
    // The ghost button carries the accept answer, the primary button the reject answer.
    const bool accepts = answer != "reject";
    tapIdentifier(
        accepts ? "KavriConfirmationMessageOverlay.rejectButton" : "KavriConfirmationMessageOverlay.confirmButton",
        accepts ? "accepts the confirmation" : "rejects the confirmation");
}

bool ScriptedUser::tapIdentifier(const std::string& identifier, const std::string& doing) {
    return tap(seenIdentifier(*window_, identifier), doing);
}

bool ScriptedUser::tap(const std::shared_ptr<platform::View>& view, const std::string& doing) {
    if (!view || !isEnabled(view)) return false;
    // What is still moving into place takes no touch yet: the user waits for it to settle and
    // looks again.
    if (view->isInMotion()) return false;
    // Said first: what the tap sets off (the end of the session) is shown after it.
    say_("user " + doing);
    if (!platform::UiTestDriver::tap(view)) say_("user's tap finds nothing to answer it");
    return true;
}

void ScriptedUser::typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& typed,
                            const std::string& doing) {
    // As with a tap: a field still moving into place is typed into once it has settled.
    if (field->isInMotion()) return;
    say_("user " + doing);
    platform::UiTestDriver::type(field, typed);
}

bool ScriptedUser::tapText(const std::string& shown, const std::string& doing) {
    return tap(seenText(*window_, shown), doing);
}

bool ScriptedUser::tapLabel(const std::string& label, const std::string& doing) {
    return tap(seen(*window_, [&](const platform::View& candidate) { return candidate.accessibilityLabel == label; }),
               doing);
}

}  // namespace kavri::host
