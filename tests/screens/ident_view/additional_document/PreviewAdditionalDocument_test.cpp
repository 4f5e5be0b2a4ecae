/*
 * Tests the additional-document preview overlay in its three modes. The two-argument overlay is
 * the plain preview, a third `confirmation` argument gives confirmation mode and a third `finish`
 * argument gives success mode. Each test opens a component of one document type through the
 * fixture and drives the capture service to a photo. It then builds the overlay, shows it against
 * one service and checks the controls, the sent requests and the analytics events. The capture
 * must reach a photo before the overlay is shown, because the overlay's image comes from it. A
 * local helper reads the quantisation tables from the sent JPEG's header so the encoding quality
 * can be checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AdditionalDocumentScreensFixture.hpp"
#include "AnalyticsCapture.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/additional_document/KavriPreviewAdditionalDocumentViewOverlay.hpp"

namespace kavri {
namespace {

/// The quantisation values of every table of a baseline JPEG (the DQT segments).
std::vector<int> quantisationValues(const std::vector<uint8_t>& jpeg) {
    std::vector<int> values;
    // Every JPEG starts with the two-byte start-of-image marker, so the first segment header is at
    // offset 2.
    size_t at = 2;  // after the start-of-image marker
    // The loop ends when a whole marker plus length no longer fits, or when the byte at `at` is
    // not a marker prefix.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        // The big-endian length counts its own two bytes but not the marker, so a segment spans 2
        // + length bytes. For example, a table segment at 2 with length 0x0043 (67) puts the next
        // marker at 71.
        const size_t length = (size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        // The loop also stops on a segment that claims more bytes than the buffer holds.
        if (marker == 0xDA || at + 2 + length > jpeg.size()) break;  // the image data begins
        if (marker == 0xDB) {
            // One quantisation segment may carry several tables one after another, each led by a
            // precision/id byte.
            for (size_t table = at + 4; table < at + 2 + length;) {
                // The high nibble of that byte is the precision: zero means 8-bit entries and
                // nonzero means 16-bit entries.
                const bool sixteenBit = (jpeg[table] >> 4) != 0;
                ++table;
                // Each table has 64 entries, so an 8-bit table takes 65 bytes with its header byte
                // and a 16-bit table takes 129.
                for (int i = 0; i < 64; ++i, table += sixteenBit ? 2 : 1) {
                    // 16-bit entries are big-endian.
                    values.push_back(sixteenBit ? (jpeg[table] << 8 | jpeg[table + 1]) : jpeg[table]);
                }
            }
        }
        at += 2 + length;
    }
    return values;
}

// Adds helpers that bring the capture service and overlay into each mode's starting state.
class AdditionalDocumentPreviewTest : public test::AdditionalDocumentScreensTest {
protected:
    /// The user took the photo (the capture service waits for the preview's answer).
    void takePhoto() {
        startCaptureWithFrame();
        // `previewPhoto` holds the photo and leaves the service waiting for the preview's answer
        // instead of sending right away.
        capture->previewPhoto();
        ASSERT_EQ(capture->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    }
    /// The capture preview, shown for the photo taken.
    std::shared_ptr<KavriPreviewAdditionalDocumentViewOverlay> shownPreview() {
        // Only the start and capture services are passed, which gives the plain preview mode.
        auto screen = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture);
        show(*screen, capture);
        return screen;
    }
    /// The server's id for the sent photo arrives.
    void photoReceived(int id) {
        using namespace wire;
        // The reply carries a one-entry map holding `image_id`, which the confirmation request
        // later echoes back.
        capture->processResult(test::stepReply("ADDITIONAL_DOCUMENT_IMAGE_CAPTURE", "DOCUMENT_IMAGE_CONFIRMATION",
                                               map(1) + kv("image_id", fixint(id))));
    }
    // Checks the continue button and the retake container together, since every test checks them
    // in pairs.
    static void expectControls(const KavriPreviewAdditionalDocumentViewOverlay& screen, bool continueEnabled,
                               bool retakeEnabled) {
        EXPECT_EQ(screen.bottomView->continueButton->isEnabled(), continueEnabled);
        EXPECT_EQ(screen.bottomView->retakeContainerView->isEnabled(), retakeEnabled);
    }
};

TEST_F(AdditionalDocumentPreviewTest, ContinueSendsThePhotoAsAJpegOfTheHighestQuality) {
    openComponent("utilityBill");
    takePhoto();
    // The capture starts after the photo, so only events from the preview onward are recorded.
    test::AnalyticsCapture analytics;
    auto screen = shownPreview();
    expectControls(*screen, true, true);
    auto image = screen->previewImageView.lock();
    ASSERT_TRUE(image && image->image());
    // The image view is the first subview, so every other control lies above it.
    EXPECT_EQ(screen->view->subviews().front(), image);
    EXPECT_EQ(image->image()->size(), (platform::Size{1080, 1920}));

    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->continueButton));
    // Lets the queued encoding and sending finish before the sent photos are read.
    runUntilIdle();
    const auto photos = sentPhotos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]->state, SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    // The photo sent is the encoded JPEG, which the helper walks for its tables.
    const auto values = quantisationValues(photos[0]->data->documentImage);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values, std::vector<int>(values.size(), 1)) << "quality 1.0 leaves every coefficient unscaled";
    // Once the photo is sent, both controls turn off and the loading animation is shown until an
    // answer arrives.
    expectControls(*screen, false, false);
    EXPECT_TRUE(screen->isShowingLoading());
    EXPECT_EQ(
        analytics.events(),
        (std::vector<std::string>{"Document Preview started*", "Additional_Document_Image_Preview screen shown",
                                  "Additional_Document_Image_Preview _Continue button", "Document Preview finished*"}));

    // The continue does not test the channel, but its button follows it; the retake stays off.
    postConnection(false);
    // With the channel down, the continue button is dimmed to 0.3.
    EXPECT_DOUBLE_EQ(screen->bottomView->continueButton->alpha(), 0.3);
    postConnection(true);
    expectControls(*screen, true, false);
    EXPECT_DOUBLE_EQ(screen->bottomView->continueButton->alpha(), 1.0);
    // After reconnecting, continue is live again and a second tap sends a second photo.
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->continueButton));
    EXPECT_EQ(sentPhotos().size(), 2u);
}

// Retake returns the service to `STARTED`, clears the held image and sends nothing.
TEST_F(AdditionalDocumentPreviewTest, RetakeDropsThePhotoAndReturnsToCapturing) {
    openComponent("bankDocument");
    takePhoto();
    auto screen = shownPreview();
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->retakeContainerView));
    EXPECT_EQ(capture->getOwnState(), ServiceState::STARTED);
    EXPECT_FALSE(capture->capturedImage());
    EXPECT_TRUE(sender->sent().empty());
}

TEST_F(AdditionalDocumentPreviewTest, ConfirmationModeConfirmsAtShowAndItsControlsDoNothing) {
    openComponent("utilityBill");
    startCaptureWithFrame();
    // `capturePhoto` sends the photo straight away, which is what a confirmation step follows.
    capture->capturePhoto();
    // The server's id, 17, is what the confirmation must carry.
    photoReceived(17);
    confirmation->start(SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    test::AnalyticsCapture analytics;
    // Passing the confirmation service selects confirmation mode.
    auto screen = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, confirmation);
    show(*screen, confirmation);

    // The photo is the first sent request, so the confirmation is at index 1.
    auto request = sender->request<DocumentImageConfirmationRequest>(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->data->imageId, 17);
    // The confirmation is sent at show with `accept` set, before any user input.
    EXPECT_TRUE(request->data->accept);
    expectControls(*screen, false, false);
    EXPECT_TRUE(screen->isShowingLoading());
    ASSERT_TRUE(screen->previewImageView.lock()->image()) << "the photo the server received";

    // `sendActions` fires the handlers directly, even though both controls are disabled.
    screen->bottomView->retakeContainerView->sendActions(platform::touchUpInside);
    screen->bottomView->continueButton->sendActions(platform::touchUpInside);
    postConnection(false);
    postConnection(true);
    // Neither the taps nor the reconnect add a request, so the count stays at the photo plus the
    // confirmation.
    EXPECT_EQ(sender->sent().size(), 2u);
    EXPECT_TRUE(capture->capturedImage());
    expectControls(*screen, false, false);
    // Button events are still logged although they do nothing. This mode logs no "started" or
    // "shown" event, only "finished".
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"Additional_Document_Image_Preview _Retake button",
                                                            "Additional_Document_Image_Preview _Continue button",
                                                            "Document Preview finished*"}));
}

TEST_F(AdditionalDocumentPreviewTest, SuccessModeLightsEveryCornerUnderTheCheckMark) {
    // A server text for the success key lets the test see which message the bottom view shows.
    KavriTextService::shared().importTexts({{"kavri.platform.documentcapture.v2.success.message", "Done"}});
    openComponent("utilityBill");
    startCaptureWithFrame();
    capture->capturePhoto();
    // Passing the finish service selects success mode.
    auto screen = std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, finish);
    show(*screen, finish);
    // In this mode the mask is a transparent card with all four corners highlighted.
    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(screen->maskView.lock());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isLeftTopCornerHighlighted && card->isLeftBottomCornerHighlighted &&
                card->isRightTopCornerHighlighted && card->isRightBottomCornerHighlighted);
    EXPECT_EQ(screen->bottomView->messageView->text(), "Done");
    EXPECT_TRUE(screen->checkedMarkAnimationView());
    ASSERT_TRUE(screen->previewImageView.lock()->image());
    expectControls(*screen, false, false);
    // A reconnect does not bring the controls back in success mode.
    postConnection(true);
    expectControls(*screen, false, false);
}

TEST_F(AdditionalDocumentPreviewTest, OnlyTheDrivingLicenceKeepsTheCardShapedHoleInEveryMode) {
    // The driving licence keeps a card-shaped hole, while the utility bill gets a square one.
    for (const auto& [type, square] : {std::pair{"driversLicense", false}, std::pair{"utilityBill", true}}) {
        SCOPED_TRACE(type);
        openComponent(type);
        startCaptureWithFrame();
        const std::shared_ptr<KavriPreviewAdditionalDocumentViewOverlay> modes[] = {
            std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture),
            std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, confirmation),
            std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(start, capture, finish)};
        // All three modes are shown against the capture service, so the hole depends only on the
        // document type.
        for (const auto& screen : modes) {
            show(*screen, capture);
            EXPECT_EQ(holeIsSquare(*screen), square);
            // Hides each overlay before the next so only one is on screen at a time.
            hide(*screen);
        }
    }
}

}  // namespace
}  // namespace kavri
