/*
 * Tests the automatic classification service and the manual classification service built on it.
 * Most tests first run the segmentation fixture's segmentSide to leave a kept side picture.
 * Classification then reads that picture from the segmentation service, scales it and its corners
 * to 540 wide, and sends a ClassificationRequest over the recording sender. Replies are packed
 * reply frames fed to processResult. The manual service sends the user's choice and writes the
 * server's verdict into the classification service's result.
 */
#include "services/KavriClassificationService.hpp"

#include <gtest/gtest.h>

#include "DocumentServiceFakes.hpp"
#include "networking/websockets/ClassificationRequest.hpp"
#include "networking/websockets/ManualClassificationRequest.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri::test {
namespace {

using ::testing::ElementsAre;

// One "classifications" entry: a name and its probability as a 64-bit float.
wire::Bytes classificationEntry(const std::string& name, double probability) {
    using namespace wire;
    return map(2) + kv("classification", str(name)) + kv("probability", f64(probability));
}

// One "document_options" value: a country code and a one-element list of types.
wire::Bytes documentOption(const std::string& code, const std::string& type) {
    using namespace wire;
    return map(2) + kv("country_code", str(code)) + kv("document_types", array(1) + str(type));
}

class ClassificationServiceTest : public SegmentationFixture {
protected:
    void SetUp() override {
        SegmentationFixture::SetUp();
        classification->addObserver(classificationStates);
    }

    // Shares the fixture's sender, segmentation service and camera, so segmentation sends and
    // classification sends land in one list.
    std::shared_ptr<KavriClassificationService> classification =
        std::make_shared<KavriClassificationService>(sender, segmentation, camera);
    std::shared_ptr<StateRecorder> classificationStates = std::make_shared<StateRecorder>();
};

// The front side is 1080 x 1920, with corners given in the 352-wide picture. It is sent at 540 x
// 960 with each corner times 540/352 (about 1.534), e.g. x 352 becomes 540 and y 10 becomes about
// 15.34. Starting calls forceFocusCheck then unfreeze, and JPEG quality is about 60.
TEST_F(ClassificationServiceTest, SendsTheSidesFrameAt540WideWithTheCornersMappedIntoIt) {
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 7, Corners(352, 10, 352, 20, 176, 625, 0, 600));
    segmentSide(SessionState::BACK_SEGMENTATION, 720, 1280, 8, Corners(1, 1, 2, 1, 2, 2, 1, 2));
    // Drops the calls made during segmentation, so only classification's camera calls are checked.
    camera->calls.clear();
    LogCapture log;
    classification->start(SessionState::FRONT_CLASSIFICATION);
    EXPECT_THAT(classificationStates->states(), ElementsAre(ServiceState::STARTED, ServiceState::RUNNING));
    EXPECT_THAT(camera->calls, ElementsAre("forceFocusCheck", "unfreeze"));
    // Two segmentation sends, then the classification request at index 2.
    ASSERT_EQ(sender->sent().size(), 3u);

    auto request = sender->request<ClassificationRequest>(2);
    ASSERT_NE(request, nullptr);
    const auto& image = request->data->image;
    EXPECT_EQ(jpegSize(image), (platform::Size{540, 960}));
    EXPECT_NEAR(jpegQuality(image), 60, 2);
    const float factor = 540.0f / 352.0f;
    const Corners sentCorners(540, 10 * factor, 540, 20 * factor, 176 * factor, 625 * factor, 0, 600 * factor);
    using namespace wire;
    // Six head entries, and a data map of three: corners, top 5 and the image, with the binary
    // header picked by the image's length.
    EXPECT_EQ(request->packedBytes(),
              requestHead(6, positive(request->id), "CLASSIFICATION", "SESSION", "FRONT_CLASSIFICATION") +
                  kv("data", map(3) + kv("corners", cornersMap(sentCorners)) + kv("top", fixint(5)) +
                                 kv("image", binary(image))));
    // KB is integer division by 1024; the size is printed with one decimal.
    EXPECT_TRUE(log.contains("ClassificationService | Sending image " + std::to_string(image.size() / 1024) +
                             " KB (540.0 x 960.0)"));
    EXPECT_EQ(classification->result->segmentationResult(), segmentation->result());

