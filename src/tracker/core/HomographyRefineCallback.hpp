#pragma once

#include <opencv2/core.hpp>

#include "tracker/core/LMSolver.hpp"

namespace kavri {

/// Residuals of a homography over point pairs, for the Levenberg–Marquardt solver. The parameter
/// vector is h0 … h7 of the row-major 3×3 matrix whose ninth entry is fixed at 1.
class HomographyRefineCallback : public LMSolver::Callback {
public:
    /// Keeps both point sets (continuous cv::Point2f columns or rows) without copying them.
    HomographyRefineCallback(cv::InputArray src, cv::InputArray dst);

    /// err: 2N×1 doubles (x then y residual per pair); J, when requested, 2N×8 doubles. A pair
    /// whose projective denominator is within DBL_EPSILON of zero projects to the origin.
    bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray J) const override;

private:
    cv::Mat src;  // target points
    cv::Mat dst;  // frame points
};

}  // namespace kavri
