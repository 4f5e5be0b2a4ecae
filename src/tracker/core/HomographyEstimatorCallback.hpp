#pragma once

#include <opencv2/core.hpp>

#include "tracker/core/PointSetRegistrator.hpp"

namespace kavri {

/// The four-point homography model for the RANSAC registrator. m1 holds the source (target)
/// points, m2 the destination (frame) points, each a continuous column or row of cv::Point2f.
/// Models are 3×3 CV_64F with the bottom-right entry 1.
class HomographyEstimatorCallback : public PointSetRegistrator::Callback {
public:
    /// Refuses samples with three collinear points through the newest point (in either set) and
    /// four-point samples whose triangles flip orientation only partly between the two sets.
    bool checkSubset(cv::InputArray ms1, cv::InputArray ms2, int count) const override;
    /// Normalised direct linear transform over all given pairs; 0 when either point set has no
    /// spread along an axis.
    int runKernel(cv::InputArray m1, cv::InputArray m2, cv::OutputArray model) const override;
    /// Squared reprojection distance per pair, in single precision.
    void computeError(cv::InputArray m1, cv::InputArray m2, cv::InputArray model, cv::OutputArray err) const override;
};

}  // namespace kavri
