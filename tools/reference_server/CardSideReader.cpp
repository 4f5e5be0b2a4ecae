#include "CardSideReader.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kavri::reference {

namespace {

// The faces are compared at about half the size a segmentation picture shows the card: the fine
// print and the picture's compression blur out, the photo, the bar code and the lines of text stay.
const cv::Size kCompared{96, 60};
// The corners say roughly where the card is: a scenario names them for one screen, and the card
// held in the hole of a smaller screen's capture view shows larger and lower. The card is looked
// for in the corners' quadrilateral widened this much about its centre, at these sizes relative
// to the quadrilateral.
constexpr double kWidening = 1.6;
constexpr std::array<double, 5> kSizes{0.9, 1.0, 1.1, 1.2, 1.3};
// A region shows a face when it correlates with it at least this well and by this much more than
// with the other face.
constexpr double kLeastCorrelation = 0.6;
constexpr double kLeastLead = 0.1;

// `gray` (8-bit) reduced to `size` by area and slightly blurred, as floats.
cv::Mat softened(const cv::Mat& gray, cv::Size size) {
    cv::Mat small;
    cv::resize(gray, small, size, 0, 0, cv::INTER_AREA);
    small.convertTo(small, CV_32F);
    cv::GaussianBlur(small, small, cv::Size(), 1.0);
    return small;
}

// A face as printed (BGR), softened at each of the sizes looked for.
std::vector<cv::Mat> atEverySize(const cv::Mat& face) {
    const cv::Mat gray = platform::bt709Luma(face);
    std::vector<cv::Mat> sizes;
    for (const double size : kSizes) {
        sizes.push_back(softened(gray, {static_cast<int>(std::lround(kCompared.width * size)),
                                        static_cast<int>(std::lround(kCompared.height * size))}));
    }
    return sizes;
}

// How well the best placed of `face`'s sizes correlates with a part of `region` (normalised
// correlation, -1 to 1).
double bestCorrelation(const cv::Mat& region, const std::vector<cv::Mat>& face) {
    double best = -1;
    for (const auto& size : face) {
        if (size.cols > region.cols || size.rows > region.rows) continue;
        cv::Mat scores;
        cv::matchTemplate(region, size, scores, cv::TM_CCOEFF_NORMED);
        double most = 0;
        cv::minMaxLoc(scores, nullptr, &most);
        best = std::max(best, most);
    }
    return best;
}

}  // namespace

CardSideReader::CardSideReader(uint64_t seed) {
    const platform::SyntheticDocumentScene card(seed);
    front_ = atEverySize(card.documentImage());
    back_ = atEverySize(card.backImage());
}

std::optional<CardSideReader::Side> CardSideReader::sideIn(const std::vector<uint8_t>& jpeg,
                                                           const Corners& corners) const {
    for (const auto& corner : corners) {
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return std::nullopt;
    }
    if (jpeg.empty()) return std::nullopt;
    try {
        const cv::Mat picture = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
        if (picture.empty()) return std::nullopt;
        // The widened quadrilateral straightened at four times the comparison size, then reduced
        // by area: the warp alone would pick single pixels out of the fine print.
        const cv::Size searched(static_cast<int>(std::lround(kCompared.width * kWidening)),
                                static_cast<int>(std::lround(kCompared.height * kWidening)));
        const float scale = 2;
        const float left = static_cast<float>(searched.width - kCompared.width) / 2 * scale;
        const float top = static_cast<float>(searched.height - kCompared.height) / 2 * scale;
        const float right = left + static_cast<float>(kCompared.width) * scale;
        const float bottom = top + static_cast<float>(kCompared.height) * scale;
        const std::array<cv::Point2f, 4> card{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
        const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), card.data());
        cv::Mat straightened;
        cv::warpPerspective(picture, straightened, transform,
                            {searched.width * static_cast<int>(scale), searched.height * static_cast<int>(scale)},
                            cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        const cv::Mat region = softened(straightened, searched);
        const double front = bestCorrelation(region, front_);
        const double back = bestCorrelation(region, back_);
        if (front >= kLeastCorrelation && front - back >= kLeastLead) return Side::front;
        if (back >= kLeastCorrelation && back - front >= kLeastLead) return Side::back;
    } catch (const cv::Exception&) {
        // Corners that span no area: no card to look at.
    }
    return std::nullopt;
}

}  // namespace kavri::reference
