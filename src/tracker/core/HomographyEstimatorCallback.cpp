/*
 * Implements the RANSAC homography model in three steps: checkSubset screens a sample for
 * near-collinear triples and inconsistent triangle orientation, runKernel fits a homography to the
 * given pairs by a normalised direct linear transform, and computeError scores every pair against
 * a model. The three methods keep no state between calls.
 */
#include "tracker/core/HomographyEstimatorCallback.hpp"

#include <cfloat>
#include <cmath>

namespace kavri {

namespace {

// Whether any two earlier points are collinear with the newest one (index count − 1).
bool haveCollinearPoints(const cv::Mat& m, int count) {
    // Only the triples that contain the newest point are tested, with k < j, so each such triple
    // is checked once.
    const int newest = count - 1;
    const cv::Point2f* p = m.ptr<cv::Point2f>();
    for (int j = 0; j < newest; ++j) {
        const double dx1 = p[j].x - p[newest].x;
        const double dy1 = p[j].y - p[newest].y;
        for (int k = 0; k < j; ++k) {
            const double dx2 = p[k].x - p[newest].x;
            const double dy2 = p[k].y - p[newest].y;
            // The cross product is twice the signed triangle area; the tolerance grows with the
            // edge vectors' size, so the test does not depend on how far from the origin or how
            // large the sample is.
            if (std::fabs(dx2 * dy1 - dy2 * dx1) <=
                FLT_EPSILON * (std::fabs(dx1) + std::fabs(dy1) + std::fabs(dx2) + std::fabs(dy2)))
                return true;
        }
    }
    return false;
}

}  // namespace

bool HomographyEstimatorCallback::checkSubset(cv::InputArray _ms1, cv::InputArray _ms2, int count) const {
    cv::Mat ms1 = _ms1.getMat(), ms2 = _ms2.getMat();
    if (haveCollinearPoints(ms1, count) || haveCollinearPoints(ms2, count)) return false;

    // A homography keeps the orientation of all four triangles of a quadrilateral or flips all
    // of them; a sample that flips some but not all cannot come from one.
    if (count == 4) {
        static const int tt[][3] = {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}};
        const cv::Point2f* src = ms1.ptr<cv::Point2f>();
        const cv::Point2f* dst = ms2.ptr<cv::Point2f>();
        int negative = 0;
        for (const auto& t : tt) {
            const cv::Matx33d A(src[t[0]].x, src[t[0]].y, 1., src[t[1]].x, src[t[1]].y, 1., src[t[2]].x, src[t[2]].y,
                                1.);
            const cv::Matx33d B(dst[t[0]].x, dst[t[0]].y, 1., dst[t[1]].x, dst[t[1]].y, 1., dst[t[2]].x, dst[t[2]].y,
                                1.);
            // Each determinant of rows (x, y, 1) is twice the signed area of a triangle; a
            // negative product means that triangle's orientation differs between the two sets.
            negative += cv::determinant(A) * cv::determinant(B) < 0 ? 1 : 0;
        }
        if (negative != 0 && negative != 4) return false;
    }
    return true;
}

