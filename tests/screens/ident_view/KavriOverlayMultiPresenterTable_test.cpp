#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>
#include <typeinfo>

#include "PresenterTestSupport.hpp"
#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/finish/KavriResultOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;

/// A table row as the tests see it: the overlay's class (a recording overlay's name,
/// a screen's class) and, for a plain composite, its children's in order.
std::string describe(const std::shared_ptr<KavriOverlayView>& overlay) {
    if (auto recording = std::dynamic_pointer_cast<test::RecordingOverlay>(overlay)) return recording->name;
    if (std::dynamic_pointer_cast<KavriAbortOverlay>(overlay)) return "close";
    if (auto composite = std::dynamic_pointer_cast<KavriCompositeOverlay>(overlay);
        composite && typeid(*composite) == typeid(KavriCompositeOverlay)) {
        std::string text = "[";
        for (const auto& child : composite->children()) text += (text.size() > 1 ? ", " : "") + describe(child);
        return text + "]";
    }
    return overlay->className();
}

void collectCloseOverlays(const std::shared_ptr<KavriOverlayView>& overlay, std::vector<const KavriOverlayView*>& out) {
    if (std::dynamic_pointer_cast<KavriAbortOverlay>(overlay)) out.push_back(overlay.get());
    if (auto composite = std::dynamic_pointer_cast<KavriCompositeOverlay>(overlay)) {
        for (const auto& child : composite->children()) collectCloseOverlays(child, out);
    }
}

using PresenterTableTest = test::PresenterTest;

