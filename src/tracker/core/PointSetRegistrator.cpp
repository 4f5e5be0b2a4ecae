/*
 * Fits a model to two index-aligned point sets by RANSAC. A callback supplies the minimal solver
 * (runKernel), the per-point squared error (computeError) and a subset test (checkSubset). run
 * draws minimal subsets through getSubset and scores each candidate model with findInliers. It
 * keeps the candidate with the most inliers and shrinks the iteration budget through
 * RANSACUpdateNumIters. The random generator starts from a fixed seed, so identical input gives
 * identical output.
 */
#include "tracker/core/PointSetRegistrator.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tracker/core/TrackerError.hpp"

namespace kavri {

namespace {
// Point dimension of a point-set matrix: its channel count, or its column count for a
// one-channel matrix with one point per row.
int pointDimension(const cv::Mat& m) {
    return m.channels() > 1 ? m.channels() : m.cols;
}
}  // namespace

// Iterations needed are log(1 − p) / log(1 − (1 − ep)^m). For p = 0.99, ep = 0.5 and m = 4 this is
// log 0.01 / log 0.9375 ≈ −4.605 / −0.0645, which rounds to 71.
int RANSACUpdateNumIters(double p, double ep, int modelPoints, int maxIters) {
    KVR_REQUIRE_CODE(modelPoints > 0, cv::Error::StsOutOfRange, "the number of model points should be positive",
                     "RANSACUpdateNumIters");
    p = std::clamp(p, 0.0, 1.0);
    ep = std::clamp(ep, 0.0, 1.0);

    double num = std::max(1.0 - p, DBL_MIN);
    double denom = 1.0 - std::pow(1.0 - ep, modelPoints);
    // (1 − ep)^m is within DBL_MIN of 1 only when almost no points are outliers; then no further
    // iterations are needed.
    if (denom < DBL_MIN) return 0;

    num = std::log(num);
    denom = std::log(denom);
    // Both logarithms are negative here, so num ≤ maxIters·denom means the ratio would exceed
    // maxIters. The result is capped at maxIters, and ep = 1 (denom 0) also yields maxIters.
    return denom >= 0 || num <= maxIters * denom ? maxIters : cvRound(num / denom);
}

RANSACPointSetRegistrator::RANSACPointSetRegistrator(const cv::Ptr<Callback>& cb, int modelPoints, double threshold,
                                                     double confidence, int maxIters)
    : cb(cb), modelPoints(modelPoints), threshold(threshold), confidence(confidence), maxIters(maxIters) {}

int RANSACPointSetRegistrator::findInliers(const cv::Mat& m1, const cv::Mat& m2, const cv::Mat& model, cv::Mat& err,
                                           cv::Mat& mask, double thresh) const {
    cb->computeError(m1, m2, model, err);
    mask.create(err.size(), CV_8U);
    KVR_REQUIRE(err.isContinuous() && err.type() == CV_32F && mask.isContinuous() && mask.type() == CV_8U,
                "err.isContinuous() && err.type() == CV_32F && mask.isContinuous() && mask.type() == CV_8U",
                "findInliers");
    const float* errors = err.ptr<float>();
    uchar* flags = mask.ptr<uchar>();
    // Errors are squared, so they are compared with the squared threshold; a threshold of 3 admits
    // errors up to 9.
    const float limit = static_cast<float>(thresh * thresh);
    const size_t count = err.total();
    int inliers = 0;
    for (size_t i = 0; i < count; ++i) {
        const bool inlier = errors[i] <= limit;
        flags[i] = inlier ? 1 : 0;
        inliers += inlier ? 1 : 0;
    }
    return inliers;
}

// Up to maxAttempts subsets are drawn until checkSubset accepts one. Indices within a subset are
// distinct by rejection, which requires count ≥ modelPoints.
bool RANSACPointSetRegistrator::getSubset(const cv::Mat& m1, const cv::Mat& m2, cv::Mat& ms1, cv::Mat& ms2,
                                          cv::RNG& rng, int maxAttempts) const {
    const int d1 = pointDimension(m1), d2 = pointDimension(m2);
    const int count = m1.checkVector(d1), count2 = m2.checkVector(d2);
    ms1.create(modelPoints, 1, CV_MAKETYPE(m1.depth(), d1));
    ms2.create(modelPoints, 1, CV_MAKETYPE(m2.depth(), d2));
    KVR_REQUIRE(count >= modelPoints && count == count2, "count >= modelPoints && count == count2", "getSubset");

    const size_t esz1 = m1.elemSize1() * static_cast<size_t>(d1);
    const size_t esz2 = m2.elemSize1() * static_cast<size_t>(d2);
    KVR_REQUIRE((esz1 % sizeof(int)) == 0 && (esz2 % sizeof(int)) == 0,
                "(esz1 % sizeof(int)) == 0 && (esz2 % sizeof(int)) == 0", "getSubset");

    // Points are copied as whole elements; the sources may be non-continuous, so each point is
    // addressed through its own row when the matrix holds one point per row.
    auto pointAt = [](const cv::Mat& m, int index, size_t elementSize) -> const uchar* {
        // A continuous matrix is addressed by flat offset, a non-continuous row vector by offset
        // within its single row, and anything else as one point per row.
        if (m.isContinuous()) return m.ptr() + static_cast<size_t>(index) * elementSize;
        return m.rows == 1 ? m.ptr(0) + static_cast<size_t>(index) * elementSize : m.ptr(index);
    };

    std::vector<int> indices(static_cast<size_t>(modelPoints));
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        for (int slot = 0; slot < modelPoints; ++slot) {
            int index;
            for (;;) {
                index = rng.uniform(0, count);
                auto end = indices.begin() + slot;
                if (std::find(indices.begin(), end, index) == end) break;
            }
            indices[static_cast<size_t>(slot)] = index;
            std::memcpy(ms1.ptr() + static_cast<size_t>(slot) * esz1, pointAt(m1, index, esz1), esz1);
            std::memcpy(ms2.ptr() + static_cast<size_t>(slot) * esz2, pointAt(m2, index, esz2), esz2);
        }
        if (cb->checkSubset(ms1, ms2, modelPoints)) return true;
    }
    return false;
}

