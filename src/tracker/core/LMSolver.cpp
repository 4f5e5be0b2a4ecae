/*
 * Minimises the sum of squared residuals that a callback returns, using Levenberg–Marquardt steps
 * whose damping follows how well each step's predicted cost drop matches the actual one. run
 * evaluates the residuals r and Jacobian J, forms the normal matrix A = JᵀJ and gradient v = Jᵀr,
 * solves the damped system for a step, and accepts the step only when the cost falls. J, A and v
 * are recomputed only after an accepted step. createLMSolver builds a solver whose step and
 * residual tolerances are both FLT_EPSILON.
 */
#include "tracker/core/LMSolver.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "tracker/core/TrackerError.hpp"

namespace kavri {

LMSolverImpl::LMSolverImpl(const cv::Ptr<Callback>& cb, int maxIters, double epsx, double epsf)
    : cb(cb), epsx(epsx), epsf(epsf), maxIters(maxIters) {}

int LMSolverImpl::run(cv::InputOutputArray _param0) const {
    cv::Mat param0 = _param0.getMat();
    const int ptype = param0.type();
    KVR_REQUIRE((param0.cols == 1 || param0.rows == 1) && (ptype == CV_32F || ptype == CV_64F),
                "(param0.cols == 1 || param0.rows == 1) && (ptype == CV_32F || ptype == CV_64F)", "run");
    KVR_REQUIRE(cb, "cb", "run");

    // One dimension is 1, so this is the element count; a 1×8 row gives 8.
    const int lx = param0.rows + param0.cols - 1;
    cv::Mat x, xd, r, rd, J, A, Ap, v, temp, d;
    param0.convertTo(x, CV_64F);
    if (x.cols != 1) x = x.t();

    if (!cb->compute(x, r, J)) return -1;
    double S = cv::norm(r, cv::NORM_L2SQR);
    cv::mulTransposed(J, A, true);
    cv::gemm(J, r, 1, cv::noArray(), 0, v, cv::GEMM_1_T);
    // The damping scales with the diagonal of the first normal matrix only.
    const cv::Mat D = A.diag().clone();

    const double Rlo = 0.25, Rhi = 0.75;
    double lambda = 1, lc = 0.75;
    int iter = 0;
    for (;;) {
        KVR_REQUIRE(A.type() == CV_64F && A.rows == lx, "A.type() == CV_64F && A.rows == lx", "run");
        A.copyTo(Ap);
        // Adds λ·D to the diagonal; when λ is 0 the step is a plain Gauss–Newton step.
        for (int i = 0; i < lx; ++i) Ap.at<double>(i, i) += lambda * D.at<double>(i);
        cv::solve(Ap, v, d, cv::DECOMP_EIG);
        // d solves (A + λD)·d = Jᵀr, so moving against the gradient means subtracting it.
        cv::subtract(x, d, xd);
        if (!cb->compute(xd, rd, cv::noArray())) return -1;
        const double Sd = cv::norm(rd, cv::NORM_L2SQR);

        // Predicted reduction d·(2v − A·d) against the actual one.
        cv::gemm(A, d, -1, v, 2, temp);
        const double dS = d.dot(temp);
        // A near-zero prediction is replaced by 1, which keeps R finite.
        const double R = (S - Sd) / (std::fabs(dS) > DBL_EPSILON ? dS : 1);

        if (R > Rhi) {
            lambda *= 0.5;
            // Below the critical value lc the damping is switched off entirely.
            if (lambda < lc) lambda = 0;
        } else if (R < Rlo) {
            const double t = d.dot(v);
            double nu = (Sd - S) / (std::fabs(t) > DBL_EPSILON ? t : 1) + 2;
            nu = std::clamp(nu, 2.0, 10.0);
            // Restarting from zero damping sets λ and lc to 1 / (largest diagonal of A⁻¹); a
            // largest diagonal of 0.5 gives 2. nu is halved before it scales that value.
            if (lambda == 0) {
                cv::invert(A, Ap, cv::DECOMP_EIG);
                double maxval = DBL_EPSILON;
                for (int i = 0; i < lx; ++i) maxval = std::max(maxval, std::fabs(Ap.at<double>(i, i)));
                lambda = lc = 1.0 / maxval;
                nu *= 0.5;
            }
            lambda *= nu;
        }

        // A rejected step leaves x, r, J, A and v as they were, so the next iteration retries from
        // the same point with the new λ.
        if (Sd < S) {
            S = Sd;
            std::swap(x, xd);
            if (!cb->compute(x, r, J)) return -1;
            cv::mulTransposed(J, A, true);
            cv::gemm(J, r, 1, cv::noArray(), 0, v, cv::GEMM_1_T);
        }

        ++iter;
        // r here is the residual at the kept x, not at the trial point.
        const bool proceed = iter < maxIters && cv::norm(d, cv::NORM_INF) >= epsx && cv::norm(r, cv::NORM_INF) >= epsf;
        if (!proceed) break;
    }

    if (param0.rows != x.rows) x = x.t();
    x.convertTo(param0, ptype);
    return iter == maxIters ? -iter : iter;
}

cv::Ptr<LMSolver> createLMSolver(const cv::Ptr<LMSolver::Callback>& cb, int maxIters) {
    return cv::makePtr<LMSolverImpl>(cb, maxIters, FLT_EPSILON, FLT_EPSILON);
}

}  // namespace kavri
