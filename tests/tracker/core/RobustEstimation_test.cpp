/*
 * Checks the robust homography estimation parts against one fixed homography, kTruth. makePairs
 * builds point pairs from kTruth with chosen outliers, and homographyRansac wraps
 * HomographyEstimatorCallback in a RANSAC registrator. raised captures the cv::Exception a
 * precondition throws, so its code, text and function can be compared. The RANSAC tests run the
 * registrator on these pairs, the callback tests call checkSubset, runKernel and computeError
 * directly, and the solver tests drive LMSolver with a closed-form quadratic, a callback that
 * always fails, and HomographyRefineCallback over eight homography entries.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "tracker/core/HomographyEstimatorCallback.hpp"
#include "tracker/core/HomographyRefineCallback.hpp"
#include "tracker/core/LMSolver.hpp"
#include "tracker/core/PointSetRegistrator.hpp"

namespace kavri {
namespace {

// Runs `call` and returns the OpenCV error it raised (code and message), failing when none.
template <typename Call>
cv::Exception raised(Call call) {
    // Only cv::Exception is caught here; exceptions of other types propagate out of the helper.
    try {
        call();
    } catch (const cv::Exception& e) {
        return e;
    }
    // When call returns normally the test is marked failed but goes on, so a default-constructed
    // exception is returned and the caller's comparisons run against it.
    ADD_FAILURE() << "no cv::Exception";
    return cv::Exception();
}

// The projective terms are small enough to keep the denominator near 1 on the grid: at the far
// grid point, about (185, 185), it is 1 + 0.074 − 0.037 ≈ 1.037.
const cv::Matx33d kTruth(1.1, 0.05, 30, -0.04, 0.95, 12, 0.0004, -0.0002, 1);

// `count` points on a jittered grid and their images under kTruth; every `outlierEvery`th image
// is moved far away.
void makePairs(int count, int outlierEvery, cv::Mat& src, cv::Mat& dst) {
    src.create(count, 1, CV_32FC2);
    dst.create(count, 1, CV_32FC2);
    // A fixed seed makes the jitter, and so the pairs, identical on every call; the repeatability
    // test compares two runs on such pairs.
    cv::RNG rng(5);
    for (int i = 0; i < count; ++i) {
        // Ten points per row, 20 pixels apart, plus up to 5 pixels of jitter: i = 23 lands near
        // (60, 40) before jitter.
        const cv::Point2f p(static_cast<float>((i % 10) * 20 + rng.uniform(0.0, 5.0)),
                            static_cast<float>((i / 10) * 20 + rng.uniform(0.0, 5.0)));
        const cv::Vec3d q = kTruth * cv::Vec3d(p.x, p.y, 1);
        cv::Point2f image(static_cast<float>(q[0] / q[2]), static_cast<float>(q[1] / q[2]));
        // Index 0 is an outlier whenever outlierEvery > 0, since 0 % n == 0; with 100 pairs and
        // every fourth moved, 25 are outliers and 75 inliers.
        if (outlierEvery > 0 && i % outlierEvery == 0) image += cv::Point2f(60, -45);
        src.at<cv::Point2f>(i) = p;
        dst.at<cv::Point2f>(i) = image;
    }
}

cv::Ptr<PointSetRegistrator> homographyRansac(int maxIters = 300) {
    // Sample size 4, threshold 2.0 and confidence 0.995; the (60, −45) outlier shift is far beyond
    // the threshold.
    return createRANSACPointSetRegistrator(cv::makePtr<HomographyEstimatorCallback>(), 4, 2.0, 0.995, maxIters);
}

TEST(RANSACUpdateNumItersTest, BoundsAndErrors) {
    struct Case {
        double p, ep;
        int modelPoints, maxIters, expected;
    };
    const Case cases[] = {
        {0.995, 0.0, 4, 300, 0},                                                // no outliers: done at once
        {0.995, 0.5, 4, 300, cvRound(std::log(0.005) / std::log(1 - 0.0625))},  // 82
        {0.995, 0.9, 4, 300, 300},                                              // capped
        {0.995, 1.0, 4, 300, 300},                                              // log of 0 denominator
        {2.0, -1.0, 4, 300, 0},                                                 // clamped to [0, 1]
    };
    // Worked case for 82: a clean sample of four has probability 0.5⁴ = 0.0625, so log(0.005) /
    // log(0.9375) ≈ −5.30 / −0.0645 ≈ 82.1. With ep 0.9 the same formula gives about 53000, hence
    // the cap of 300.
    for (const auto& c : cases)
        EXPECT_EQ(RANSACUpdateNumIters(c.p, c.ep, c.modelPoints, c.maxIters), c.expected) << c.ep;

    // A model size of zero is reported as an out-of-range error, not as an assertion.
    const auto e = raised([] { RANSACUpdateNumIters(0.99, 0.5, 0, 100); });
    EXPECT_EQ(e.code, cv::Error::StsOutOfRange);
    EXPECT_EQ(e.err, "the number of model points should be positive");
    EXPECT_EQ(e.func, "RANSACUpdateNumIters");
}

TEST(RANSACPointSetRegistratorTest, FindsTheModelDespiteOutliersAndRepeatsExactly) {
    cv::Mat src, dst;
    makePairs(100, 4, src, dst);
    cv::Mat H1, H2, mask1, mask2;
    ASSERT_TRUE(homographyRansac()->run(src, dst, H1, mask1));
    // A second, freshly created registrator on the same input must give a bit-identical model and
    // mask.
    ASSERT_TRUE(homographyRansac()->run(src, dst, H2, mask2));
    EXPECT_EQ(H1.type(), CV_64F);
    // The expected model has its bottom-right entry exactly 1, which makes the entrywise
    // comparison with kTruth meaningful.
    EXPECT_DOUBLE_EQ(H1.at<double>(2, 2), 1.0);
    EXPECT_LT(cv::norm(H1, cv::Mat(kTruth), cv::NORM_INF), 0.05);
    EXPECT_EQ(cv::countNonZero(mask1), 75);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(mask1.at<uchar>(i), i % 4 == 0 ? 0 : 1) << i;
    EXPECT_EQ(cv::norm(H1, H2, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(mask1, mask2, cv::NORM_INF), 0.0);
}

TEST(RANSACPointSetRegistratorTest, MaskGivenAsRowIsFilledAsRow) {
    cv::Mat src, dst;
    makePairs(40, 5, src, dst);
    // The mask is prefilled with 9 so that unwritten bytes would show; pair 0 is an outlier (0 % 5
    // == 0) and pair 1 an inlier.
    cv::Mat H, row(1, 40, CV_8U, cv::Scalar(9));
    ASSERT_TRUE(homographyRansac()->run(src, dst, H, row));
    EXPECT_EQ(row.rows, 1);
    EXPECT_EQ(row.at<uchar>(0, 0), 0);
    EXPECT_EQ(row.at<uchar>(0, 1), 1);
}

TEST(RANSACPointSetRegistratorTest, SmallInputs) {
    cv::Mat src, dst, H, mask;
    makePairs(4, 0, src, dst);
    // Exactly four pairs: one estimate on all of them, every mask byte set.
    ASSERT_TRUE(homographyRansac()->run(src, dst, H, mask));
    EXPECT_EQ(cv::countNonZero(mask), 4);
    EXPECT_LT(cv::norm(H, cv::Mat(kTruth), cv::NORM_INF), 1e-3);

    // Fewer pairs than a sample: false at once, model and mask untouched.
    cv::Mat model, untouched;
    // rowRange(0, 3) leaves three pairs, one fewer than the sample size of 4.
    EXPECT_FALSE(homographyRansac()->run(src.rowRange(0, 3), dst.rowRange(0, 3), model, untouched));
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(untouched.empty());

    // Four collinear source points: the one estimate has no model.
    cv::Mat line(4, 1, CV_32FC2);
    // All four sources share x = 5, so no homography can be estimated from them.
    for (int i = 0; i < 4; ++i) line.at<cv::Point2f>(i) = cv::Point2f(5, static_cast<float>(i * 10));
    EXPECT_FALSE(homographyRansac()->run(line, dst, model, cv::noArray()));
}

TEST(RANSACPointSetRegistratorTest, PreconditionErrors) {
    cv::Mat src, dst, H;
    makePairs(10, 0, src, dst);
    struct Case {
        std::function<void()> call;
        std::string text;
        std::string function;
    };
    // Creating the registrator with a null callback does not raise; the "cb" assertion fires only
    // once run is called.
    auto noCallback = createRANSACPointSetRegistrator(nullptr, 4, 2.0, 0.99, 100);
    const Case cases[] = {
        {[&] { noCallback->run(src, dst, H, cv::noArray()); }, "cb", "run"},
        {[&] {
             createRANSACPointSetRegistrator(cv::makePtr<HomographyEstimatorCallback>(), 4, 2.0, 1.0, 100)
                 ->run(src, dst, H, cv::noArray());
         },
         "confidence > 0 && confidence < 1", "run"},
        {[&] { homographyRansac()->run(src, dst.rowRange(0, 9), H, cv::noArray()); }, "count >= 0 && count2 == count",
         "run"},
    };
    for (const auto& c : cases) {
        const auto e = raised(c.call);
        EXPECT_EQ(e.code, cv::Error::StsAssert) << c.text;
        EXPECT_EQ(e.err, c.text);
        EXPECT_EQ(e.func, c.function);
    }
}

TEST(HomographyEstimatorCallbackTest, SubsetChecks) {
    HomographyEstimatorCallback cb;
    auto sample = [](std::initializer_list<cv::Point2f> points) {
        return cv::Mat(std::vector<cv::Point2f>(points), true);
    };
    const cv::Mat square = sample({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(cb.checkSubset(square, square, 4));
    // Mirrored: all four triangles flip, still a homography.
    EXPECT_TRUE(cb.checkSubset(square, sample({{0, 0}, {-10, 0}, {-10, 10}, {0, 10}}), 4));
    // Three points collinear through the newest one, in the destination only.
    EXPECT_FALSE(cb.checkSubset(square, sample({{0, 0}, {10, 0}, {10, 10}, {20, 0}}), 4));
    // Collinear points that do not include the newest point are not looked at.
    EXPECT_TRUE(
        cb.checkSubset(sample({{0, 0}, {5, 0}, {10, 0}, {3, 8}}), sample({{0, 0}, {5, 0}, {10, 0}, {3, 8}}), 4));
    // A bow-tie: only some triangles flip.
    EXPECT_FALSE(cb.checkSubset(square, sample({{0, 0}, {10, 0}, {0, 10}, {10, 10}}), 4));
}

TEST(HomographyEstimatorCallbackTest, KernelAndError) {
    HomographyEstimatorCallback cb;
    cv::Mat src, dst, H;
    makePairs(20, 0, src, dst);
    // runKernel returns the number of models found; twenty exact pairs give one.
    ASSERT_EQ(cb.runKernel(src, dst, H), 1);
    EXPECT_LT(cv::norm(H, cv::Mat(kTruth), cv::NORM_INF), 1e-4);
    cv::Mat err;
    cb.computeError(src, dst, H, err);
    EXPECT_EQ(err.type(), CV_32F);
    EXPECT_EQ(err.rows, 20);
    EXPECT_LT(cv::norm(err, cv::NORM_INF), 1e-3);

    // No spread in x on the source side: no model, H untouched.
    cv::Mat vertical = src.clone();
    for (int i = 0; i < vertical.rows; ++i) vertical.at<cv::Point2f>(i).x = 7;
    cv::Mat kept = H.clone();
    // With every source at x = 7 the kernel finds zero models and H is left exactly as it was.
    EXPECT_EQ(cb.runKernel(vertical, dst, H), 0);
    EXPECT_EQ(cv::norm(H, kept, cv::NORM_INF), 0.0);
}

// f(x) = (x0 − 3, 2·(x1 + 1)): minimum at (3, −1).
class QuadraticCallback : public LMSolver::Callback {
public:
    // The residuals are linear in x, so the Jacobian is the constant diag(1, 2) and the minimum is
    // (3, −1) from any start.
    bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray J) const override {
        cv::Mat x = param.getMat();
        err.create(2, 1, CV_64F);
        cv::Mat e = err.getMat();
        e.at<double>(0) = x.at<double>(0) - 3;
        e.at<double>(1) = 2 * (x.at<double>(1) + 1);
        if (J.needed()) {
            J.create(2, 2, CV_64F);
            cv::Mat j = J.getMat();
            j.setTo(0);
            j.at<double>(0, 0) = 1;
            j.at<double>(1, 1) = 2;
        }
        return true;
    }
};

class FailingCallback : public LMSolver::Callback {
public:
    // Fails on every call, before writing any residual or Jacobian.
    bool compute(cv::InputArray, cv::OutputArray, cv::OutputArray) const override { return false; }
};

TEST(LMSolverTest, ConvergesAndKeepsTheShapeOfItsParameters) {
    // The parameters are given as a 1×2 float row; the test expects the same shape and type back
    // after solving.
    cv::Mat row = (cv::Mat_<float>(1, 2) << 10, 10);
    const int iterations = createLMSolver(cv::makePtr<QuadraticCallback>(), 100)->run(row);
    EXPECT_GT(iterations, 0);
    EXPECT_EQ(row.rows, 1);
    EXPECT_EQ(row.type(), CV_32F);
    EXPECT_NEAR(row.at<float>(0), 3, 1e-4);
    EXPECT_NEAR(row.at<float>(1), -1, 1e-4);

    // The ceiling reached: the negated count.
    cv::Mat column = (cv::Mat_<double>(2, 1) << 10, 10);
    // With a ceiling of one iteration the solver stops before converging and returns −1, the
    // negated count.
    EXPECT_EQ(createLMSolver(cv::makePtr<QuadraticCallback>(), 1)->run(column), -1);

    cv::Mat untouched = (cv::Mat_<double>(2, 1) << 4, 5);
    // A callback failing on the first call gives −1 and leaves the parameters as they were.
    EXPECT_EQ(createLMSolver(cv::makePtr<FailingCallback>(), 10)->run(untouched), -1);
    EXPECT_EQ(untouched.at<double>(0), 4);

    // A 2×2 matrix is neither a row nor a column, so it trips the shape assertion.
    cv::Mat matrix(2, 2, CV_64F, cv::Scalar(0));
    const auto e = raised([&] { createLMSolver(cv::makePtr<QuadraticCallback>(), 10)->run(matrix); });
    EXPECT_EQ(e.err, "(param0.cols == 1 || param0.rows == 1) && (ptype == CV_32F || ptype == CV_64F)");
    EXPECT_EQ(raised([&] { createLMSolver(nullptr, 10)->run(untouched); }).err, "cb");
}

TEST(LMSolverTest, RefinesAHomographyAndStopsAtItsCeiling) {
    cv::Mat src, dst;
    makePairs(50, 0, src, dst);
    cv::Mat H = cv::Mat(kTruth).clone();
    H.at<double>(0, 2) += 3;
    H.at<double>(1, 0) += 0.01;
    // reshape and rowRange are views sharing H's data: the first eight entries become the
    // parameters while H(2, 2) stays 1. The solver writes into H through this view, which is why H
    // itself is compared afterwards.
    cv::Mat param = H.reshape(1, 9).rowRange(0, 8);
    const int iterations = createLMSolver(cv::makePtr<HomographyRefineCallback>(src, dst), 10)->run(param);
    EXPECT_NE(iterations, -1);
    // The count may reach the ceiling's −10; only −1 is ruled out.
    EXPECT_GE(iterations, -10);
    EXPECT_LT(cv::norm(H, cv::Mat(kTruth), cv::NORM_INF), 1e-3);
}

TEST(HomographyRefineCallbackTest, ResidualsJacobianAndVanishingDenominator) {
    // The second point lies on the line where the projective denominator vanishes.
    const std::vector<cv::Point2f> src = {{1, 2}, {-1000, 0}};
    const std::vector<cv::Point2f> dst = {{3, 4}, {5, 6}};
    HomographyRefineCallback cb{cv::Mat(src), cv::Mat(dst)};
    // With h6 = 0.001 the first point's denominator is 0.001·1 + 1 = 1.001, so it maps to (2w,
    // 3w). The second point's denominator is 0.001·(−1000) + 1 = 0, and the test expects it
    // projected to (0, 0): residuals −5 and −6 with zero Jacobian rows.
    cv::Mat param = (cv::Mat_<double>(8, 1) << 1, 0, 1, 0, 1, 1, 0.001, 0);
    cv::Mat err, J;
    ASSERT_TRUE(cb.compute(param, err, J));
    ASSERT_EQ(err.rows, 4);
    ASSERT_EQ(J.rows, 4);
    ASSERT_EQ(J.cols, 8);
    const double w = 1 / 1.001;
    EXPECT_NEAR(err.at<double>(0), 2 * w - 3, 1e-12);
    EXPECT_NEAR(err.at<double>(1), 3 * w - 4, 1e-12);
    EXPECT_NEAR(J.at<double>(0, 0), 1 * w, 1e-12);
    // The derivative of x′ by h6 is −x′·x·w; with x′ = 2w and x = 1 that gives −2w².
    EXPECT_NEAR(J.at<double>(0, 6), -1 * w * 2 * w, 1e-12);
    EXPECT_EQ(err.at<double>(2), -5);
    EXPECT_EQ(err.at<double>(3), -6);
    EXPECT_EQ(cv::countNonZero(J.rowRange(2, 4)), 0);

    // Nine parameters, one more than the eight the callback handles, trip its Jacobian check.
    cv::Mat nineParams = cv::Mat::zeros(9, 1, CV_64F);
    const auto e = raised([&] { cb.compute(nineParams, err, J); });
    EXPECT_EQ(e.err, "J.isContinuous() && J.cols == 8");
    EXPECT_EQ(e.func, "compute");
}

}  // namespace
}  // namespace kavri