    // A second start while running sends nothing more.
    classification->start(SessionState::FRONT_CLASSIFICATION);
    EXPECT_EQ(sender->sent().size(), 3u);
}

// Default Corners() make the whole frame go out at 540 x 960. The data map then has only top and
// image, two entries and no corners key.
TEST_F(ClassificationServiceTest, AUserPictureWithoutCornersGoesOutWholeWithoutCorners) {
    segmentSide(SessionState::FRONT_SEGMENTATION, 1080, 1920, 7, Corners());
    classification->start(SessionState::FRONT_CLASSIFICATION);
    auto request = sender->sent().back();
    auto typed = std::dynamic_pointer_cast<const ClassificationRequest>(request);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(jpegSize(typed->data->image), (platform::Size{540, 960}));
    using namespace wire;
    EXPECT_EQ(typed->data->packed(), map(2) + kv("top", fixint(5)) + kv("image", binary(typed->data->image)));
}

TEST_F(ClassificationServiceTest, WithoutASegmentationPictureNothingIsSentAndTheServiceWaits) {
    auto breadcrumbs = std::make_shared<BreadcrumbRecorder>();
    // Breadcrumbs go to this recorder only during start; the provider is reset right after, so
    // later tests do not write to it.
    ExtLog::setProvider(breadcrumbs);
    LogCapture log;
    classification->start(SessionState::BACK_CLASSIFICATION);
    ExtLog::setProvider(nullptr);
    EXPECT_TRUE(log.contains("ClassificationService | WARNING: Started but no segmentation image available"));
    EXPECT_THAT(breadcrumbs->breadcrumbs, ElementsAre("Classification|Started but no segmentation image available |1"));
    EXPECT_TRUE(sender->sent().empty());
    // Without a picture the service still reports RUNNING, having sent nothing.
    EXPECT_EQ(classification->getOwnState(), ServiceState::RUNNING);
}

