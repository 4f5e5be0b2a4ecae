#include "ScriptedUser.hpp"

#include <algorithm>

#include "kavri/KavriSDK.hpp"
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
#include "presentation/KavriStyle.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/KavriUIRouterProtocol.hpp"
#include "presentation/consent/KavriConsentViewController.hpp"
#include "presentation/elements/popup/PopupViewController.hpp"
#include "presentation/elements/popup/SessionTimeoutViewController.hpp"
#include "presentation/ident_view/KavriViewController.hpp"
#include "presentation/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "presentation/ident_view/base_view/KavriTransparentCardView.hpp"
#include "presentation/ident_view/classification/KavriClassificationCells.hpp"
#include "presentation/ident_view/classification/KavriClassificationV2Overlay.hpp"
#include "presentation/ident_view/data_input/KavriDocumentDataInputCell.hpp"
#include "presentation/ident_view/face/vendor/KavriFacetecMaskView.hpp"
#include "presentation/intro/KavriIntroItemView.hpp"
#include "presentation/intro/KavriIntroViewController.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri::host {
namespace {

// The visible control with this accessibility identifier in the tree of `view`, front-most first.
std::shared_ptr<platform::Control> visibleControl(const std::shared_ptr<platform::View>& view,
                                                  const std::string& identifier) {
    if (!view || view->isHidden()) return nullptr;
    if (view->accessibilityIdentifier == identifier) {
        if (auto control = std::dynamic_pointer_cast<platform::Control>(view)) return control;
    }
    const auto& subviews = view->subviews();
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        if (auto control = visibleControl(*subview, identifier)) return control;
    }
    return nullptr;
}

using Keys = KavriTextService::Keys;

std::string text(Keys key) {
    return KavriTextService::shared().text(key);
}

// The controller in front: the top-most presented one, or the top of its navigation stack.
std::shared_ptr<platform::ViewController> frontController() {
    auto top = platform::Application::shared().topMostViewController();
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(top))
        return navigation->topViewController();
    return top;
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

// The front-most view that a person sees and that matches.
std::shared_ptr<platform::View> seen(platform::View& root, const std::function<bool(const platform::View&)>& match) {
    auto found = platform::UiTestDriver::findAll(
        root, [&](const platform::View& view) { return match(view) && platform::UiTestDriver::isVisible(view); });
    return found.empty() ? nullptr : found.back();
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

// The table's entries are keyed by the service's name, so the cast cannot fail.
template <typename Service>
Service& as(ScriptedUser::Step& step) {
    return dynamic_cast<Service&>(step.service);
}

}  // namespace

const std::map<ScriptedUser::StepKey, ScriptedUser::Action>& ScriptedUser::actions() {
    // One entry per step in which the user has to do something. The screen of a step that is
    // shown at STARTED is answered once the service has reached it.
    static const std::map<StepKey, Action> table{
        // The instruction screen readies the camera when it shows; its button sends the request.
        // The document capture screens, the document instruction cards, the read-data
        // confirmation, the manual classification, the additional document's screens and the
        // data-input form are answered on screen (actOnDocumentScreens), and so are the selfie
        // screens (actOnSelfieScreens), the liveness instruction (actOnLivenessScreens) and the
        // vendor liveness instruction (actOnVendorLivenessScreen).
        {{"InstructionsService", ServiceState::STARTED},
         {"reads the instruction",
          [](Step& step) {
              auto& instructions = as<KavriInstructionsService>(step);
              instructions.proceed();
              instructions.sendRequest();
          }}},
    };
    return table;
}

ScriptedUser::ScriptedUser(nlohmann::json options, KavriIdentOrchestrator& orchestrator, KavriServiceBroker& broker,
                           std::shared_ptr<platform::Window> window, Say say)
    : options_(options.is_object() ? std::move(options) : nlohmann::json::object()),
      orchestrator_(orchestrator),
      broker_(broker),
      say_(std::move(say)),
      window_(std::move(window)) {}

double ScriptedUser::thinkSeconds() const {
    return options_.value("think_seconds", 1.0);
}

void ScriptedUser::begin() {
    look();
    watchTrackingCard();
}

