#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/camera/SyntheticDocumentScene.hpp"

namespace kavri::reference {

/// Tells which side of the synthetic card of one seed (platform::SyntheticDocumentScene) a
/// picture shows, so that the server answers a step only once the side it asks for is held up.
/// The picture around the corners said to frame the card is straightened to a small rectangle and
/// the two faces as printed are looked for in it, at a few sizes near the corners' own; a region
/// in which neither face is found well enough (no card, the card half turned, another card) shows
/// no side. Immutable once made: thread-safe.
class CardSideReader {
public:
    using Side = platform::SyntheticDocumentScene::Side;
    /// Corners in the picture's pixels, in the order top-left, top-right, bottom-right, bottom-left.
    using Corners = std::array<cv::Point2f, 4>;

    explicit CardSideReader(uint64_t seed);

    /// The side that `jpeg` shows inside `corners`; nothing when the picture does not decode or the
    /// region is not clearly one of the card's faces.
    std::optional<Side> sideIn(const std::vector<uint8_t>& jpeg, const Corners& corners) const;

private:
    // Each face as compared, at each of the sizes looked for (CV_32F).
    std::vector<cv::Mat> front_;
    std::vector<cv::Mat> back_;
};

}  // namespace kavri::reference
