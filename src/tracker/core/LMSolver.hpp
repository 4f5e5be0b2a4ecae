#pragma once

#include <opencv2/core.hpp>

namespace kavri {

/// Levenberg–Marquardt minimisation of a sum of squared residuals.
class LMSolver {
public:
    /// The problem: residuals (and their Jacobian) at a parameter vector.
    class Callback {
    public:
        virtual ~Callback() = default;
        /// `param` is a column of doubles. Fills `err` (a column of residuals) and, when
        /// requested, `J` (one row per residual, one column per parameter). Returns false on failure.
        virtual bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray J) const = 0;
    };

    virtual ~LMSolver() = default;
    virtual void setCallback(const cv::Ptr<Callback>& cb) = 0;
    /// Refines `param0` in place (kept in its own shape and element type). Returns the number of
    /// iterations, negated when the ceiling was reached, or −1 when the callback failed (then
    /// `param0` is left unchanged).
    virtual int run(cv::InputOutputArray param0) const = 0;
};

/// Fletcher's modified Levenberg–Marquardt: the damping follows the ratio of actual to predicted
/// cost reduction (halved above 0.75, raised below 0.25) and drops to zero below a critical value.
class LMSolverImpl : public LMSolver {
public:
    LMSolverImpl(const cv::Ptr<Callback>& cb, int maxIters, double epsx, double epsf);

    void setCallback(const cv::Ptr<Callback>& cb) override { this->cb = cb; }
    int run(cv::InputOutputArray param0) const override;

private:
    cv::Ptr<Callback> cb;
    double epsx;  // stop when the largest step component falls below this
    double epsf;  // stop when the largest residual falls below this
    int maxIters;
};

/// A solver with step and residual tolerances of the single-precision machine epsilon.
cv::Ptr<LMSolver> createLMSolver(const cv::Ptr<LMSolver::Callback>& cb, int maxIters);

}  // namespace kavri