int HomographyEstimatorCallback::runKernel(cv::InputArray _m1, cv::InputArray _m2, cv::OutputArray _model) const {
    cv::Mat m1 = _m1.getMat(), m2 = _m2.getMat();
    const int count = m1.checkVector(2);
    // With no pairs there is nothing to average; returning 0 reports no model and avoids dividing
    // by zero below.
    if (count < 1) return 0;
    const cv::Point2f* M = m1.ptr<cv::Point2f>();
    const cv::Point2f* m = m2.ptr<cv::Point2f>();

    // cm and cM become the centroids, and sm and sM the summed absolute deviations from them,
    // which are then turned into per-axis scale factors.
    cv::Point2d cM(0, 0), cm(0, 0), sM(0, 0), sm(0, 0);
    for (int i = 0; i < count; ++i) {
        cm.x += m[i].x;
        cm.y += m[i].y;
        cM.x += M[i].x;
        cM.y += M[i].y;
    }
    cm.x /= count;
    cm.y /= count;
    cM.x /= count;
    cM.y /= count;

    for (int i = 0; i < count; ++i) {
        sm.x += std::fabs(m[i].x - cm.x);
        sm.y += std::fabs(m[i].y - cm.y);
        sM.x += std::fabs(M[i].x - cM.x);
        sM.y += std::fabs(M[i].y - cM.y);
    }
    if (std::fabs(sm.x) < DBL_EPSILON || std::fabs(sm.y) < DBL_EPSILON || std::fabs(sM.x) < DBL_EPSILON ||
        std::fabs(sM.y) < DBL_EPSILON)
        return 0;
    // Each axis is scaled so its mean absolute deviation is 1, e.g. x = 0 and 2 give centroid 1,
    // summed deviation 2, scale 2 / 2 = 1.
    sm.x = count / sm.x;
    sm.y = count / sm.y;
    sM.x = count / sM.x;
    sM.y = count / sM.y;

    // Hnorm2 normalises the target points and invHnorm undoes the frame normalisation, so invHnorm
    // · H0 · Hnorm2 maps raw target points to raw frame points.
    const double invHnorm[9] = {1. / sm.x, 0, cm.x, 0, 1. / sm.y, cm.y, 0, 0, 1};
    const double Hnorm2[9] = {sM.x, 0, -cM.x * sM.x, 0, sM.y, -cM.y * sM.y, 0, 0, 1};
    cv::Mat _invHnorm(3, 3, CV_64FC1, const_cast<double*>(invHnorm));
    cv::Mat _Hnorm2(3, 3, CV_64FC1, const_cast<double*>(Hnorm2));

    double LtL[9][9], W[9][1], V[9][9];
    cv::Mat _LtL(9, 9, CV_64FC1, &LtL[0][0]);
    cv::Mat matW(9, 1, CV_64FC1, W);
    cv::Mat matV(9, 9, CV_64FC1, V);
    _LtL.setTo(cv::Scalar::all(0));
    // Each pair gives two rows of the linear system from x = H·X; only the upper triangle of LᵀL
    // is summed, and completeSymm mirrors it.
    for (int i = 0; i < count; ++i) {
        const double x = (m[i].x - cm.x) * sm.x, y = (m[i].y - cm.y) * sm.y;
        const double X = (M[i].x - cM.x) * sM.x, Y = (M[i].y - cM.y) * sM.y;
        const double Lx[] = {X, Y, 1, 0, 0, 0, -x * X, -x * Y, -x};
        const double Ly[] = {0, 0, 0, X, Y, 1, -y * X, -y * Y, -y};
        for (int j = 0; j < 9; ++j)
            for (int k = j; k < 9; ++k) LtL[j][k] += Lx[j] * Lx[k] + Ly[j] * Ly[k];
    }
    cv::completeSymm(_LtL);

    cv::eigen(_LtL, matW, matV);
    // The eigenvector of the smallest eigenvalue (the last row), read as a 3×3 matrix.
    cv::Mat _H0(3, 3, CV_64FC1, V[8]);
    cv::Mat _Htemp = _invHnorm * _H0;
    _H0 = _Htemp * _Hnorm2;
    // Dividing by the bottom-right entry makes it 1, the form computeError and the other callers
    // read.
    _H0.convertTo(_model, _H0.type(), 1. / _H0.at<double>(2, 2));
    return 1;
}

void HomographyEstimatorCallback::computeError(cv::InputArray _m1, cv::InputArray _m2, cv::InputArray _model,
                                               cv::OutputArray _err) const {
    cv::Mat m1 = _m1.getMat(), m2 = _m2.getMat(), model = _model.getMat();
    const int count = m1.checkVector(2);
    const cv::Point2f* M = m1.ptr<cv::Point2f>();
    const cv::Point2f* m = m2.ptr<cv::Point2f>();
    const double* H = model.ptr<double>();
    // Only h0 … h7 are read: the model's ninth entry is taken as 1, as runKernel leaves it.
    float h[8];
    for (int i = 0; i < 8; ++i) h[i] = static_cast<float>(H[i]);

    _err.create(count, 1, CV_32F);
    float* err = _err.getMat().ptr<float>();
    for (int i = 0; i < count; ++i) {
        const float ww = 1.f / (h[6] * M[i].x + h[7] * M[i].y + 1.f);
        const float dx = (h[0] * M[i].x + h[1] * M[i].y + h[2]) * ww - m[i].x;
        const float dy = (h[3] * M[i].x + h[4] * M[i].y + h[5]) * ww - m[i].y;
        err[i] = dx * dx + dy * dy;
    }
}

}  // namespace kavri
