#include "ScriptedUser.hpp"

#include <algorithm>

#include "VendorLivenessScreen.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/data/ConfirmMessage.hpp"
#include "networking/websockets/data/Message.hpp"
#include "networking/websockets/data/UserInputField.hpp"
#include "networking/websockets/data/UserInputResult.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Control.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriStartDocumentComponentService.hpp"

namespace kavri::host {
namespace {

// The document component's form: one entry per field the server asked for, with the value the
// scenario gives for its field type (left empty when it gives none).
std::vector<std::shared_ptr<UserInputResult>> filledForm(const ScriptedUser::Step& step) {
    const auto form = step.options.value("form", nlohmann::json::object());
    std::vector<std::shared_ptr<UserInputResult>> results;
    for (const auto& field : step.orchestrator.startDocumentComponentService()->userInputFields()) {
        auto result = std::make_shared<UserInputResult>();
        result->fieldType = field->fieldType;
        const auto value = form.find(field->fieldType);
        if (value != form.end() && value->is_string()) result->value = value->get<std::string>();
        results.push_back(std::move(result));
    }
    return results;
}

// The capture button is pressed once the camera shows a picture: the camera may still be
// starting when the capture screen comes up.
void photographWhenThePictureShows(KavriIdentOrchestrator& orchestrator, SessionState state) {
    if (KavriServiceBroker::shared().lastState() != state) return;
    if (orchestrator.dataCenter()->getLastImage()) {
        orchestrator.documentImageCaptureService()->previewPhoto();
        return;
    }
    platform::DispatchQueue::main().asyncAfter(
        platform::seconds(0.5), [&orchestrator, state] { photographWhenThePictureShows(orchestrator, state); });
}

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
        // Segmentation with the user choosing the picture: the shutter, then "keep" on the preview.
        // In automatic mode the screen has no shutter and the user just holds the document.
        {{"SegmentationService", ServiceState::RUNNING},
         {"holds the document in view",
          [](Step& step) {
              auto& segmentation = as<KavriSegmentationService>(step);
              if (segmentation.shouldOCRSelectByUser()) segmentation.takePicture();
          }}},
        {{"SegmentationService", ServiceState::WAITING_FOR_INPUT},
         {"keeps the picture", [](Step& step) { as<KavriSegmentationService>(step).keepPicture(); }}},
        {{"ManualClassificationService", ServiceState::STARTED},
         {"chooses the country and the document type",
          [](Step& step) {
              const auto type = documentTypeFromRawValue(step.options.value("document_type", "PASSPORT"));
              as<KavriManualClassificationService>(step).proceed(step.options.value("country", "DE"),
                                                                 type.value_or(DocumentType::PASSPORT));
          }}},
        {{"OCRConfirmationService", ServiceState::STARTED},
         {"confirms the read data", [](Step& step) { as<KavriOCRConfirmationService>(step).confirm(); }}},
        // The processing screen asks the server to finish by itself when it shows.
        {{"FinishService", ServiceState::STARTED},
         {"closes the finish screen", [](Step& step) { step.orchestrator.finalizeFinish(true); }}},
        {{"ProcessFailedService", ServiceState::STARTED},
         {"presses the failure screen's button", [](Step& step) { step.orchestrator.finalizeFinish(false); }}},
        // The instruction screen readies the camera when it shows; its button sends the request.
        // The vendor liveness instruction screen opens the vendor session instead.
        {{"InstructionsService", ServiceState::STARTED},
         {"reads the instruction",
          [](Step& step) {
              auto& instructions = as<KavriInstructionsService>(step);
              if (step.sessionState == SessionState::SHOW_FACETEC_INSTRUCTION) {
                  step.vendorLivenessScreen.show(instructions);
                  return;
              }
              instructions.proceed();
              instructions.sendRequest();
          }}},
        {{"DocumentInstructionsService", ServiceState::STARTED},
         {"reads the document instruction",
          [](Step& step) {
              auto& instructions = as<KavriInstructionsService>(step);
              instructions.proceed();
              instructions.sendRequest();
          }}},
        {{"AdditionalDocumentImageCaptureService", ServiceState::STARTED},
         {"photographs the document",
          [](Step& step) { photographWhenThePictureShows(step.orchestrator, step.sessionState); }}},
        {{"AdditionalDocumentImageCaptureService", ServiceState::WAITING_FOR_INPUT},
         {"keeps the photo", [](Step& step) { step.orchestrator.documentImageCaptureService()->confirmPhoto(); }}},
        {{"DocumentImageConfirmationService", ServiceState::STARTED},
         {"confirms the photo", [](Step& step) { step.orchestrator.documentImageConfirmationService()->confirm(); }}},
        // The selfie screen: the user takes the picture only where the server lets the user choose
        // it; otherwise the first frame goes out on its own.
        {{"FaceComparisonService", ServiceState::STARTED},
         {"looks into the front camera",
          [](Step& step) {
              if (step.sessionState != SessionState::FACE_FRONTAL_IMAGE_VERIFICATION ||
                  !KavriSDK::shared().config().shouldSelfieSelectByUser) {
                  return;
              }
              step.orchestrator.faceComparisonService()->takePicture();
          }}},
        {{"FaceComparisonService", ServiceState::WAITING_FOR_INPUT},
         {"keeps the selfie", [](Step& step) { step.orchestrator.faceComparisonService()->keepPicture(); }}},
        {{"DocumentDataInputService", ServiceState::STARTED},
         {"fills in the form",
          [](Step& step) { step.orchestrator.documentDataInputService()->proceed(filledForm(step)); }}},
    };
    return table;
}