TEST_F(PresenterTableTest, EveryRowWithItsOverlayBlockingAndExpiry) {
    struct Row {
        SS session;
        VS service;
        std::string overlay;
        bool blocking;
        double expiry;
    };
    const std::vector<Row> rows = {
        {SS::START_DOCUMENT_COMPONENT, VS::STARTED, "close", false, 0},
        {SS::SHOW_DOCUMENT_INSTRUCTION, VS::STARTED, "[KavriInstructionAdditionalDocumentViewOverlay, close]", false,
         0},
        {SS::SHOW_DOCUMENT_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::SUBMIT_DOCUMENT_DATA_INPUT, VS::STARTED, "[KavriDocumentDataInputOverlay, close]", false, 0},
        {SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
         "[KavriCaptureAdditionalDocumentViewOverlay, KavriFlashlightOverlay, close]", false, 0},
        {SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::WAITING_FOR_INPUT,
         "[KavriPreviewAdditionalDocumentViewOverlay, close]", false, 0},
        {SS::DOCUMENT_IMAGE_CONFIRMATION, VS::STARTED, "[KavriPreviewAdditionalDocumentViewOverlay, close]", false, 0},
        {SS::FINISH_DOCUMENT_COMPONENT, VS::SUCCESS, "[KavriPreviewAdditionalDocumentViewOverlay]", true, 3.0},
        {SS::SHOW_FRONT_OCR_INSTRUCTION, VS::STARTED, "[instruction SHOW_FRONT_OCR_INSTRUCTION, close]", false, 0},
        {SS::FRONT_MANUAL_CLASSIFICATION, VS::STARTED, "[KavriClassificationV2Overlay, close]", false, 0},
        {SS::FRONT_MANUAL_CLASSIFICATION, VS::RUNNING, "close", false, 0},
        {SS::FRONT_SEGMENTATION, VS::RUNNING, "KavriSegmentationCompositeOverlay", false, 0},
        {SS::FRONT_SEGMENTATION, VS::WAITING_FOR_INPUT, "[KavriPreviewCardViewOverlay, close]", false, 0},
        {SS::FRONT_DOCUMENT_IMAGE_CAPTURE, VS::STARTED, "KavriSegmentationDocumentImageCaptureComposite", false, 0},
        {SS::SHOW_BACK_OCR_INSTRUCTION, VS::STARTED, "[instruction SHOW_BACK_OCR_INSTRUCTION, close]", false, 0},
        {SS::BACK_SEGMENTATION, VS::RUNNING, "KavriSegmentationCompositeOverlay", false, 0},
        {SS::BACK_SEGMENTATION, VS::WAITING_FOR_INPUT, "[KavriPreviewCardViewOverlay, close]", false, 0},
        {SS::BACK_DOCUMENT_IMAGE_CAPTURE, VS::STARTED, "KavriSegmentationDocumentImageCaptureComposite", false, 0},
        {SS::FRONT_OCR, VS::RUNNING, "ocr FRONT_OCR", false, 0},
        {SS::FRONT_OCR, VS::SUCCESS, "[successCard, KavriSuccessMessageBottomViewOverlay]", true, 3.0},
        {SS::BACK_OCR, VS::RUNNING, "ocr BACK_OCR", false, 0},
        {SS::BACK_OCR, VS::SUCCESS, "[successCard, KavriSuccessMessageBottomViewOverlay]", true, 3.0},
        {SS::OCR_CONFIRMATION, VS::STARTED, "[KavriOCRConfirmationOverlay, close]", false, 0},
        {SS::OCR_CONFIRMATION, VS::FAILURE, "close", false, 0},
        {SS::SHOW_FACETEC_INSTRUCTION, VS::STARTED, "[facetecInstruction, close]", false, 0},
        {SS::SHOW_FACETEC_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::STARTED, "[KavriSelfieInstructionCompositeOverlayView, close]",
         false, 0},
        {SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED, "KavriFrontalFaceComparisonCompositeOverlay", false, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, "[selfiePreview, close]", true, 0},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS, "selfieSuccess", true, 2.0},
        {SS::FACE_COMPARISON, VS::SUCCESS, "selfieSuccess", true, 2.0},
        {SS::SHOW_LIVENESS_INSTRUCTION, VS::STARTED, "[KavriLivenessInstructionViewOverlay, close]", false, 0},
        {SS::SHOW_LIVENESS_INSTRUCTION, VS::RUNNING, "close", false, 0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING, "KavriPrepareLivenessFaceMaskViewV2Overlay",
         true, 3.0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RUNNING, "KavriLivenessCompositeOverlay", false, 0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING, "KavriPrepareLivenessFaceMaskViewV2Overlay",
         true, 3.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RUNNING, "KavriLivenessCompositeOverlay", false, 0},
        {SS::FACE_LIVENESS, VS::STOPPED, "KavriResultProgressOverlay", false, 0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, "KavriLivenessSuccessViewOverlay", true, 2.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, "KavriLivenessSuccessViewOverlay", true, 2.0},
        {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, "KavriLivenessSuccessViewOverlay", true, 2.0},
        {SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, "KavriLivenessSuccessViewOverlay", true, 2.0},
        {SS::SHOW_FRONT_SECURITY_INSTRUCTION, VS::STARTED, "[KavriSecurityInstructionCardOverlay, close]", false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::STARTED, "KavriSecurityCompositeOverlay", false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::WAITING_FOR_INPUT, "KavriSecurityProcessingCardOverlay", false, 0},
        {SS::FRONT_SECURITY_FEATURE, VS::SUCCESS, "[successCard, KavriSuccessMessageBottomViewOverlay, close]", true,
         3.0},
        {SS::FRONT_SECURITY_FEATURE, VS::FAILURE, "close", false, 0},
        {SS::PROCESSING_DATA, VS::STARTED, "KavriResultOverlay", false, 0},
        {SS::PROCESS_FAILED, VS::STARTED, "KavriResultOverlay", false, 0},
        {SS::FINISHED, VS::STARTED, "KavriFinishOverlay", false, 0},
    };
    ASSERT_EQ(rows.size(), 51u);
    size_t entries = 0;
    for (const auto& [session, cells] : presenter->table()) entries += cells.size();
    EXPECT_EQ(entries, rows.size());  // no pair beyond the rows below

    std::set<const KavriOverlayView*> overlays;
    std::vector<const KavriOverlayView*> closes;
    for (const auto& row : rows) {
        const auto entry = presenter->entryFor(row.session, row.service);
        const std::string where = std::string(rawValue(row.session)) + "/" + std::string(rawValue(row.service));
        ASSERT_TRUE(entry) << where;
        EXPECT_EQ(describe(entry->overlay), row.overlay) << where;
        EXPECT_EQ(entry->blocking, row.blocking) << where;
        EXPECT_DOUBLE_EQ(entry->expiring, row.expiry) << where;
        EXPECT_EQ(entry->overlay->presenter.lock(), presenter) << where;
        EXPECT_TRUE(overlays.insert(entry->overlay.get()).second) << where << " registered twice";
        collectCloseOverlays(entry->overlay, closes);
    }
    // The capture, security-feature, analysing and head-turn screens hold a close button each.
    EXPECT_EQ(std::set<const KavriOverlayView*>(closes.begin(), closes.end()).size(), 31u);
    EXPECT_EQ(closes.size(), 31u);
    EXPECT_FALSE(presenter->entryFor(SS::FRONT_OCR, VS::STARTED));
    EXPECT_FALSE(presenter->entryFor(SS::FRONT_CLASSIFICATION, VS::STARTED));

    // The analysing card repeats the last card under its own message, with a close button.
    auto analysing = std::dynamic_pointer_cast<KavriCompositeOverlay>(
        presenter->entryFor(SS::FRONT_SECURITY_FEATURE, VS::WAITING_FOR_INPUT)->overlay);
    ASSERT_TRUE(analysing);
    std::vector<std::string> children;
    for (const auto& child : analysing->children()) children.push_back(describe(child));
    EXPECT_EQ(children, (std::vector<std::string>{"KavriLastSuccessTrackingCardOverlay",
                                                  "KavriMessageBottomViewOverlay", "close"}));
}

