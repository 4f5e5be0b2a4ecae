/*
 * Checks that the presenter's table maps each pair of session state and service state to the right
 * overlay, blocking flag and expiry. ArgumentsFactory wraps the real factory and keeps, for every
 * overlay it makes, the call written as text, with ArgumentWriter rendering each argument.
 * describe turns an entry's overlay into that same cell text, so whole screens compare as strings
 * against a 51-row table. The fixture first loads marked texts and animation sources, then names
 * the step services, and then rebuilds the presenter so that every recorded call uses those names.
 * The later tests read single fields of chosen overlays and rebuild the presenter with other
 * texts, assets and waiting times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <typeinfo>

#include "PresenterTestSupport.hpp"
#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/finish/KavriResultOverlay.hpp"
#include "screens/ident_view/KavriOverlayFactory.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"
#include "screens/ident_view/ocr/KavriOCRInstructionCardOverlay.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

/// Renders one argument of a factory call the way the table below writes it.
class ArgumentWriter {
public:
    // Keyed by the service object's address; a service that is not in the map is written with its
    // own name().
    std::map<const KavriServiceBase*, std::string> serviceNames;  // "orch.<field>"
    // The fixture sets this to describe, so an overlay passed as an argument (normalFlow) is
    // written as its own nested cell. It must be set before any overlay argument is written, since
    // calling an empty std::function throws std::bad_function_call.
    std::function<std::string(const std::shared_ptr<KavriOverlayView>&)> overlayText;

    // A null service is written as "none" rather than dereferenced.
    std::string operator()(const std::shared_ptr<KavriServiceBase>& service) const {
        if (!service) return "none";
        auto name = serviceNames.find(service.get());
        return name == serviceNames.end() ? service->name() : name->second;
    }
    std::string operator()(const std::shared_ptr<KavriOverlayView>& overlay) const { return overlayText(overlay); }
    // The table expects the state's raw value, as in FRONT_SEGMENTATION or
    // SHOW_BACK_OCR_INSTRUCTION.
    std::string operator()(SessionState state) const { return std::string(rawValue(state)); }
    // Any orientation other than LEFT is written as RIGHT.
    std::string operator()(LivenessOrientation orientation) const {
        return orientation == LivenessOrientation::LEFT ? "LEFT" : "RIGHT";
    }
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    // Default stream formatting drops a zero fraction: 3.0 is written "3" and 2.5 is written
    // "2.5", which is why the table reads "(LEFT, 3)".
    std::string operator()(double value) const {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    // Quotes are added around the text, but quotes inside it are not escaped.
    std::string operator()(const std::string& text) const { return "\"" + text + "\""; }
    // Only the top and right paddings are written; the front OCR card, for example, comes out as
    // CardDesignInfo((222, 140), (670, 444), (77, 104)).
    std::string operator()(const CardDesignInfo& design) const {
        std::ostringstream text;
        text << "CardDesignInfo((" << design.cardSize.width << ", " << design.cardSize.height << "), ("
             << design.cardFrameSize.width << ", " << design.cardFrameSize.height << "), (" << design.cardPadding.top
             << ", " << design.cardPadding.right << "))";
        return text.str();
    }
};

/// The real factory, keeping for every overlay it makes the call as the table writes it: the
/// overlay's class and every argument, in order.
class ArgumentsFactory : public KavriOverlayFactory {
public:
    ArgumentWriter write;
    struct Call {
        std::weak_ptr<KavriOverlayView> overlay;  // a released overlay's address may serve another
        std::string text;
    };
    // Keyed by the overlay's address; a later overlay made at the same address replaces the
    // earlier record.
    std::map<const KavriOverlayView*, Call> calls;

    // Each override calls the base factory and records the result with the same arguments, in the
    // same order as the base call.
    Overlay instructionAdditionalDocument(Service a) override {
        return record(KavriOverlayFactory::instructionAdditionalDocument(a), a);
    }
    Overlay documentDataInput(Service a, Service b) override {
        return record(KavriOverlayFactory::documentDataInput(a, b), a, b);
    }
    Overlay captureAdditionalDocument(Service a, Service b) override {
        return record(KavriOverlayFactory::captureAdditionalDocument(a, b), a, b);
    }
    Overlay previewAdditionalDocument(Service a, Service b) override {
        return record(KavriOverlayFactory::previewAdditionalDocument(a, b), a, b);
    }
    Overlay previewAdditionalDocumentConfirmation(Service a, Service b, Service c) override {
        return record(KavriOverlayFactory::previewAdditionalDocumentConfirmation(a, b, c), a, b, c);
    }
    Overlay previewAdditionalDocumentSuccess(Service a, Service b, Service c) override {
        return record(KavriOverlayFactory::previewAdditionalDocumentSuccess(a, b, c), a, b, c);
    }
    Overlay classificationV2(Service a, Service b) override {
        return record(KavriOverlayFactory::classificationV2(a, b), a, b);
    }
    // A call without arguments is written with empty parentheses, as in KavriFlashlightOverlay().
    Overlay flashlight() override { return record(KavriOverlayFactory::flashlight()); }
    Overlay ocrInstructionCard(SessionState state, Service ocr, Service manual, const std::string& file,
                               const std::string& title, const std::string& message, const std::string& action,
                               const CardDesignInfo& design) override {
        return record(KavriOverlayFactory::ocrInstructionCard(state, ocr, manual, file, title, message, action, design),
                      state, ocr, manual, file, title, message, action, design);
    }
    Overlay securityInstructionCard(const std::string& file, const std::string& title, const std::string& message,
                                    const std::string& action, const CardDesignInfo& design) override {
        return record(KavriOverlayFactory::securityInstructionCard(file, title, message, action, design), file, title,
                      message, action, design);
    }
    Overlay segmentationComposite(Service segmentation, Service ocr, Service manual, SessionState state,
                                  const std::string& title, const std::string& message) override {
        return record(KavriOverlayFactory::segmentationComposite(segmentation, ocr, manual, state, title, message),
                      segmentation, ocr, manual, state, title, message);
    }
    Overlay previewCardView(Service a, bool onlyForClassification, Service b) override {
        return record(KavriOverlayFactory::previewCardView(a, onlyForClassification, b), a, onlyForClassification, b);
    }
    // normalFlow goes through overlayText, so the capture composite's cell contains the full text
    // of the segmentation composite it wraps.
    Overlay segmentationDocumentImageCapture(Service a, Service b, Overlay normalFlow) override {
        return record(KavriOverlayFactory::segmentationDocumentImageCapture(a, b, normalFlow), a, b, normalFlow);
    }
    Overlay ocrComposite(Service ocr, Service manual, SessionState state, const std::string& title,
                         const std::string& message) override {
        return record(KavriOverlayFactory::ocrComposite(ocr, manual, state, title, message), ocr, manual, state, title,
                      message);
    }
    Overlay lastSuccessTrackingCard() override { return record(KavriOverlayFactory::lastSuccessTrackingCard()); }
    Overlay ocrConfirmation(Service a, Service b) override {
        return record(KavriOverlayFactory::ocrConfirmation(a, b), a, b);
    }
    Overlay securityComposite(Service a) override { return record(KavriOverlayFactory::securityComposite(a), a); }
    Overlay securityProcessingCard(Service a) override {
        return record(KavriOverlayFactory::securityProcessingCard(a), a);
    }
    Overlay facetecInstructionComposite() override {
        return record(KavriOverlayFactory::facetecInstructionComposite());
    }
    Overlay selfieInstructionComposite() override { return record(KavriOverlayFactory::selfieInstructionComposite()); }
    Overlay frontalFaceComparisonComposite(Service a) override {
        return record(KavriOverlayFactory::frontalFaceComparisonComposite(a), a);
    }
    Overlay selfiePreviewManual(Service a, bool isShowLoading) override {
        return record(KavriOverlayFactory::selfiePreviewManual(a, isShowLoading), a, isShowLoading);
    }
    Overlay selfieSuccessComposite(Service a) override {
        return record(KavriOverlayFactory::selfieSuccessComposite(a), a);
    }
    Overlay livenessInstruction() override { return record(KavriOverlayFactory::livenessInstruction()); }
    Overlay prepareLivenessFaceMask(LivenessOrientation orientation, double displayTime) override {
        return record(KavriOverlayFactory::prepareLivenessFaceMask(orientation, displayTime), orientation, displayTime);
    }
    Overlay livenessComposite(Service a, LivenessOrientation orientation) override {
        return record(KavriOverlayFactory::livenessComposite(a, orientation), a, orientation);
    }
    Overlay livenessSuccess(const std::string& message) override {
        return record(KavriOverlayFactory::livenessSuccess(message), message);
    }
    Overlay successMessageBottomView(const std::string& message) override {
        return record(KavriOverlayFactory::successMessageBottomView(message), message);
    }
    Overlay resultProgress() override { return record(KavriOverlayFactory::resultProgress()); }
    Overlay result(bool withResult, bool showButton, const std::string& withText, bool isProcessing) override {
        return record(KavriOverlayFactory::result(withResult, showButton, withText, isProcessing), withResult,
                      showButton, withText, isProcessing);
    }
    Overlay finish(bool withResult) override { return record(KavriOverlayFactory::finish(withResult), withResult); }

private:
    // Folds every argument into one comma-separated string, adding a separator only once something
    // has been written.
    template <typename... Args>
    Overlay record(Overlay overlay, const Args&... args) {
        std::string arguments;
        ((arguments += (arguments.empty() ? "" : ", ") + write(args)), ...);
        // Dereferences the overlay for its class name, so the base factory must return a non-null
        // overlay.
        calls[overlay.get()] = {overlay, overlay->className() + "(" + arguments + ")"};
        return overlay;
    }
};

/// A table cell as the tests see it: a factory call with its arguments, "close" for a close
/// overlay, [A, B] for a plain composite of A and B; the class alone for an overlay that the
/// presenter made without the factory.
std::string describe(const ArgumentsFactory& factory, const std::shared_ptr<KavriOverlayView>& overlay) {
    // A record counts only while its weak pointer still locks to this very overlay, so a later
    // object that took a freed address falls through to the checks below.
    if (auto call = factory.calls.find(overlay.get());
        call != factory.calls.end() && call->second.overlay.lock() == overlay) {
        // A recorded call is checked first, so composites made by the factory are written as their
        // call and not as a bracketed list.
        return call->second.text;
    }
    // Every abort overlay that was not recorded is written as "close".
    if (std::dynamic_pointer_cast<KavriAbortOverlay>(overlay)) return "close";
    // The exact type check leaves subclasses of KavriCompositeOverlay to the class-name fallback;
    // only plain composites are written as lists.
    if (auto composite = std::dynamic_pointer_cast<KavriCompositeOverlay>(overlay);
        composite && typeid(*composite) == typeid(KavriCompositeOverlay)) {
        std::string text = "[";
        // A size above 1 means something follows the opening bracket, so the separator is added
        // before every child except the first.
        for (const auto& child : composite->children())
            text += (text.size() > 1 ? ", " : "") + describe(factory, child);
        return text + "]";
    }
    // An overlay the presenter made without the factory is written as its class alone, with no
    // parentheses.
    return overlay->className();
}

// Walks depth first into every composite, subclasses included, unlike describe, so close buttons
// nested inside factory-made composites are also found.
void collectCloseOverlays(const std::shared_ptr<KavriOverlayView>& overlay, std::vector<const KavriOverlayView*>& out) {
    // Duplicates are kept, so the caller can tell a close overlay shared between entries from
    // distinct ones.
    if (std::dynamic_pointer_cast<KavriAbortOverlay>(overlay)) out.push_back(overlay.get());
    if (auto composite = std::dynamic_pointer_cast<KavriCompositeOverlay>(overlay)) {
        for (const auto& child : composite->children()) collectCloseOverlays(child, out);
    }
}

/// Every key the table reads gets the server text "text(<key>)" and each instruction animation
/// the source "anim(<side>)", so that a key passed without its lookup, or the wrong key, shows.
const char* const kTableTextKeys[] = {
    "kavri_platform_ocr_v4_instruction_frontside_title",
    "kavri_platform_ocr_v4_instruction_frontside_message",
    "kavri_platform_ocr_v4_instruction_frontside_okButton",
    "kavri_platform_ocr_v4_instruction_frontside_message_success",
    "kavri_platform_ocr_v2_frontside_initial",
    "kavri_platform_ocr_v4_instruction_backside_title",
    "kavri_platform_ocr_v4_instruction_backside_message",
    "kavri_platform_ocr_v4_instruction_backside_okButton",
    "kavri_platform_ocr_v4_instruction_backside_message_success",
    "kavri_platform_ocr_v2_backside_initial",
    "kavri_platform_liveness_v4_success_message",
    "kavri_platform_securityfeature_v4_instruction_title",
    "kavri_platform_securityfeature_v4_instruction_message",
    "kavri_platform_securityfeature_v4_instruction_startButton",
    "kavri_platform_securityfeature_v4_message_success",
    "kavri_platform_finish_pending",
};

// Fixture that has the base presenter fixture use the recording factory and fills the shared text
// and animation stores with marked values.
class PresenterTableTest : public test::PresenterTest {
protected:
    void SetUp() override {
        // Clears texts left over from earlier tests before importing this table's texts.
        KavriTextService::shared().reset();
        nlohmann::json texts = nlohmann::json::object();
        // The key is copied by value, so the replacement only changes the stored key. For example
        // "kavri_platform_finish_pending" is stored as "kavri.platform.finish.pending" with the
        // value "text(kavri_platform_finish_pending)".
        for (std::string key : kTableTextKeys) {
            const std::string value = "text(" + key + ")";
            std::replace(key.begin(), key.end(), '_', '.');
            texts[key] = value;
        }
        KavriTextService::shared().importTexts(texts);
        // Without these assets the security card falls back to "security_feature_instruction", as
        // the last test checks.
        KavriAnimationAssets::reset();
        KavriAnimationAssets::setAssets({{"animation_id_front.json", "anim(front)"},
                                         {"animation_id_back.json", "anim(back)"},
                                         {"animation_security_features.json", "anim(security)"}});
        // Set before the base SetUp so that any overlay argument written while the first presenter
        // is built can already be rendered.
        arguments->write.overlayText = [this](const auto& overlay) { return describe(*arguments, overlay); };
        PresenterTest::SetUp();
        // Read only after the base SetUp, because the step services come from it.
        const std::pair<std::shared_ptr<KavriServiceBase>, const char*> fields[] = {
            {stepServices.startDocumentComponentService, "orch.startDocumentComponentService"},
            {stepServices.documentDataInputService, "orch.documentDataInputService"},
            {stepServices.documentImageCaptureService, "orch.documentImageCaptureService"},
            {stepServices.documentImageConfirmationService, "orch.documentImageConfirmationService"},
            {stepServices.finishDocumentComponentService, "orch.finishDocumentComponentService"},
            {stepServices.segmentationService, "orch.segmentationService"},
            {stepServices.classificationService, "orch.classificationService"},
            {stepServices.manualClassificationService, "orch.manualClassificationService"},
            {stepServices.ocrService, "orch.ocrService"},
            {stepServices.ocrConfirmationService, "orch.ocrConfirmationService"},
            {stepServices.faceComparisonService, "orch.faceComparisonService"},
            {stepServices.livenessDetectionService, "orch.livenessDetectionService"},
            {stepServices.securityService, "orch.securityService"},
        };
        // Keys are raw addresses, so if two fields held one object, the later field's name would
        // win.
        for (const auto& [service, field] : fields) arguments->write.serviceNames[service.get()] = field;
        // Built again now that the services have their names.
        presenter->shutdown();
        // No waiting time is given, so the preparation screens use the configured default (three
        // seconds in the table).
        presenter = makePresenter(std::nullopt);
    }
    void TearDown() override {
        // The shared text and animation stores are reset after the base teardown so the next test
        // starts empty.
        PresenterTest::TearDown();
        KavriTextService::shared().reset();
        KavriAnimationAssets::reset();
    }
    // Hands the recording factory to the base fixture so every overlay the presenter builds is
    // recorded.
    std::shared_ptr<KavriOverlayFactory> overlayFactory() override { return arguments; }

    // One factory serves every presenter a test builds, so it still holds records from presenters
    // that were shut down; describe's weak-pointer check keeps those stale records from matching.
    const std::shared_ptr<ArgumentsFactory> arguments = std::make_shared<ArgumentsFactory>();
};

TEST_F(PresenterTableTest, EveryRowWithItsOverlayArgumentsBlockingAndExpiry) {
    // One expected entry: the overlay as describe writes it, whether the entry blocks, and its
    // expiry in seconds.
    struct Row {
        SS session;
        VS service;
        std::string overlay;
        bool blocking;
        double expiry;
    };
    // The two segmentation composites, which the capture composites of their side show too.
    const std::string segmentationFront =
        "KavriSegmentationCompositeOverlay(orch.segmentationService, orch.ocrService, "
        "orch.manualClassificationService, FRONT_SEGMENTATION, "
        "\"text(kavri_platform_ocr_v4_instruction_frontside_title)\", "
        "\"text(kavri_platform_ocr_v2_frontside_initial)\")";
    // Same layout as the front composite, with BACK_SEGMENTATION and the backside keys.
    const std::string segmentationBack =
        "KavriSegmentationCompositeOverlay(orch.segmentationService, orch.ocrService, "
        "orch.manualClassificationService, BACK_SEGMENTATION, "
        "\"text(kavri_platform_ocr_v4_instruction_backside_title)\", \"text(kavri_platform_ocr_v2_backside_initial)\")";
    // Shared by four liveness rows; each of those rows must still get its own object, which the
    // duplicate check below enforces.
    const std::string livenessSuccess =
        "KavriLivenessSuccessViewOverlay(\"text(kavri_platform_liveness_v4_success_message)\")";
    // Pairs that are not listed here must not be in the table; the entry count below enforces
    // that.
    const std::vector<Row> rows = {
        {SS::START_DOCUMENT_COMPONENT, VS::STARTED, "close", false, 0},
        {SS::SHOW_DOCUMENT_INSTRUCTION, VS::STARTED,
         "[KavriInstructionAdditionalDocumentViewOverlay(orch.startDocumentComponentService), close]", false, 0},
        {SS::SHOW_DOCUMENT_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::SUBMIT_DOCUMENT_DATA_INPUT, VS::STARTED,
         "[KavriDocumentDataInputOverlay(orch.startDocumentComponentService, orch.documentDataInputService), close]",
         false, 0},
        {SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
         "[KavriCaptureAdditionalDocumentViewOverlay(orch.startDocumentComponentService, "
         "orch.documentImageCaptureService), KavriFlashlightOverlay(), close]",
         false, 0},
        {SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::WAITING_FOR_INPUT,
         "[KavriPreviewAdditionalDocumentViewOverlay(orch.startDocumentComponentService, "
         "orch.documentImageCaptureService), close]",
         false, 0},
        {SS::DOCUMENT_IMAGE_CONFIRMATION, VS::STARTED,
         "[KavriPreviewAdditionalDocumentViewOverlay(orch.startDocumentComponentService, "
         "orch.documentImageCaptureService, orch.documentImageConfirmationService), close]",
         false, 0},
        {SS::FINISH_DOCUMENT_COMPONENT, VS::SUCCESS,
         "[KavriPreviewAdditionalDocumentViewOverlay(orch.startDocumentComponentService, "
         "orch.documentImageCaptureService, orch.finishDocumentComponentService)]",
         true, 3.0},
        {SS::SHOW_FRONT_OCR_INSTRUCTION, VS::STARTED,
         "[KavriOCRInstructionCardOverlay(SHOW_FRONT_OCR_INSTRUCTION, orch.ocrService, "
         "orch.manualClassificationService, \"anim(front)\", "
         "\"text(kavri_platform_ocr_v4_instruction_frontside_title)\", "
         "\"text(kavri_platform_ocr_v4_instruction_frontside_message)\", "
         "\"text(kavri_platform_ocr_v4_instruction_frontside_okButton)\", "
         "CardDesignInfo((222, 140), (670, 444), (77, 104))), close]",
         false, 0},
        {SS::FRONT_MANUAL_CLASSIFICATION, VS::STARTED,
         "[KavriClassificationV2Overlay(orch.classificationService, orch.manualClassificationService), close]", false,
         0},
        {SS::FRONT_MANUAL_CLASSIFICATION, VS::RUNNING, "close", false, 0},
        {SS::FRONT_SEGMENTATION, VS::RUNNING, segmentationFront, false, 0},
        {SS::FRONT_SEGMENTATION, VS::WAITING_FOR_INPUT,
         "[KavriPreviewCardViewOverlay(orch.segmentationService, false, orch.manualClassificationService), close]",
         false, 0},
        {SS::FRONT_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
         "KavriSegmentationDocumentImageCaptureComposite(orch.segmentationService, "
         "orch.manualClassificationService, " +
             segmentationFront + ")",
         false, 0},
        {SS::SHOW_BACK_OCR_INSTRUCTION, VS::STARTED,
         "[KavriOCRInstructionCardOverlay(SHOW_BACK_OCR_INSTRUCTION, orch.ocrService, "
         "orch.manualClassificationService, \"anim(back)\", "
         "\"text(kavri_platform_ocr_v4_instruction_backside_title)\", "
         "\"text(kavri_platform_ocr_v4_instruction_backside_message)\", "
         "\"text(kavri_platform_ocr_v4_instruction_backside_okButton)\", "
         "CardDesignInfo((222, 140), (670, 444), (77, 86))), close]",
         false, 0},
        {SS::BACK_SEGMENTATION, VS::RUNNING, segmentationBack, false, 0},
        {SS::BACK_SEGMENTATION, VS::WAITING_FOR_INPUT,
         "[KavriPreviewCardViewOverlay(orch.segmentationService, false, orch.manualClassificationService), close]",
         false, 0},
        {SS::BACK_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
         "KavriSegmentationDocumentImageCaptureComposite(orch.segmentationService, "
         "orch.manualClassificationService, " +
             segmentationBack + ")",
         false, 0},
        {SS::FRONT_OCR, VS::RUNNING,
         "KavriOCRCompositeOverlay(orch.ocrService, orch.manualClassificationService, FRONT_OCR, "
         "\"text(kavri_platform_ocr_v4_instruction_frontside_title)\", "
         "\"text(kavri_platform_ocr_v4_instruction_frontside_message)\")",
         false, 0},
        {SS::FRONT_OCR, VS::SUCCESS,
         "[KavriLastSuccessTrackingCardOverlay(), KavriSuccessMessageBottomViewOverlay("
         "\"text(kavri_platform_ocr_v4_instruction_frontside_message_success)\")]",
         true, 3.0},
        {SS::BACK_OCR, VS::RUNNING,
         "KavriOCRCompositeOverlay(orch.ocrService, orch.manualClassificationService, BACK_OCR, "
         "\"text(kavri_platform_ocr_v4_instruction_backside_title)\", "
         "\"text(kavri_platform_ocr_v4_instruction_backside_message)\")",
         false, 0},
        {SS::BACK_OCR, VS::SUCCESS,
         "[KavriLastSuccessTrackingCardOverlay(), KavriSuccessMessageBottomViewOverlay("
         "\"text(kavri_platform_ocr_v4_instruction_backside_message_success)\")]",
         true, 3.0},
        {SS::OCR_CONFIRMATION, VS::STARTED,
         "[KavriOCRConfirmationOverlay(orch.ocrService, orch.ocrConfirmationService), close]", false, 0},
        {SS::OCR_CONFIRMATION, VS::FAILURE, "close", false, 0},
        {SS::SHOW_FACETEC_INSTRUCTION, VS::STARTED, "[KavriFacetecInstructionCompositeOverlayView(), close]", false, 0},
        {SS::SHOW_FACETEC_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::STARTED, "[KavriSelfieInstructionCompositeOverlayView(), close]",
         false, 0},
        {SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED,
         "KavriFrontalFaceComparisonCompositeOverlay(orch.faceComparisonService)", false, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT,
         "[KavriSelfiePreviewManualOverlayView(orch.faceComparisonService, false), close]", true, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS,
         "KavriSelfieSuccessCompositeOverlayView(orch.faceComparisonService)", true, 2.0},
        {SS::FACE_COMPARISON, VS::SUCCESS, "KavriSelfieSuccessCompositeOverlayView(orch.faceComparisonService)", true,
         2.0},
        {SS::SHOW_LIVENESS_INSTRUCTION, VS::STARTED, "[KavriLivenessInstructionViewOverlay(), close]", false, 0},
        {SS::SHOW_LIVENESS_INSTRUCTION, VS::RUNNING, "close", false, 0},
        // w: the configuration's default of 3000 ms.
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING,
         "KavriPrepareLivenessFaceMaskViewV2Overlay(LEFT, 3)", true, 3.0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RUNNING,
         "KavriLivenessCompositeOverlay(orch.livenessDetectionService, LEFT)", false, 0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING,
         "KavriPrepareLivenessFaceMaskViewV2Overlay(RIGHT, 3)", true, 3.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RUNNING,
         "KavriLivenessCompositeOverlay(orch.livenessDetectionService, RIGHT)", false, 0},
        {SS::FACE_LIVENESS, VS::STOPPED, "KavriResultProgressOverlay()", false, 0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, livenessSuccess, true, 2.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, livenessSuccess, true, 2.0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, livenessSuccess, true, 2.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, livenessSuccess, true, 2.0},
        {SS::SHOW_FRONT_SECURITY_INSTRUCTION, VS::STARTED,
         "[KavriSecurityInstructionCardOverlay(\"anim(security)\", "
         "\"text(kavri_platform_securityfeature_v4_instruction_title)\", "
         "\"text(kavri_platform_securityfeature_v4_instruction_message)\", "
         "\"text(kavri_platform_securityfeature_v4_instruction_startButton)\", "
         "CardDesignInfo((405, 260), (670, 444), (64, 125))), close]",
         false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::STARTED, "KavriSecurityCompositeOverlay(orch.securityService)", false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::WAITING_FOR_INPUT, "KavriSecurityProcessingCardOverlay(orch.securityService)",
         false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::SUCCESS,
         "[KavriLastSuccessTrackingCardOverlay(), KavriSuccessMessageBottomViewOverlay("
         "\"text(kavri_platform_securityfeature_v4_message_success)\"), close]",
         true, 3.0},
        {SS::FRONT_SECURITY_FEATURE, VS::FAILURE, "close", false, 0},
        {SS::PROCESSING_DATA, VS::STARTED,
         "KavriResultOverlay(true, false, \"text(kavri_platform_finish_pending)\", true)", false, 0},
        {SS::PROCESS_FAILED, VS::STARTED,
         "KavriResultOverlay(false, true, \"text(kavri_platform_finish_pending)\", false)", false, 0},
        {SS::FINISHED, VS::STARTED, "KavriFinishOverlay(true)", false, 0},
    };
    // Keeps the count check below from passing after rows were removed from this table.
    ASSERT_EQ(rows.size(), 51u);
    size_t entries = 0;
    // Adds up the entries of every session. Since every row is found, an equal total means the
    // table holds no pair beyond these rows.
    for (const auto& [session, cells] : presenter->table()) entries += cells.size();
    EXPECT_EQ(entries, rows.size());  // no pair beyond the rows below

    std::set<const KavriOverlayView*> overlays;
    std::vector<const KavriOverlayView*> closes;
    for (const auto& row : rows) {
        // The where text names the failing pair in each expectation below.
        const auto entry = presenter->entryFor(row.session, row.service);
        const std::string where = std::string(rawValue(row.session)) + "/" + std::string(rawValue(row.service));
        ASSERT_TRUE(entry) << where;
        EXPECT_EQ(describe(*arguments, entry->overlay), row.overlay) << where;
        EXPECT_EQ(entry->blocking, row.blocking) << where;
        EXPECT_DOUBLE_EQ(entry->expiring, row.expiry) << where;
        // Each overlay's weak presenter reference must point back to the presenter that owns the
        // table.
        EXPECT_EQ(entry->overlay->presenter.lock(), presenter) << where;
        // Every entry holds its own overlay object, even where two cells read the same.
        EXPECT_TRUE(overlays.insert(entry->overlay.get()).second) << where << " registered twice";
        // Close overlays from all entries are gathered to check below that none is shared.
        collectCloseOverlays(entry->overlay, closes);
    }
    // The capture, security-feature, analysing and head-turn screens hold a close button each.
    EXPECT_EQ(std::set<const KavriOverlayView*>(closes.begin(), closes.end()).size(), 31u);
    // Both counts being equal means no close overlay is shared between entries or nested twice.
    EXPECT_EQ(closes.size(), 31u);
    // The front reading screen has entries only for RUNNING and SUCCESS, not STARTED.
    EXPECT_FALSE(presenter->entryFor(SS::FRONT_OCR, VS::STARTED));
    // Front classification has no entry of its own; FRONT_MANUAL_CLASSIFICATION is the state that
    // carries the classification overlay.
    EXPECT_FALSE(presenter->entryFor(SS::FRONT_CLASSIFICATION, VS::STARTED));

    // The analysing card repeats the last card under its own message, with a close button.
    auto analysing = std::dynamic_pointer_cast<KavriCompositeOverlay>(
        presenter->entryFor(SS::FRONT_SECURITY_FEATURE, VS::WAITING_FOR_INPUT)->overlay);
    // The entry's cell is written as a bare class name, so its parts are checked one by one here.
    ASSERT_TRUE(analysing);
    std::vector<std::string> children;
    // Children are written as bare class names, so the tracking card and message view were made
    // without the factory.
    for (const auto& child : analysing->children()) children.push_back(describe(*arguments, child));
    EXPECT_EQ(children, (std::vector<std::string>{"KavriLastSuccessTrackingCardOverlay",
                                                  "KavriMessageBottomViewOverlay", "close"}));
}

TEST_F(PresenterTableTest, ReadingScreensHoldTheTextsAnimationAndDesignOfTheirSide) {
    // Returns null for an overlay that is not a composite; at() throws if the composite has fewer
    // children than the index.
    auto child = [&](SS session, VS service, size_t index) {
        auto composite = std::dynamic_pointer_cast<KavriCompositeOverlay>(overlayOf(session, service));
        return composite ? composite->children().at(index) : nullptr;
    };
    struct Side {
        SS instruction;
        std::string side;  // in the text keys
        std::string animation;
        double paddingRight;
        SS reading;
    };
    // The two sides differ only in key side, animation, right padding (104 front, 86 back) and
    // states; the other design sizes are the same.
    for (const auto& c : {Side{SS::SHOW_FRONT_OCR_INSTRUCTION, "frontside", "anim(front)", 104, SS::FRONT_OCR},
                          Side{SS::SHOW_BACK_OCR_INSTRUCTION, "backside", "anim(back)", 86, SS::BACK_OCR}}) {
        SCOPED_TRACE(c.side);
        const std::string key = "kavri_platform_ocr_v4_instruction_" + c.side;
        // The instruction card is the first child, ahead of the close button.
        auto card = std::dynamic_pointer_cast<KavriOCRInstructionCardOverlay>(child(c.instruction, VS::STARTED, 0));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->sessionState, c.instruction);
        EXPECT_EQ(card->title, "text(" + key + "_title)");
        EXPECT_EQ(card->message, "text(" + key + "_message)");
        EXPECT_EQ(card->actionMessage, "text(" + key + "_okButton)");
        EXPECT_EQ(card->fileOrUrlImage, c.animation);
        ASSERT_TRUE(card->designCardInfo);
        EXPECT_EQ(card->designCardInfo->cardSize, (platform::Size{222, 140}));
        EXPECT_EQ(card->designCardInfo->cardFrameSize, (platform::Size{670, 444}));
        EXPECT_EQ(card->designCardInfo->cardPadding.top, 77);
        EXPECT_EQ(card->designCardInfo->cardPadding.right, c.paddingRight);
        // The success message is the second child, after the last-success tracking card.
        auto success =
            std::dynamic_pointer_cast<KavriSuccessMessageBottomViewOverlay>(child(c.reading, VS::SUCCESS, 1));
        ASSERT_TRUE(success);
        EXPECT_EQ(success->message, "text(" + key + "_message_success)");
    }
}

TEST_F(PresenterTableTest, EachCaptureCompositeShowsTheSegmentationCompositeOfItsSide) {
    for (const auto& [capture, segmentation] : {std::pair{SS::FRONT_DOCUMENT_IMAGE_CAPTURE, SS::FRONT_SEGMENTATION},
                                                std::pair{SS::BACK_DOCUMENT_IMAGE_CAPTURE, SS::BACK_SEGMENTATION}}) {
        auto screen =
            std::dynamic_pointer_cast<KavriSegmentationDocumentImageCaptureComposite>(overlayOf(capture, VS::STARTED));
        ASSERT_TRUE(screen);
        // Pointer equality: the capture screen wraps the very object the segmentation entry shows,
        // not a copy.
        EXPECT_EQ(screen->normalFlowOverlay, overlayOf(segmentation, VS::RUNNING));
    }
    // Each side has its own segmentation composite.
    EXPECT_NE(overlayOf(SS::FRONT_SEGMENTATION, VS::RUNNING), overlayOf(SS::BACK_SEGMENTATION, VS::RUNNING));
}

// Rebuilds the presenter after clearing the stores, so each argument must be looked up when the
// presenter is built, not stored earlier.
TEST_F(PresenterTableTest, ArgumentsComeFromTheTextsAnimationsAndServicesOfTheMoment) {
    KavriTextService::shared().reset();
    KavriAnimationAssets::reset();
    // Only the front title exists now, imported under the dotted key, which the presenter's
    // underscore key finds.
    KavriTextService::shared().importTexts({{"kavri.platform.ocr.v4.instruction.frontside.title", "Front side"}});
    presenter->shutdown();
    // 2500 ms of waiting time is passed for the liveness preparation screens.
    presenter = makePresenter(2500);

    auto composite =
        std::dynamic_pointer_cast<KavriCompositeOverlay>(overlayOf(SS::SHOW_FRONT_SECURITY_INSTRUCTION, VS::STARTED));
    ASSERT_TRUE(composite);
    auto security = std::dynamic_pointer_cast<KavriSecurityInstructionCardOverlay>(composite->children()[0]);
    ASSERT_TRUE(security);
    EXPECT_EQ(security->fileOrUrlImage, "security_feature_instruction");  // the built-in animation
    ASSERT_TRUE(security->designCardInfo);
    EXPECT_EQ(security->designCardInfo->cardSize, (platform::Size{405, 260}));
    EXPECT_EQ(security->designCardInfo->cardPadding.right, 125);
    auto capture =
        std::dynamic_pointer_cast<KavriSegmentationCompositeOverlay>(overlayOf(SS::FRONT_SEGMENTATION, VS::RUNNING));
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->sessionState, SS::FRONT_SEGMENTATION);
    EXPECT_EQ(capture->title, "Front side");
    // A key without text comes back unchanged, in the underscore form the presenter asks with.
    EXPECT_EQ(capture->message, "kavri_platform_ocr_v2_frontside_initial");
    // The sending-results screen and the failed session's screen: result, button, text, face.
    for (const auto& [state, result, button, processing] :
         {std::tuple{SS::PROCESSING_DATA, true, false, true}, std::tuple{SS::PROCESS_FAILED, false, true, false}}) {
        auto screen = std::dynamic_pointer_cast<KavriResultOverlay>(overlayOf(state, VS::STARTED));
        ASSERT_TRUE(screen) << rawValue(state);
        EXPECT_EQ(screen->result, result);
        EXPECT_EQ(screen->showButton, button);
        // Both result screens use the same missing key, so each shows the raw key.
        EXPECT_EQ(screen->text, "kavri_platform_finish_pending");
        EXPECT_EQ(screen->isProcessing, processing);
    }
    // Dereferenced unchecked; a FINISHED entry of another type would crash the test rather than
    // fail it.
    EXPECT_TRUE(std::dynamic_pointer_cast<KavriFinishOverlay>(overlayOf(SS::FINISHED, VS::STARTED))->result);

    // The liveness preparation time is the screens' display time and the entries' expiry.
    for (const auto& [side, orientation] :
         {std::pair{SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, LivenessOrientation::LEFT},
          std::pair{SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, LivenessOrientation::RIGHT}}) {
        const auto entry = presenter->entryFor(side, VS::PREPARE_FOR_RUNNING);
        // 2500 ms becomes 2.5 seconds of expiry.
        EXPECT_DOUBLE_EQ(entry->expiring, 2.5);
        EXPECT_TRUE(entry->blocking);
        auto prepare = std::dynamic_pointer_cast<KavriPrepareLivenessFaceMaskViewV2Overlay>(entry->overlay);
        ASSERT_TRUE(prepare);
        EXPECT_EQ(prepare->orientation, orientation);
        EXPECT_DOUBLE_EQ(prepare->displayTime, 2.5);
        auto capture = std::dynamic_pointer_cast<KavriLivenessCompositeOverlay>(overlayOf(side, VS::RUNNING));
        ASSERT_TRUE(capture);
        // The head-turn mask is the first child of the liveness composite and carries the side's
        // orientation.
        auto turn = std::dynamic_pointer_cast<KavriLivenessFaceMaskViewV2Overlay>(capture->children().at(0));
        ASSERT_TRUE(turn);
        EXPECT_EQ(turn->livenessOrientation, orientation);
        // Two success screens per side, distinct objects with the same text.
        const auto received =
            std::dynamic_pointer_cast<KavriLivenessSuccessViewOverlay>(overlayOf(side, VS::RESPONSE_RECEIVED));
        const auto waiting =
            std::dynamic_pointer_cast<KavriLivenessSuccessViewOverlay>(overlayOf(side, VS::WAITING_FOR_INPUT));
        ASSERT_TRUE(received && waiting);
        // The two success screens must be separate objects even though their text is the same.
        EXPECT_NE(received, waiting);
        EXPECT_EQ(received->message, "kavri_platform_liveness_v4_success_message");
        EXPECT_EQ(waiting->message, received->message);
    }
    // The server's waiting time is held to 0 … one hour before it becomes a time on the clock.
    for (const auto& [waitMillis, seconds] : {std::pair{int64_t{0}, 0.0}, std::pair{int64_t{-1}, 0.0},
                                              std::pair{std::numeric_limits<int64_t>::max(), 3600.0}}) {
        // Each presenter is shut down before it is replaced with one built from the next waiting
        // time.
        presenter->shutdown();
        presenter = makePresenter(waitMillis);
        const auto entry = presenter->entryFor(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING);
        // 0 ms gives 0; -1 ms is raised to 0; the largest int64 value is capped at 3600 seconds
        // instead of overflowing.
        EXPECT_DOUBLE_EQ(entry->expiring, seconds) << waitMillis;
        EXPECT_DOUBLE_EQ(
            std::dynamic_pointer_cast<KavriPrepareLivenessFaceMaskViewV2Overlay>(entry->overlay)->displayTime, seconds)
            << waitMillis;
    }
    // Clears the single imported text here as well, though TearDown resets the store again.
    KavriTextService::shared().reset();
}

}  // namespace
}  // namespace kavri