ScriptedUser::ScriptedUser(nlohmann::json options, KavriIdentOrchestrator& orchestrator, KavriServiceBroker& broker,
                           Say say)
    : options_(options.is_object() ? std::move(options) : nlohmann::json::object()),
      orchestrator_(orchestrator),
      broker_(broker),
      say_(std::move(say)),
      vendorLivenessScreen_(std::make_shared<VendorLivenessScreen>(options_, orchestrator, broker, say_,
                                                                   [this] { closeIdentification(); })) {}

void ScriptedUser::afterThinking(SessionState state, std::function<void()> act) {
    const double think = options_.value("think_seconds", 1.0);
    platform::DispatchQueue::main().asyncAfter(platform::seconds(think), [this, state, act = std::move(act)] {
        if (ended_ || aborted_ || broker_.lastState() != state) return;
        act();
    });
}

void ScriptedUser::serviceStateChanged(const std::shared_ptr<KavriServiceBase>& service, ServiceState state) {
    const auto found = actions().find({service->name(), state});
    if (found == actions().end()) return;
    // A step's screen belongs to the session states that launch its service: a service started
    // ahead of its state (a reply with confirmation messages) shows nothing yet.
    const SessionState sessionState = broker_.lastState();
    const auto launchStates = service->launchStates();
    if (std::find(launchStates.begin(), launchStates.end(), sessionState) == launchStates.end()) return;
    const Action& action = found->second;
    afterThinking(sessionState, [this, service, sessionState, &action] {
        say_("user " + action.description);
        Step step{*service, sessionState, orchestrator_, options_, *vendorLivenessScreen_};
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
    orchestrator_.abortProcess(std::nullopt, true);
}

void ScriptedUser::messageShown(const std::shared_ptr<platform::Object>& message) {
    const auto feedback = std::dynamic_pointer_cast<Message>(message);
    const auto confirm = std::dynamic_pointer_cast<ConfirmMessage>(message);
    if (feedback) say_("message " + feedback->key);
    if (confirm) say_("confirmation " + confirm->title);
    if (!feedback && !confirm) return;
    const double think = options_.value("think_seconds", 1.0);
    platform::DispatchQueue::main().asyncAfter(platform::seconds(think), [this, confirming = bool(confirm)] {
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
    auto control = visibleControl(screen_.lock(), identifier);
    if (!control) return false;
    control->sendActions(platform::touchUpInside);
    return true;
}

}  // namespace kavri::host
