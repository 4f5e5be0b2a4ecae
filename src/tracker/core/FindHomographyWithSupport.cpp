#include "tracker/core/FindHomographyWithSupport.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <optional>
#include <vector>

#include "tracker/core/HomographyEstimatorCallback.hpp"
#include "tracker/core/HomographyRefineCallback.hpp"
#include "tracker/core/PointSetRegistrator.hpp"
#include "tracker/core/TrackerError.hpp"

namespace kavri {

HomographyRefineWithSupportCallback::HomographyRefineWithSupportCallback(cv::InputArray _src, cv::InputArray _dst,
                                                                         cv::InputArray _srcSupport,
                                                                         cv::InputArray _dstSupport, double weight)
    : src(_src.getMat()),
      srcSupport(_srcSupport.getMat()),
      dst(_dst.getMat()),
      dstSupport(_dstSupport.getMat()),
      weight(static_cast<float>(weight)) {}

void HomographyRefineWithSupportCallback::computeFor(int from, int to, const cv::Mat& S, const cv::Mat& D,
                                                     const double* h, cv::Mat& err, cv::Mat& J, double w) {
    const cv::Point2f* M = S.ptr<cv::Point2f>();
    const cv::Point2f* m = D.ptr<cv::Point2f>();
    double* errptr = err.ptr<double>();
    double* Jptr = J.data ? J.ptr<double>() : nullptr;
    for (int k = 0; k < to - from; ++k) {
        const int r = 2 * (from + k);
        const double X = M[k].x, Y = M[k].y;
        double q = h[6] * X + h[7] * Y + 1.;
        q = std::fabs(q) > DBL_EPSILON ? 1. / q : 0;
        const double xi = (h[0] * X + h[1] * Y + h[2]) * q;
        const double yi = (h[3] * X + h[4] * Y + h[5]) * q;
        errptr[r] = w * (xi - m[k].x);
        errptr[r + 1] = w * (yi - m[k].y);
        if (Jptr) {
            double* row = Jptr + static_cast<size_t>(r) * 8;
            const double rx[8] = {X * q, Y * q, q, 0, 0, 0, -X * q * xi, -Y * q * xi};
            const double ry[8] = {0, 0, 0, X * q, Y * q, q, -X * q * yi, -Y * q * yi};
            for (int c = 0; c < 8; ++c) {
                row[c] = w * rx[c];
                row[8 + c] = w * ry[c];
            }
        }
    }
}

bool HomographyRefineWithSupportCallback::compute(cv::InputArray _param, cv::OutputArray _err,
                                                  cv::OutputArray _Jac) const {
    const int countM = src.checkVector(2);
    const int countS = srcSupport.checkVector(2);
    cv::Mat param = _param.getMat();
    _err.create(2 * (countM + countS), 1, CV_64F);
    cv::Mat err = _err.getMat(), J;
    if (_Jac.needed()) {
        _Jac.create(2 * (countM + countS), param.rows, CV_64F);
        J = _Jac.getMat();
        KVR_REQUIRE(J.isContinuous() && J.cols == 8, "J.isContinuous() && J.cols == 8", "compute");
    }
    const double* h = param.ptr<double>();
    // The match weight is divided in single precision, as it is stored.
    const double wm = static_cast<double>(weight / static_cast<float>(src.rows));
    const double ws = 1.0 / srcSupport.rows;
    computeFor(0, countM, src, dst, h, err, J, wm);
    computeFor(countM, countM + countS, srcSupport, dstSupport, h, err, J, ws);
    return true;
}

bool responseComparator(const std::pair<const double*, int>& a, const std::pair<const double*, int>& b) {
    return *a.first > *b.first;
}

namespace {

// A point set as a continuous N×1 CV_32FC2 matrix of its own, or none for a set of 3-D
// (homogeneous) points that holds no point: there is nothing to estimate from. Anything that is
// neither a 2-D nor a 3-D point vector is refused; OpenCV counts an empty matrix without data as
// neither, while a header on data with no rows is a vector of zero points.
std::optional<cv::Mat> toPoints(cv::InputArray input) {
    cv::Mat m = input.getMat();
    int count = m.checkVector(2, -1, false);
    if (count < 0) {
        count = m.checkVector(3, -1, false);
        if (count < 0)
            cv::error(cv::Error::StsBadArg, "The input arrays should be 2D or 3D point sets",
                      "findHomographyWithSupport", __FILE__, __LINE__);
        if (count == 0) return std::nullopt;
        cv::Mat euclidean;
        cv::convertPointsFromHomogeneous(m.isContinuous() ? m : m.clone(), euclidean);
        m = euclidean;
    }
    cv::Mat points;
    // reshape needs a continuous matrix; the conversion copies, so the caller's data stays untouched.
    (m.isContinuous() ? m : m.clone()).reshape(2, count).convertTo(points, CV_32F);
    return points;
}

// The kept support points in their given order: the `keep` best by response.
std::vector<int> bestSupportIndices(const cv::Mat& responses, int keep) {
    const int count = static_cast<int>(responses.total());
    const double* values = responses.ptr<double>();
    std::vector<std::pair<const double*, int>> ranked;
    ranked.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ranked.emplace_back(values + i, i);
    std::sort(ranked.begin(), ranked.end(), responseComparator);
    std::vector<int> kept;
    kept.reserve(static_cast<size_t>(keep));
    for (int i = 0; i < keep; ++i) kept.push_back(ranked[static_cast<size_t>(i)].second);
    std::sort(kept.begin(), kept.end());
    return kept;
}

cv::Mat selectRows(const cv::Mat& points, const std::vector<int>& indices) {
    cv::Mat selected(static_cast<int>(indices.size()), 1, points.type());
    for (size_t i = 0; i < indices.size(); ++i)
        selected.at<cv::Point2f>(static_cast<int>(i)) = points.at<cv::Point2f>(indices[i]);
    return selected;
}

void writeMask(cv::OutputArray out, const cv::Mat& flags) {
    if (!out.needed()) return;
    out.create(static_cast<int>(flags.total()), 1, CV_8U);
    if (!flags.empty()) flags.reshape(1, static_cast<int>(flags.total())).copyTo(out.getMat());
}

}  // namespace

cv::Mat findHomographyWithSupport(cv::InputArray _src, cv::InputArray _dst, cv::InputArray _srcSupport,
                                  cv::InputArray _dstSupport, cv::InputArray _supportResponses, int maxSupportPoints,
                                  double ransacReprojThreshold, double matchWeight, cv::OutputArray _mask,
                                  cv::OutputArray _supportMask, int maxIters, double confidence) {
    // Converted in this order; an empty 3-D set ends the call there, writing neither mask.
    cv::Mat src, srcSupport, dst, dstSupport;
    for (auto [input, points] : {std::pair{&_src, &src}, std::pair{&_srcSupport, &srcSupport}, std::pair{&_dst, &dst},
                                 std::pair{&_dstSupport, &dstSupport}}) {
        auto converted = toPoints(*input);
        if (!converted) return {};
        *points = std::move(*converted);
    }

    const int npoints = src.checkVector(2);
    const int nSupport = srcSupport.checkVector(2);
    KVR_REQUIRE(npoints == dst.checkVector(2), "src.checkVector(2) == dst.checkVector(2)", "findHomographyWithSupport");
    KVR_REQUIRE(nSupport == dstSupport.checkVector(2), "srcSupport.checkVector(2) == dstSupport.checkVector(2)",
                "findHomographyWithSupport");
    cv::Mat responses = _supportResponses.getMat();
    KVR_REQUIRE(nSupport == responses.checkVector(1, -1, false),
                "srcSupport.checkVector(2) == supportResponses.checkVector(1)", "findHomographyWithSupport");

    cv::Mat keptSrcSupport = srcSupport, keptDstSupport = dstSupport;
    int nKept = nSupport;
    if (maxSupportPoints > 0 && maxSupportPoints < nSupport) {
        KVR_REQUIRE(responses.isContinuous(), "supportResponses.isContinuous()", "findHomographyWithSupport");
        cv::Mat responseValues;
        responses.convertTo(responseValues, CV_64F);
        const auto kept = bestSupportIndices(responseValues, maxSupportPoints);
        keptSrcSupport = selectRows(srcSupport, kept);
        keptDstSupport = selectRows(dstSupport, kept);
        nKept = maxSupportPoints;
    }

    // Matches occupy rows 0 … npoints − 1, support points the rows after them.
    cv::Mat allSrc, allDst;
    cv::vconcat(src, keptSrcSupport, allSrc);
    cv::vconcat(dst, keptDstSupport, allDst);

    const double threshold = ransacReprojThreshold <= 0 ? 3.0 : ransacReprojThreshold;
    cv::Mat H, combinedMask;
    const auto estimator = cv::makePtr<HomographyEstimatorCallback>();
    const bool found = createRANSACPointSetRegistrator(estimator, 4, threshold, confidence, maxIters)
                           ->run(allSrc, allDst, H, combinedMask);

    if (!found || H.empty()) {
        writeMask(_mask, cv::Mat::zeros(npoints, 1, CV_8U));
        writeMask(_supportMask, cv::Mat::zeros(nKept, 1, CV_8U));
        return {};
    }

    combinedMask = combinedMask.reshape(1, npoints + nKept);
    const cv::Mat matchMask = combinedMask.rowRange(0, npoints);
    const cv::Mat supportMaskPart = combinedMask.rowRange(npoints, npoints + nKept);

    if (npoints > 4) {
        // Move the inlier pairs to the front, keeping their order: the match inliers come first.
        cv::Point2f* s = allSrc.ptr<cv::Point2f>();
        cv::Point2f* d = allDst.ptr<cv::Point2f>();
        const uchar* flags = combinedMask.ptr<uchar>();
        int kept = 0;
        for (int i = 0; i < npoints + nKept; ++i) {
            if (!flags[i]) continue;
            s[kept] = s[i];
            d[kept] = d[i];
            ++kept;
        }
        const int nM = cv::countNonZero(matchMask);
        const int nS = cv::countNonZero(supportMaskPart);
        if (nM + nS > 0) {
            const cv::Mat srcM = allSrc.rowRange(0, nM), dstM = allDst.rowRange(0, nM);
            estimator->runKernel(srcM, dstM, H);

            // A view on H's first eight entries: the solver writes the refined values into H.
            cv::Mat param = H.reshape(1, 9).rowRange(0, 8);
            // Each group's residuals are normalised by its count, so that the support group
            // weighs 1 / nS against matchWeight² / nM for the matches, however many points each has.
            if (nM == 0 || nS == 0) {
                createLMSolver(
                    cv::makePtr<HomographyRefineCallback>(allSrc.rowRange(0, nM + nS), allDst.rowRange(0, nM + nS)), 10)
                    ->run(param);
            } else {
                createLMSolver(cv::makePtr<HomographyRefineWithSupportCallback>(
                                   srcM, dstM, allSrc.rowRange(nM, nM + nS), allDst.rowRange(nM, nM + nS), matchWeight),
                               10)
                    ->run(param);
            }
        }
    }

    writeMask(_mask, matchMask);
    writeMask(_supportMask, supportMaskPart);
    return H;
}

}  // namespace kavri
