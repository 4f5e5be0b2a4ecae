#pragma once

#include <opencv2/core.hpp>

namespace kavri {

/// Robust registration of two corresponding point sets: finds the model that explains the most
/// pairs. The model itself (what it is, how it is fitted and scored) comes from the callback.
class PointSetRegistrator {
public:
    /// Fits and scores models of one kind.
    class Callback {
    public:
        virtual ~Callback() = default;
        /// Fits models to a minimal sample; returns how many models were written (stacked by
        /// rows into `model`), 0 when the sample gives none (then `model` is left as it was).
        virtual int runKernel(cv::InputArray m1, cv::InputArray m2, cv::OutputArray model) const = 0;
        /// One squared error per pair, as an N×1 CV_32F matrix.
        virtual void computeError(cv::InputArray m1, cv::InputArray m2, cv::InputArray model,
                                  cv::OutputArray err) const = 0;
        /// Whether the first `count` pairs of a sample are usable.
        virtual bool checkSubset(cv::InputArray, cv::InputArray, int) const { return true; }
    };

    virtual ~PointSetRegistrator() = default;
    virtual void setCallback(const cv::Ptr<Callback>& cb) = 0;
    /// m1 and m2 hold the same number of points; `mask` (optional, row or column) receives one
    /// byte per pair, 1 for an inlier of the best model. Returns whether a model was found.
    virtual bool run(cv::InputArray m1, cv::InputArray m2, cv::OutputArray model, cv::OutputArray mask) const = 0;
};

/// RANSAC with the adaptive iteration bound. Every run draws from a generator with the same
/// fixed seed, so equal inputs always give equal models and masks.
class RANSACPointSetRegistrator : public PointSetRegistrator {
public:
    RANSACPointSetRegistrator(const cv::Ptr<Callback>& cb, int modelPoints, double threshold, double confidence,
                              int maxIters);

    void setCallback(const cv::Ptr<Callback>& cb) override { this->cb = cb; }
    bool run(cv::InputArray m1, cv::InputArray m2, cv::OutputArray model, cv::OutputArray mask) const override;

    /// Draws one minimal sample (distinct indices) into ms1/ms2 that the callback accepts, within
    /// `maxAttempts` tries.
    bool getSubset(const cv::Mat& m1, const cv::Mat& m2, cv::Mat& ms1, cv::Mat& ms2, cv::RNG& rng,
                   int maxAttempts = 1000) const;
    /// Scores `model`: fills `err` and `mask` and returns the number of pairs within `thresh` pixels.
    int findInliers(const cv::Mat& m1, const cv::Mat& m2, const cv::Mat& model, cv::Mat& err, cv::Mat& mask,
                    double thresh) const;

private:
    cv::Ptr<Callback> cb;
    int modelPoints;
    double threshold;  // inlier distance in pixels
    double confidence;
    int maxIters;
};

/// Iterations needed to draw one outlier-free sample of `modelPoints` with probability `p` when a
/// fraction `ep` of the pairs are outliers, capped at `maxIters`.
int RANSACUpdateNumIters(double p, double ep, int modelPoints, int maxIters);

cv::Ptr<PointSetRegistrator> createRANSACPointSetRegistrator(const cv::Ptr<PointSetRegistrator::Callback>& cb,
                                                             int modelPoints, double threshold,
                                                             double confidence = 0.99, int maxIters = 1000);

}  // namespace kavri
