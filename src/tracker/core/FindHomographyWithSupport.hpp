#pragma once

#include <opencv2/core.hpp>
#include <utility>

#include "tracker/core/LMSolver.hpp"

namespace kavri {

/// Residuals of a homography over two groups of pairs, feature matches and support points, each
/// normalised by its own count; the match residuals are further scaled by `weight`. The
/// parameter vector is h0 … h7 (h8 = 1).
class HomographyRefineWithSupportCallback : public LMSolver::Callback {
public:
    /// Keeps the four point sets (continuous cv::Point2f columns) without copying them.
    HomographyRefineWithSupportCallback(cv::InputArray src, cv::InputArray dst, cv::InputArray srcSupport,
                                        cv::InputArray dstSupport, double weight);

    /// err: 2(countM + countS)×1 doubles, matches first; J, when requested, the same rows × 8.
    bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray J) const override;

    /// Fills residual rows 2·from … 2·to − 1 (and the same Jacobian rows when J has data) from the
    /// pairs S[k] → D[k], k = 0 … to − from − 1, each scaled by w.
    static void computeFor(int from, int to, const cv::Mat& S, const cv::Mat& D, const double* h, cv::Mat& err,
                           cv::Mat& J, double w);

private:
    cv::Mat src;
    cv::Mat srcSupport;
    cv::Mat dst;
    cv::Mat dstSupport;
    float weight;
};

/// Orders (response, index) pairs by descending response.
bool responseComparator(const std::pair<const double*, int>& a, const std::pair<const double*, int>& b);

/// Homography from the target to the frame estimated from feature matches (src → dst) and support
/// points (srcSupport → dstSupport, with one response each, higher meaning more reliable) together:
/// one RANSAC over both kinds, a linear re-estimate from the match inliers, then at most 10
/// Levenberg–Marquardt steps on the count-normalised residuals with the matches scaled by
/// `matchWeight`.
///
/// When 0 < `maxSupportPoints` < the number of support points only that many, the best by
/// response, are used (in their given order). `ransacReprojThreshold` ≤ 0 means 3 pixels.
/// `mask` receives one byte per match and `supportMask` one per used support point, 1 for a
/// RANSAC inlier. Returns a 3×3 CV_64F matrix with bottom-right entry 1, or an empty matrix (with
/// all-zero masks) when no model was found. A set of 3-D (homogeneous) points with no point
/// gives an empty matrix at once, both masks left untouched. Invalid input raises cv::Exception.
cv::Mat findHomographyWithSupport(cv::InputArray src, cv::InputArray dst, cv::InputArray srcSupport,
                                  cv::InputArray dstSupport, cv::InputArray supportResponses, int maxSupportPoints,
                                  double ransacReprojThreshold, double matchWeight, cv::OutputArray mask,
                                  cv::OutputArray supportMask, int maxIters, double confidence);

}  // namespace kavri