TEST_F(ClassificationServiceTest, RepliesKeepTheFirstVerdictAndOptionsAndSucceedFromProbabilityOneHalf) {
    using namespace wire;
    struct Case {
        std::string label;
        std::optional<Bytes> data;
        std::vector<ServiceState> states;
        std::string classification;  // kept afterwards
        size_t options;
    };
    const Bytes twoOptions =
        map(2) + kv("DE", documentOption("DE", "IDCARD")) + kv("FR", documentOption("FR", "PASSPORT"));
    const std::vector<Case> cases = {
        {"one half",
         map(2) +
             kv("classifications", array(2) + classificationEntry("DE_ID", 0.5) + classificationEntry("FR_ID", 0.9)) +
             kv("document_options", twoOptions),
         {ServiceState::SUCCESS, ServiceState::STOPPED},
         "DE_ID",
         2},
        {"below one half",
         map(1) + kv("classifications", array(1) + classificationEntry("AT_PASS", 0.49)),
         {ServiceState::STOPPED},
         "AT_PASS",
         0},
        {"no verdict keeps the last",
         map(1) + kv("document_options", twoOptions),
         {ServiceState::STOPPED},
         "AT_PASS",
         2},
        {"empty options empty the map", map(1) + kv("document_options", map(0)), {ServiceState::STOPPED}, "AT_PASS", 0},
        {"no payload", std::nullopt, {ServiceState::STOPPED}, "AT_PASS", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        classification->reset();
        // start with no segmentation picture sends nothing, so clearing afterwards leaves only the
        // states caused by the reply.
        classification->start(SessionState::BACK_CLASSIFICATION);  // nothing to send; RUNNING
        classificationStates->clear();
        classification->processResult(replyFrame(9, "CLASSIFICATION", "BACK_TRACKING_CONFIRMATION", c.data));
        EXPECT_EQ(classificationStates->states(), c.states);
        // Always set here, because the first case sets a verdict and later cases keep it.
        ASSERT_NE(classification->result->classification(), nullptr);
        EXPECT_EQ(classification->result->classification()->classification, c.classification);
        EXPECT_EQ(classification->result->documentOptions().size(), c.options);
    }
}

class ManualClassificationServiceTest : public ClassificationServiceTest {
protected:
    std::shared_ptr<KavriManualClassificationService> manual =
        std::make_shared<KavriManualClassificationService>(sender, classification);
};

// Before any start the selected type is absent. After stop() or reset() it is UNKNOWN rather than
// absent, and reset also returns the state to INITIAL.
TEST_F(ManualClassificationServiceTest, SendsTheUsersChoiceAndRemembersTheType) {
    auto observed = std::make_shared<StateRecorder>();
    manual->addObserver(observed);
    EXPECT_EQ(manual->selectedDocumentType(), std::nullopt);
    manual->start(SessionState::FRONT_MANUAL_CLASSIFICATION);
    LogCapture log;
    manual->proceed("DE", DocumentType::IDCARD);
    EXPECT_THAT(observed->states(), ElementsAre(ServiceState::STARTED, ServiceState::RUNNING));
    EXPECT_TRUE(log.contains("ManualClassificationService | Sending manual classification request DE IDCARD"));
    EXPECT_EQ(manual->selectedDocumentType(), DocumentType::IDCARD);

    // Index 0, because nothing was segmented in this test.
    auto request = sender->request<ManualClassificationRequest>(0);
    ASSERT_NE(request, nullptr);
    using namespace wire;
    // The data map holds four entries: the country, the type, an empty expiry date and orientation
    // "UP".
    EXPECT_EQ(request->packedBytes(),
              requestHead(6, positive(request->id), "MANUAL_CLASSIFICATION", "SESSION", "FRONT_MANUAL_CLASSIFICATION") +
                  kv("data", map(4) + kv("document_country_code", str("DE")) + kv("document_type", str("IDCARD")) +
                                 kv("document_expire_date", str("")) + kv("document_orientation", str("UP"))));

    manual->proceed("FR", DocumentType::PASSPORT);  // each confirmation sends again
    EXPECT_EQ(sender->sent().size(), 2u);
    EXPECT_EQ(manual->selectedDocumentType(), DocumentType::PASSPORT);

    manual->stop();
    EXPECT_EQ(manual->selectedDocumentType(), DocumentType::UNKNOWN);
    manual->start(SessionState::FRONT_SUB_CLASSIFICATION);
    manual->proceed("DE", DocumentType::IDCARD_PAPER);
    manual->reset();
    EXPECT_EQ(manual->selectedDocumentType(), DocumentType::UNKNOWN);
    EXPECT_EQ(manual->getOwnState(), ServiceState::INITIAL);
}

// A manual reply without data keeps the automatic "AUTO". A reply with a classification replaces
// it even at probability 0.1, below the 0.5 the automatic service needs. The manual service stays
// RUNNING after its replies.
TEST_F(ManualClassificationServiceTest, TheServersVerdictReplacesTheAutomaticOneWhateverItsProbability) {
    classification->start(SessionState::BACK_CLASSIFICATION);
    using namespace wire;
    classification->processResult(
        replyFrame(3, "CLASSIFICATION", "FRONT_MANUAL_CLASSIFICATION",
                   map(1) + kv("classifications", array(1) + classificationEntry("AUTO", 0.95))));
    manual->start(SessionState::FRONT_MANUAL_CLASSIFICATION);
    manual->proceed("DE", DocumentType::IDCARD);

    manual->processResult(replyFrame(4, "MANUAL_CLASSIFICATION", "FRONT_TRACKING_CONFIRMATION", std::nullopt));
    EXPECT_EQ(classification->result->classification()->classification, "AUTO");
    manual->processResult(replyFrame(5, "MANUAL_CLASSIFICATION", "FRONT_TRACKING_CONFIRMATION",
                                     map(1) + kv("classification", classificationEntry("DE_ID_MANUAL", 0.1))));
    EXPECT_EQ(classification->result->classification()->classification, "DE_ID_MANUAL");
    EXPECT_DOUBLE_EQ(classification->result->classification()->probability, 0.1);
    EXPECT_EQ(manual->getOwnState(), ServiceState::RUNNING);
}

}  // namespace
}  // namespace kavri::test