void ScriptedUser::look() {
    if (ended_) return;
    const std::string screen = screenName(frontController().get());
    if (screen != shownScreen_) {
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
        tapText(KavriTextService::shared().localizedText(Keys::kavri_platform_error_ok), "acknowledges the alert");
    } else if (aborted_) {
        if (tapLabel(text(Keys::kavri_platform_label_close), "taps the close button") || screen != "identification")
            return;
        // A step whose screen is still a stand-in shows no close control: the user does what
        // the step screen's close control does.
        say_("user closes the step's stand-in screen");
        if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(false);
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
    if (broker_.lastState() == SessionState::PROCESS_FAILED) {
        tapText("OK", "presses the failure screen's OK");
        return;
    }
    // The user who means to close the identification at this step leaves its screen alone until
    // the decision is made (sessionStateChanged), however soon its button shows.
    if (options_.value("abort_at", "") == rawValue(broker_.lastState())) return;
    if (actOnSelfieScreens() || actOnLivenessScreens() || actOnVendorLivenessScreen()) return;
    actOnDocumentScreens();
}

bool ScriptedUser::actOnLivenessScreens() {
    // The instruction's button is disabled once tapped, so it is tapped once per showing; the
    // head turns themselves are the front camera's.
    return tap(seenButton(*window_, text(Keys::kavri_platform_liveness_v4_instruction_button)),
               "reads the liveness instruction and taps its button");
}

bool ScriptedUser::actOnVendorLivenessScreen() {
    const SessionState state = broker_.lastState();
    if (state != SessionState::SHOW_FACETEC_INSTRUCTION && state != SessionState::FACETEC_LIVENESS) return false;
    // The start button shows as long as the instruction is up, under the gray cover of a vendor
    // session too; the cover alone lingers a moment after the screen closed on a success.
    auto start = seenButton(*window_, text(Keys::kavri_platform_facetec_instruction_startButton));
    if (!start) return true;
    const bool covered = seen(*window_, [](const platform::View& view) {
                             return view.backgroundColor() == KavriFacetecMaskView::maskGray;
                         }) != nullptr;
    const auto scripts = options_.value("facetec_sessions", nlohmann::json::array());
    const size_t planned = scripts.is_array() && !scripts.empty() ? scripts.size() : 1;
    if (vendorSessionsOpened_ >= planned) {
        closeVendorLivenessScreen();
        return true;
    }
    if (covered) return true;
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
    const SessionState state = broker_.lastState();
    if (state == SessionState::SHOW_FACE_COMPARISON_INSTRUCTION) {
        // Either road's instruction slides away once its button is tapped: tapped once per showing.
        for (const auto key : {Keys::kavri_platform_facecomparison_v2_instruction_startButton,
                               Keys::kavri_platform_selfie_manual_instruction_okButton}) {
            auto start = seenButton(*window_, text(key));
            if (!start) continue;
            if (start != startedSelfie_.lock() && tap(start, "reads the selfie instruction and taps its button"))
                startedSelfie_ = start;
            return true;
        }
        return false;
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
    if (state != SessionState::FACE_FRONTAL_IMAGE_VERIFICATION) return false;
    // The review of the selfie just taken: kept once; the screen stays, busy, until the verdict.
    auto keep = seenButton(*window_, text(Keys::kavri_platform_selfie_manual_preview_yesButton));
    if (keep) {
        if (keep != keptPicture_.lock() && tap(keep, "keeps the selfie")) keptPicture_ = keep;
        return true;
    }
    // The capture screen's button, found by its accessibility label, pressed once per showing
    // once the front camera shows a picture.
    const auto captureLabel = text(Keys::kavri_platform_label_capture);
    auto shutter = seen(*window_, [&](const platform::View& view) {
        return view.accessibilityLabel == captureLabel || view.accessibilityLabel == "Capture";
    });
    if (shutter) {
        if (shutter != shutterPressed_.lock() && orchestrator_.dataCenter()->getLastImage() &&
            tap(shutter, "takes the selfie"))
            shutterPressed_ = shutter;
        return true;
    }
    return false;
}

bool ScriptedUser::answeredOnScreen(SessionState state) {
    switch (state) {
        case SessionState::SHOW_FACE_COMPARISON_INSTRUCTION:
        case SessionState::SHOW_FRONT_OCR_INSTRUCTION:
        case SessionState::SHOW_BACK_OCR_INSTRUCTION:
        case SessionState::SHOW_FRONT_SECURITY_INSTRUCTION:
        case SessionState::SHOW_LIVENESS_INSTRUCTION:
        case SessionState::SHOW_FACETEC_INSTRUCTION:
        case SessionState::OCR_CONFIRMATION: return true;
        default: return false;
    }
}

void ScriptedUser::actOnDocumentScreens() {
    if (actOnCaptureScreens() || actOnClassificationScreen() || actOnDataInputForm()) return;
    // The additional document's instruction slides away after its button is tapped: tapped once
    // per showing of the step.
    auto start = seenButton(*window_, text(Keys::kavri_platform_documentcapture_v2_instruction_startButton));
    if (start && !(start == startedCapture_.lock() && startedIn_ == broker_.lastState()) &&
        tap(start, "reads the document instruction and taps its button")) {
        startedCapture_ = start;
        startedIn_ = broker_.lastState();
        return;
    }
    // An instruction card's button is disabled once tapped, so it is tapped once per showing.
    for (const auto button : {Keys::kavri_platform_ocr_v4_instruction_frontside_okButton,
                              Keys::kavri_platform_ocr_v4_instruction_backside_okButton,
                              Keys::kavri_platform_securityfeature_v4_instruction_startButton}) {
        if (tap(seenButton(*window_, text(button)), "reads the instruction card and taps its button")) return;
    }
    auto proceed = seenButton(*window_, text(Keys::kavri_platform_ocr_v2_checkscreen_proceedButton));
    // After the answer the screen stays, covered, until the next step's screen replaces it.
    if (!proceed || proceed == confirmedReadData_.lock()) return;
    // The user reads the list to its end first; the buttons wait until then.
    const auto lists = platform::UiTestDriver::findAll(*window_, [](const platform::View& view) {
        return dynamic_cast<const platform::TableView*>(&view) && platform::UiTestDriver::isVisible(view);
    });
    if (lists.empty()) return;
    auto& list = static_cast<platform::TableView&>(*lists.back());
    say_("user scrolls the read data to its end");
    platform::UiTestDriver::scroll(list, list.contentSize().height);
    if (tap(proceed, "confirms the read data")) confirmedReadData_ = proceed;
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
            say_("user searches the country list for \"" + letters + "\"");
            platform::UiTestDriver::type(search, letters);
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
        say_("user searches the options for \"" + letters + "\"");
        platform::UiTestDriver::type(field, letters);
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
            say_("user types \"" + value + "\" into \"" + label + "\"");
            platform::UiTestDriver::type(field, value);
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
    // The manual capture screen: its shutter, found by its accessibility label, pressed once per
    // showing (each showing makes a new one) once the camera shows a picture.
    const auto captureLabel = text(Keys::kavri_platform_label_capture);
    auto shutter = seen(*window_, [&](const platform::View& view) {
        return view.accessibilityLabel == captureLabel || view.accessibilityLabel == "Capture";
    });
    if (!shutter || shutter == shutterPressed_.lock() || !orchestrator_.dataCenter()->getLastImage()) return false;
    if (tap(shutter, "taps the shutter")) shutterPressed_ = shutter;
    return true;
}

void ScriptedUser::watchTrackingCard() {
    if (ended_) return;
    // The screens on which the card follows the document the user holds. Its marks light up in
    // the tracking colour there; the success screen that follows shows every mark lit in the
    // confirmation colour, which is not the card following anything.
    const SessionState state = broker_.lastState();
    std::string where;
    if (state == SessionState::FRONT_OCR || state == SessionState::BACK_OCR) where = "the reading screen";
    if (state == SessionState::FRONT_SECURITY_FEATURE) where = "the security-feature screen";
    if (state != watchedState_) {
        watchedState_ = state;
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
        if (ended_ || aborted_ || broker_.lastState() != state) return;
        act();
    });
}

void ScriptedUser::serviceStateChanged(const std::shared_ptr<KavriServiceBase>& service, ServiceState state) {
    const auto found = actions().find({service->name(), state});
    if (found == actions().end()) return;
    // These steps show a real screen: the user answers it on the next looks.
    if (answeredOnScreen(broker_.lastState())) return;
    // A step's screen belongs to the session states that launch its service: a service started
    // ahead of its state (a reply with confirmation messages) shows nothing yet.
    const SessionState sessionState = broker_.lastState();
    const auto launchStates = service->launchStates();
    if (std::find(launchStates.begin(), launchStates.end(), sessionState) == launchStates.end()) return;
    const Action& action = found->second;
    afterThinking(sessionState, [this, service, sessionState, &action] {
        say_("user " + action.description);
        Step step{*service, sessionState, orchestrator_, options_};
        action.act(step);
    });
}

void ScriptedUser::sessionStateChanged(SessionState state) {
    const std::string abortAt = options_.value("abort_at", "");
    if (abortAt.empty() || abortAt != rawValue(state)) return;
    afterThinking(state, [this] { closeIdentification(); });
}

void ScriptedUser::closeIdentification() {
    if (ended_ || aborted_) return;
    say_("user closes the identification");
    aborted_ = true;
    // The decision took the think time: the close control is tapped at once.
    actOn(screenName(frontController().get()));
}

void ScriptedUser::closeVendorLivenessScreen() {
    if (ended_ || aborted_) return;
    say_("user closes the identification");
    aborted_ = true;
    if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(true);
}

void ScriptedUser::messageShown(const std::shared_ptr<platform::Object>& message) {
    const auto feedback = std::dynamic_pointer_cast<Message>(message);
    const auto confirm = std::dynamic_pointer_cast<ConfirmMessage>(message);
    if (feedback) say_("message " + feedback->key);
    if (confirm) say_("confirmation " + confirm->title);
    if (!feedback && !confirm) return;
    platform::DispatchQueue::main().asyncAfter(platform::seconds(thinkSeconds()), [this, confirming = bool(confirm)] {
        if (ended_ || aborted_) return;
        if (confirming) {
            answerConfirmation();
        } else if (press("KavriOCRUserFeedbackOverlay.buttonClose")) {
            // The message queue goes on a few seconds after the sheet is closed.
            say_("user closes the feedback sheet");
        } else {
            // A card at the bottom of the screen, which goes on by itself after its time.
            say_("user reads the message card");
        }
    });
}

void ScriptedUser::answerConfirmation() {
    const auto answers = options_.value("confirm_answers", std::vector<std::string>{});
    const std::string answer =
        answers.empty() ? "accept" : answers[std::min(confirmationsAnswered_, answers.size() - 1)];
    ++confirmationsAnswered_;
    // The ghost button carries the accept answer, the primary button the reject answer.
    const bool accepts = answer != "reject";
    if (press(accepts ? "KavriConfirmationMessageOverlay.rejectButton"
                      : "KavriConfirmationMessageOverlay.confirmButton"))
        say_(accepts ? "user accepts the confirmation" : "user rejects the confirmation");
}

bool ScriptedUser::press(const std::string& identifier) {
    auto control = visibleControl(window_, identifier);
    if (!control) return false;
    control->sendActions(platform::touchUpInside);
    return true;
}

bool ScriptedUser::tap(const std::shared_ptr<platform::View>& view, const std::string& doing) {
    if (!view || !isEnabled(view)) return false;
    // Said first: what the tap sets off (the end of the session) is shown after it.
    say_("user " + doing);
    if (!platform::UiTestDriver::tap(view)) say_("user's tap finds nothing to answer it");
    return true;
}

bool ScriptedUser::tapText(const std::string& shown, const std::string& doing) {
    return tap(seenText(*window_, shown), doing);
}

bool ScriptedUser::tapLabel(const std::string& label, const std::string& doing) {
    return tap(seen(*window_, [&](const platform::View& candidate) { return candidate.accessibilityLabel == label; }),
               doing);
}

}  // namespace kavri::host
