/*
 * Supplies the Levenberg–Marquardt solver with residuals and, on request, the Jacobian of a
 * homography over point pairs: compute projects each target point through the current eight
 * parameters, writes its x and y residual, and fills that pair's two Jacobian rows.
 */
#include "tracker/core/HomographyRefineCallback.hpp"

#include <cfloat>
#include <cmath>

#include "tracker/core/TrackerError.hpp"

namespace kavri {

HomographyRefineCallback::HomographyRefineCallback(cv::InputArray _src, cv::InputArray _dst)
    : src(_src.getMat()), dst(_dst.getMat()) {}

bool HomographyRefineCallback::compute(cv::InputArray _param, cv::OutputArray _err, cv::OutputArray _Jac) const {
    const int count = src.checkVector(2);
    cv::Mat param = _param.getMat();
    _err.create(count * 2, 1, CV_64F);
    cv::Mat err = _err.getMat(), J;
    // The Jacobian is allocated only when the solver asks for it; its column count comes from the
    // parameter vector, which therefore must have 8 rows.
    if (_Jac.needed()) {
        _Jac.create(count * 2, param.rows, CV_64F);
        J = _Jac.getMat();
        KVR_REQUIRE(J.isContinuous() && J.cols == 8, "J.isContinuous() && J.cols == 8", "compute");
    }

    const cv::Point2f* M = src.ptr<cv::Point2f>();
    const cv::Point2f* m = dst.ptr<cv::Point2f>();
    const double* h = param.ptr<double>();
    double* errptr = err.ptr<double>();
    double* Jptr = J.data ? J.ptr<double>() : nullptr;

    for (int i = 0; i < count; ++i) {
        const double Mx = M[i].x, My = M[i].y;
        double ww = h[6] * Mx + h[7] * My + 1.;
        // A near-zero denominator sets ww to 0, which also zeroes that pair's Jacobian rows.
        ww = std::fabs(ww) > DBL_EPSILON ? 1. / ww : 0;
        const double xi = (h[0] * Mx + h[1] * My + h[2]) * ww;
        const double yi = (h[3] * Mx + h[4] * My + h[5]) * ww;
        errptr[i * 2] = xi - m[i].x;
        errptr[i * 2 + 1] = yi - m[i].y;

        if (Jptr) {
            // Two consecutive rows of 8 doubles per pair, hence the stride of 16, which relies on
            // J being continuous.
            double* row = Jptr + i * 16;
            row[0] = Mx * ww;
            row[1] = My * ww;
            row[2] = ww;
            row[3] = row[4] = row[5] = 0.;
            // The derivative of xi with respect to h6 is −Mx · xi / w, written with ww = 1 / w; h7
            // and the y row follow alike.
            row[6] = -Mx * ww * xi;
            row[7] = -My * ww * xi;
            row[8] = row[9] = row[10] = 0.;
            row[11] = Mx * ww;
            row[12] = My * ww;
            row[13] = ww;
            row[14] = -Mx * ww * yi;
            row[15] = -My * ww * yi;
        }
    }
    return true;
}

}  // namespace kavri