TEST_F(PresenterTableTest, EachCaptureCompositeShowsTheSegmentationCompositeOfItsSide) {
    for (const auto& [capture, segmentation] : {std::pair{SS::FRONT_DOCUMENT_IMAGE_CAPTURE, SS::FRONT_SEGMENTATION},
                                                std::pair{SS::BACK_DOCUMENT_IMAGE_CAPTURE, SS::BACK_SEGMENTATION}}) {
        auto screen =
            std::dynamic_pointer_cast<KavriSegmentationDocumentImageCaptureComposite>(overlayOf(capture, VS::STARTED));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->normalFlowOverlay, overlayOf(segmentation, VS::RUNNING));
    }
    EXPECT_NE(overlayOf(SS::FRONT_SEGMENTATION, VS::RUNNING), overlayOf(SS::BACK_SEGMENTATION, VS::RUNNING));
}

TEST_F(PresenterTableTest, ArgumentsComeFromTheTextsAnimationsAndServicesOfTheMoment) {
    KavriTextService::shared().reset();
    KavriAnimationAssets::reset();
    KavriTextService::shared().importTexts({{"kavri.platform.ocr.v4.instruction.frontside.title", "Front side"}});
    presenter->shutdown();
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
    EXPECT_EQ(capture->message, "kavri_platform_ocr_v2_frontside_initial");
    // The sending-results screen and the failed session's screen: result, button, text, face.
    for (const auto& [state, result, button, processing] :
         {std::tuple{SS::PROCESSING_DATA, true, false, true}, std::tuple{SS::PROCESS_FAILED, false, true, false}}) {
        auto screen = std::dynamic_pointer_cast<KavriResultOverlay>(overlayOf(state, VS::STARTED));
        ASSERT_TRUE(screen) << rawValue(state);
        EXPECT_EQ(screen->result, result);
        EXPECT_EQ(screen->showButton, button);
        EXPECT_EQ(screen->text, "kavri_platform_finish_pending");
        EXPECT_EQ(screen->isProcessing, processing);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<KavriFinishOverlay>(overlayOf(SS::FINISHED, VS::STARTED))->result);

    // The liveness preparation time is the screens' display time and the entries' expiry.
    for (const auto& [side, orientation] :
         {std::pair{SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, LivenessOrientation::LEFT},
          std::pair{SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, LivenessOrientation::RIGHT}}) {
        const auto entry = presenter->entryFor(side, VS::PREPARE_FOR_RUNNING);
        EXPECT_DOUBLE_EQ(entry->expiring, 2.5);
        EXPECT_TRUE(entry->blocking);
        auto prepare = std::dynamic_pointer_cast<KavriPrepareLivenessFaceMaskViewV2Overlay>(entry->overlay);
        ASSERT_TRUE(prepare);
        EXPECT_EQ(prepare->orientation, orientation);
        EXPECT_DOUBLE_EQ(prepare->displayTime, 2.5);
        auto capture = std::dynamic_pointer_cast<KavriLivenessCompositeOverlay>(overlayOf(side, VS::RUNNING));
        ASSERT_TRUE(capture);
        auto turn = std::dynamic_pointer_cast<KavriLivenessFaceMaskViewV2Overlay>(capture->children().at(0));
        ASSERT_TRUE(turn);
        EXPECT_EQ(turn->livenessOrientation, orientation);
        // Two success screens per side, distinct objects with the same text.
        const auto received =
            std::dynamic_pointer_cast<KavriLivenessSuccessViewOverlay>(overlayOf(side, VS::RESPONSE_RECEIVED));
        const auto waiting =
            std::dynamic_pointer_cast<KavriLivenessSuccessViewOverlay>(overlayOf(side, VS::WAITING_FOR_INPUT));
        ASSERT_TRUE(received && waiting);
        EXPECT_NE(received, waiting);
        EXPECT_EQ(received->message, "kavri_platform_liveness_v4_success_message");
        EXPECT_EQ(waiting->message, received->message);
    }
    // The server's waiting time is held to 0 … one hour before it becomes a time on the clock.
    for (const auto& [waitMillis, seconds] : {std::pair{int64_t{0}, 0.0}, std::pair{int64_t{-1}, 0.0},
                                              std::pair{std::numeric_limits<int64_t>::max(), 3600.0}}) {
        presenter->shutdown();
        presenter = makePresenter(waitMillis);
        const auto entry = presenter->entryFor(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING);
        EXPECT_DOUBLE_EQ(entry->expiring, seconds) << waitMillis;
        EXPECT_DOUBLE_EQ(
            std::dynamic_pointer_cast<KavriPrepareLivenessFaceMaskViewV2Overlay>(entry->overlay)->displayTime, seconds)
            << waitMillis;
    }
    KavriTextService::shared().reset();
}

}  // namespace
}  // namespace kavri