bool RANSACPointSetRegistrator::run(cv::InputArray _m1, cv::InputArray _m2, cv::OutputArray _model,
                                    cv::OutputArray _mask) const {
    cv::Mat m1 = _m1.getMat(), m2 = _m2.getMat();
    const int count = m1.checkVector(pointDimension(m1));
    const int count2 = m2.checkVector(pointDimension(m2));
    // At least one iteration is made even when maxIters is 0 or negative.
    int niters = std::max(maxIters, 1);
    int maxGoodCount = 0;
    // All bits set: every run starts from the same state.
    cv::RNG rng(~static_cast<uint64_t>(0));

    KVR_REQUIRE(cb, "cb", "run");
    KVR_REQUIRE(confidence > 0 && confidence < 1, "confidence > 0 && confidence < 1", "run");
    KVR_REQUIRE(count >= 0 && count2 == count, "count >= 0 && count2 == count", "run");
    // Too few points: false, with the model output left untouched.
    if (count < modelPoints) return false;

    cv::Mat bestMask0, bestMask;
    if (_mask.needed()) {
        // The final true allows a transposed shape, so a caller's existing row-vector mask is
        // kept.
        _mask.create(count, 1, CV_8U, -1, true);
        bestMask0 = bestMask = _mask.getMat();
        KVR_REQUIRE((bestMask.cols == 1 || bestMask.rows == 1) && static_cast<int>(bestMask.total()) == count,
                    "(bestMask.cols == 1 || bestMask.rows == 1) && (int)bestMask.total() == count", "run");
    } else {
        bestMask.create(count, 1, CV_8U);
        bestMask0 = bestMask;
    }

    cv::Mat model, bestModel;
    // With exactly the minimal point count the model is fitted once and every point is marked an
    // inlier.
    if (count == modelPoints) {
        if (cb->runKernel(m1, m2, bestModel) <= 0) return false;
        bestModel.copyTo(_model);
        bestMask.setTo(cv::Scalar::all(1));
        return true;
    }

    cv::Mat err, mask, ms1, ms2;
    for (int iter = 0; iter < niters; ++iter) {
        if (!getSubset(m1, m2, ms1, ms2, rng, 10000)) {
            // A failure on the first draw yields false; a later one ends the search and keeps the
            // best model found so far.
            if (iter == 0) return false;
            break;
        }
        const int nmodels = cb->runKernel(ms1, ms2, model);
        // A kernel may return several solutions stacked by rows; each one is scored separately.
        if (nmodels <= 0) continue;
        KVR_REQUIRE(model.rows % nmodels == 0, "model.rows % nmodels == 0", "run");
        const int rowsPerModel = model.rows / nmodels;
        for (int i = 0; i < nmodels; ++i) {
            cv::Mat candidate = model.rowRange(i * rowsPerModel, (i + 1) * rowsPerModel);
            const int goodCount = findInliers(m1, m2, candidate, err, mask, threshold);
            // A candidate must reach modelPoints inliers and strictly beat the best so far, so
            // ties keep the earlier model.
            if (goodCount > std::max(maxGoodCount, modelPoints - 1)) {
                // Buffers are swapped rather than copied, so bestMask may end up as the scratch
                // buffer rather than the caller's.
                std::swap(mask, bestMask);
                candidate.copyTo(bestModel);
                maxGoodCount = goodCount;
                // The outlier ratio of the new best candidate can only lower the budget, because
                // the current niters is passed as the cap.
                niters = RANSACUpdateNumIters(confidence, static_cast<double>(count - goodCount) / count, modelPoints,
                                              niters);
            }
        }
    }

    if (maxGoodCount > 0) {
        // Copies the winning mask into the caller's buffer, transposing it when the shapes differ.
        if (bestMask.data != bestMask0.data) {
            if (bestMask.size() == bestMask0.size())
                bestMask.copyTo(bestMask0);
            else
                cv::transpose(bestMask, bestMask0);
        }
        bestModel.copyTo(_model);
        return true;
    }
    _model.release();
    return false;
}

cv::Ptr<PointSetRegistrator> createRANSACPointSetRegistrator(const cv::Ptr<PointSetRegistrator::Callback>& cb,
                                                             int modelPoints, double threshold, double confidence,
                                                             int maxIters) {
    return cv::makePtr<RANSACPointSetRegistrator>(cb, modelPoints, threshold, confidence, maxIters);
}

}  // namespace kavri
