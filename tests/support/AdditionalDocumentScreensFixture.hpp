#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "networking/websockets/AddDocumentImageCaptureRequest.hpp"
#include "screens/ident_view/base_view/KavriTransparentCardView.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriDocumentInstructionsService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "tests/services/StepServiceFixtures.hpp"
#include "tests/support/SegmentationScreens.hpp"

namespace kavri::test {

/// The document component's services on the recording channel and the fake camera of the
/// capture screens' fixture; the camera's frames come from the synthetic document scene.
class AdditionalDocumentScreensTest : public SegmentationScreensTest {
protected:
    void TearDown() override {
        KavriStartDocumentComponentService::typeOfDocument().clear();
        SegmentationScreensTest::TearDown();
    }

    /// The server opens a component of `type` (its "document_type" as sent).
    void openComponent(const std::string& type) {
        using namespace wire;
        start->processResult(test::stepReply(
            "START_DOCUMENT_COMPONENT", "SHOW_DOCUMENT_INSTRUCTION",
            map(3) + kv("document_type", str(type)) + kv("height_ratio", fixint(4)) + kv("width_ratio", fixint(3))));
    }
    /// The capture step runs and the camera has delivered a frame.
    void startCaptureWithFrame() {
        capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
        dataCenter->pushNewImage(cameraFrame(++stills));
        runUntilIdle();
    }
    /// The photos sent so far.
    std::vector<std::shared_ptr<const AddDocumentImageCaptureRequest>> sentPhotos() const {
        std::vector<std::shared_ptr<const AddDocumentImageCaptureRequest>> photos;
        for (const auto& request : sender->sent()) {
            if (auto photo = std::dynamic_pointer_cast<const AddDocumentImageCaptureRequest>(request)) {
                photos.push_back(photo);
            }
        }
        return photos;
    }
    /// Whether the hole of `overlay`'s card is square (as wide as the card's, as high as wide).
    template <typename Overlay>
    static bool holeIsSquare(const Overlay& overlay) {
        const auto hole = overlay.maskRect();
        EXPECT_GT(hole.width(), 0);
        return hole.height() == hole.width();
    }

    std::shared_ptr<KavriStartDocumentComponentService> start =
        std::make_shared<KavriStartDocumentComponentService>(sender);
    std::shared_ptr<KavriDocumentInstructionsService> instructions =
        std::make_shared<KavriDocumentInstructionsService>(sender, nullptr, camera);
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> capture =
        std::make_shared<KavriAdditionalDocumentImageCaptureService>(sender, dataCenter, camera);
    std::shared_ptr<KavriDocumentImageConfirmationService> confirmation =
        std::make_shared<KavriDocumentImageConfirmationService>(sender, capture);
    std::shared_ptr<KavriFinishDocumentComponentService> finish =
        std::make_shared<KavriFinishDocumentComponentService>(sender);
};

}  // namespace kavri::test
