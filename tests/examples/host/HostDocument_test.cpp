// The documents the example host shows its back camera: in the additional-document step of a
// document component the person holds up the bill the step asks for, not the identity card, and
// puts the card back up after it.

#include "HostDocument.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>

namespace kavri::test {
namespace {

using platform::SyntheticDocumentScene;

const cv::Size kPortrait(1080, 1920);

// A picture reduced to `size` by area, slightly blurred, as floats: fine print and edges blur out,
// the blocks of the layout stay.
cv::Mat softened(const cv::Mat& bgr, cv::Size size) {
    cv::Mat small;
    cv::resize(platform::bt709Luma(bgr), small, size, 0, 0, cv::INTER_AREA);
    small.convertTo(small, CV_32F);
    cv::GaussianBlur(small, small, cv::Size(), 1.0);
    return small;
}

// How well what `frame` shows inside its document corners, straightened to `print`'s proportions,
// correlates with `print` (normalised, -1 to 1).
double correlation(const SyntheticDocumentScene::Frame& frame, const cv::Mat& print) {
    const cv::Size compared(print.cols / 10, print.rows / 10);
    const cv::Point2f target[4] = {{0, 0},
                                   {static_cast<float>(print.cols), 0},
                                   {static_cast<float>(print.cols), static_cast<float>(print.rows)},
                                   {0, static_cast<float>(print.rows)}};
    cv::Mat straightened;
    cv::warpPerspective(frame.image, straightened, cv::getPerspectiveTransform(frame.corners->data(), target),
                        print.size());
    cv::Mat score;
    cv::matchTemplate(softened(straightened, compared), softened(print, compared), score, cv::TM_CCOEFF_NORMED);
    return score.at<float>(0, 0);
}

nlohmann::json hostOptionsOf(const char* scenario) {
    const char* source = std::getenv("KAVRI_SOURCE_DIR");
    if (!source) return nlohmann::json::object();
    std::ifstream file(std::filesystem::path(source) / "tools/reference_server/scenarios" / scenario);
    return nlohmann::json::parse(file, nullptr, false).value("host", nlohmann::json::object());
}

TEST(HostDocument, TheAdditionalDocumentStepShowsTheBillThenTheCardComesBack) {
    ASSERT_NE(std::getenv("KAVRI_SOURCE_DIR"), nullptr) << "KAVRI_SOURCE_DIR is not set";
    const auto options = hostOptionsOf("document_component.json");
    ASSERT_TRUE(options.contains("form"));
    const auto document = host::makeHostDocument(options, {0.1354, 0.1513, 0.7292, 0.2706});
    const cv::Mat bill = document->billImage();
    ASSERT_FALSE(bill.empty());
    EXPECT_EQ(bill.cols * SyntheticDocumentScene::kBillHeightMm, bill.rows * SyntheticDocumentScene::kBillWidthMm)
        << "A4 portrait, as the step's width and height ratios";
    const cv::Mat front = document->documentImage();

    document->render(10, kPortrait);
    host::holdUpForState(*document, SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    for (const uint64_t index : {11u, 40u, 90u}) {
        SCOPED_TRACE("frame " + std::to_string(index));
        const auto shown = document->render(index, kPortrait);
        ASSERT_TRUE(shown.corners);
        EXPECT_TRUE(shown.fullyInFrame);
        const double asBill = correlation(shown, bill), asCard = correlation(shown, front);
        EXPECT_GT(asBill, 0.8);
        EXPECT_GT(asBill - asCard, 0.3) << "as the card " << asCard;
    }

    host::holdUpForState(*document, SessionState::DOCUMENT_IMAGE_CONFIRMATION);
    const auto after = document->render(100, kPortrait);
    ASSERT_TRUE(after.corners);
    const double asCard = correlation(after, front), asBill = correlation(after, bill);
    EXPECT_GT(asCard, 0.8);
    EXPECT_GT(asCard - asBill, 0.3) << "as the bill " << asBill;
}

}  // namespace
}  // namespace kavri::test
