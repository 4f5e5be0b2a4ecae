#include "tracker/core/FindHomographyWithSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kavri {
namespace {

const cv::Matx33d kSupportTruth(0.9, 0.1, 40, -0.05, 1.05, 20, 0.0003, 0.0001, 1);

cv::Point2f apply(const cv::Matx33d& H, cv::Point2f p) {
    const cv::Vec3d q = H * cv::Vec3d(p.x, p.y, 1);
    return {static_cast<float>(q[0] / q[2]), static_cast<float>(q[1] / q[2])};
}

struct Correspondences {
    std::vector<cv::Point2f> src, dst, srcSupport, dstSupport;
    std::vector<double> responses;
};

// Matches on a grid and support points between them, all consistent with `H`, except every
// `outlierEvery`th match which lands far off.
Correspondences make(int matches, int support, const cv::Matx33d& H = kSupportTruth, int outlierEvery = 0) {
    Correspondences c;
    cv::RNG rng(11);
    for (int i = 0; i < matches; ++i) {
        const cv::Point2f p(static_cast<float>(rng.uniform(0, 240)), static_cast<float>(rng.uniform(0, 150)));
        c.src.push_back(p);
        c.dst.push_back(apply(H, p) + (outlierEvery && i % outlierEvery == 0 ? cv::Point2f(35, 50) : cv::Point2f()));
    }
    for (int i = 0; i < support; ++i) {
        const cv::Point2f p(static_cast<float>(rng.uniform(0, 240)), static_cast<float>(rng.uniform(0, 150)));
        c.srcSupport.push_back(p);
        c.dstSupport.push_back(apply(H, p));
        c.responses.push_back(rng.uniform(0.0, 1.0));
    }
    return c;
}

cv::Mat estimate(const Correspondences& c, int maxSupport, cv::Mat& mask, cv::Mat& supportMask,
                 double threshold = 2.0) {
    return findHomographyWithSupport(c.src, c.dst, c.srcSupport, c.dstSupport, c.responses, maxSupport, threshold, 5.0,
                                     mask, supportMask, 300, 0.995);
}

TEST(FindHomographyWithSupportTest, EstimatesFromMatchesAndSupport) {
    const auto c = make(60, 80, kSupportTruth, 5);
    cv::Mat mask, supportMask;
    const cv::Mat H = estimate(c, 0, mask, supportMask);
    ASSERT_FALSE(H.empty());
    EXPECT_EQ(H.type(), CV_64F);
    EXPECT_DOUBLE_EQ(H.at<double>(2, 2), 1.0);
    EXPECT_LT(cv::norm(H, cv::Mat(kSupportTruth), cv::NORM_INF), 1e-3);
    ASSERT_EQ(mask.total(), 60u);
    ASSERT_EQ(supportMask.total(), 80u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(mask.at<uchar>(i), i % 5 == 0 ? 0 : 1) << i;
    EXPECT_EQ(cv::countNonZero(supportMask), 80);

    // The inputs are never changed.
    const auto again = make(60, 80, kSupportTruth, 5);
    EXPECT_EQ(c.src, again.src);
    EXPECT_EQ(c.dst, again.dst);
}

TEST(FindHomographyWithSupportTest, KeepsTheBestSupportPointsByResponseInTheirOrder) {
    // With five support points of which three are kept, only the kept ones can be outliers in the
    // support mask: put an outlier at index 2 (kept) and one at index 0 (dropped).
    auto c = make(40, 5);
    c.responses = {0.1, 0.9, 0.5, 0.7, 0.2};
    c.dstSupport[0] += cv::Point2f(40, 40);
    c.dstSupport[2] += cv::Point2f(40, 40);
    cv::Mat mask, supportMask;
    ASSERT_FALSE(estimate(c, 3, mask, supportMask).empty());
    ASSERT_EQ(supportMask.total(), 3u);
    // Kept in input order: 1, 2, 3.
    EXPECT_EQ(supportMask.at<uchar>(0), 1);
    EXPECT_EQ(supportMask.at<uchar>(1), 0);
    EXPECT_EQ(supportMask.at<uchar>(2), 1);

    for (int maxSupport : {0, -1, 5, 9}) {
        ASSERT_FALSE(estimate(c, maxSupport, mask, supportMask).empty());
        EXPECT_EQ(supportMask.total(), 5u) << maxSupport;
    }
}

TEST(FindHomographyWithSupportTest, FewMatchesAndOneSidedInliers) {
    // Four matches: the RANSAC model and masks come back unrefined.
    {
        const auto c = make(4, 30);
        cv::Mat mask, supportMask;
        ASSERT_FALSE(estimate(c, 0, mask, supportMask).empty());
        EXPECT_EQ(mask.total(), 4u);
    }
    // All matches are outliers: the support inliers alone give (and refine) the model.
    {
        auto c = make(10, 60);
        for (auto& p : c.dst) p = cv::Point2f(500, 500) + p * 0.1f;
        cv::Mat mask, supportMask;
        const cv::Mat H = estimate(c, 0, mask, supportMask);
        ASSERT_FALSE(H.empty());
        EXPECT_LT(cv::norm(H, cv::Mat(kSupportTruth), cv::NORM_INF), 1e-3);
        EXPECT_EQ(cv::countNonZero(mask), 0);
    }
    // No support inlier: the matches alone.
    {
        auto c = make(50, 8);
        for (auto& p : c.dstSupport) p += cv::Point2f(100, -80);
        cv::Mat mask, supportMask;
        const cv::Mat H = estimate(c, 0, mask, supportMask);
        ASSERT_FALSE(H.empty());
        EXPECT_EQ(cv::countNonZero(supportMask), 0);
        EXPECT_LT(cv::norm(H, cv::Mat(kSupportTruth), cv::NORM_INF), 1e-3);
    }
}

// The refinement's cost: each group's residuals normalised by its own count, the matches' also
// scaled by the match weight.
double weightedCost(const cv::Matx33d& H, const Correspondences& c, double matchWeight) {
    const auto group = [&H](const std::vector<cv::Point2f>& src, const std::vector<cv::Point2f>& dst, double w) {
        double sum = 0;
        for (size_t i = 0; i < src.size(); ++i) {
            const cv::Point2f r = apply(H, src[i]) - dst[i];
            sum += w * w * r.dot(r);
        }
        return sum;
    };
    return group(c.src, c.dst, matchWeight / static_cast<double>(c.src.size())) +
           group(c.srcSupport, c.dstSupport, 1.0 / static_cast<double>(c.srcSupport.size()));
}

TEST(FindHomographyWithSupportTest, ASmallSupportGroupWeighsByItsOwnCount) {
    // 100 exact matches and two support points 1.8 px off (inliers at 2 px). Normalised by their
    // count the two weigh 1/2 against 25/100 for the hundred, and the model moves towards them:
    // its cost is below the true model's, and the support points land closer to where they were
    // measured than the true model puts them.
    auto c = make(100, 2);
    for (auto& p : c.dstSupport) p += cv::Point2f(1.3f, 1.3f);
    cv::Mat mask, supportMask;
    const cv::Mat H = estimate(c, 0, mask, supportMask);
    ASSERT_FALSE(H.empty());
    ASSERT_EQ(cv::countNonZero(mask), 100);
    ASSERT_EQ(cv::countNonZero(supportMask), 2);
    EXPECT_LT(weightedCost(cv::Matx33d(H), c, 5.0), 0.5 * weightedCost(kSupportTruth, c, 5.0));
    for (size_t i = 0; i < c.srcSupport.size(); ++i) {
        const cv::Point2f got = apply(cv::Matx33d(H), c.srcSupport[i]);
        const cv::Point2f truth = apply(kSupportTruth, c.srcSupport[i]);
        EXPECT_LT(cv::norm(got - c.dstSupport[i]), cv::norm(truth - c.dstSupport[i]) - 0.5) << i;
    }
}

TEST(FindHomographyWithSupportTest, NonPositiveThresholdMeansThreePixels) {
    auto c = make(40, 20, kSupportTruth, 4);
    for (auto& p : c.dstSupport) p += cv::Point2f(2.5f, 0);
    cv::Mat mask3, supportMask3;
    const cv::Mat H3 = estimate(c, 0, mask3, supportMask3, 3.0);
    ASSERT_FALSE(H3.empty());
    for (double threshold : {0.0, -1.0}) {
        cv::Mat mask, supportMask;
        const cv::Mat H = estimate(c, 0, mask, supportMask, threshold);
        ASSERT_FALSE(H.empty());
        EXPECT_EQ(cv::norm(H, H3, cv::NORM_INF), 0.0) << threshold;
        EXPECT_EQ(cv::norm(supportMask, supportMask3, cv::NORM_INF), 0.0) << threshold;
    }
}

TEST(FindHomographyWithSupportTest, FailureGivesEmptyModelAndZeroMasks) {
    // Three points in all cannot make a sample.
    auto c = make(2, 1);
    cv::Mat mask(1, 1, CV_8U, cv::Scalar(7)), supportMask;
    EXPECT_TRUE(estimate(c, 0, mask, supportMask).empty());
    EXPECT_EQ(mask.total(), 2u);
    EXPECT_EQ(cv::countNonZero(mask), 0);
    EXPECT_EQ(supportMask.total(), 1u);
    EXPECT_EQ(cv::countNonZero(supportMask), 0);
}

TEST(FindHomographyWithSupportTest, InvalidInputRaisesItsError) {
    const auto c = make(10, 10);
    struct Case {
        std::function<void()> call;
        int code;
        std::string text;
    };
    cv::Mat mask, supportMask;
    const std::vector<cv::Point2f> none;
    cv::Mat wide(2, 10, CV_64F, cv::Scalar(0.5));
    const cv::Mat nonContinuous = wide.col(0);  // 2 values, not continuous
    const Case cases[] = {
        {[&] { findHomographyWithSupport(c.src, c.dst, none, none, none, 0, 2, 5, mask, supportMask, 300, 0.99); },
         cv::Error::StsBadArg, "The input arrays should be 2D or 3D point sets"},
        {[&] {
             findHomographyWithSupport(c.src, std::vector<cv::Point2f>(c.dst.begin(), c.dst.end() - 1), c.srcSupport,
                                       c.dstSupport, c.responses, 0, 2, 5, mask, supportMask, 300, 0.99);
         },
         cv::Error::StsAssert, "src.checkVector(2) == dst.checkVector(2)"},
        {[&] {
             findHomographyWithSupport(c.src, c.dst, c.srcSupport,
                                       std::vector<cv::Point2f>(c.dstSupport.begin(), c.dstSupport.end() - 1),
                                       c.responses, 0, 2, 5, mask, supportMask, 300, 0.99);
         },
         cv::Error::StsAssert, "srcSupport.checkVector(2) == dstSupport.checkVector(2)"},
        {[&] {
             findHomographyWithSupport(c.src, c.dst, c.srcSupport, c.dstSupport,
                                       std::vector<double>(c.responses.begin(), c.responses.end() - 1), 0, 2, 5, mask,
                                       supportMask, 300, 0.99);
         },
         cv::Error::StsAssert, "srcSupport.checkVector(2) == supportResponses.checkVector(1)"},
        {[&] {
             findHomographyWithSupport(c.src, c.dst,
                                       std::vector<cv::Point2f>(c.srcSupport.begin(), c.srcSupport.begin() + 2),
                                       std::vector<cv::Point2f>(c.dstSupport.begin(), c.dstSupport.begin() + 2),
                                       nonContinuous, 1, 2, 5, mask, supportMask, 300, 0.99);
         },
         cv::Error::StsAssert, "supportResponses.isContinuous()"},
        {[&] {
             findHomographyWithSupport(c.src, c.dst, c.srcSupport, c.dstSupport, c.responses, 0, 2, 5, mask,
                                       supportMask, 300, 1.5);
         },
         cv::Error::StsAssert, "confidence > 0 && confidence < 1"},
    };
    for (const auto& testCase : cases) {
        try {
            testCase.call();
            ADD_FAILURE() << "no error for " << testCase.text;
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, testCase.code) << testCase.text;
            EXPECT_EQ(e.err, testCase.text);
        }
    }

    // Homogeneous 3-D input is accepted.
    std::vector<cv::Point3f> src3, dst3;
    for (size_t i = 0; i < c.src.size(); ++i) {
        src3.emplace_back(c.src[i].x * 2, c.src[i].y * 2, 2);
        dst3.emplace_back(c.dst[i].x, c.dst[i].y, 1);
    }
    const cv::Mat H = findHomographyWithSupport(src3, dst3, c.srcSupport, c.dstSupport, c.responses, 0, 2, 5, mask,
                                                supportMask, 300, 0.99);
    ASSERT_FALSE(H.empty());
    EXPECT_LT(cv::norm(H, cv::Mat(kSupportTruth), cv::NORM_INF), 1e-3);
}

TEST(FindHomographyWithSupportTest, ThreeDimensionalSetWithoutPointsGivesAnEmptyResult) {
    const auto c = make(10, 10);
    // A header on data with no rows is a 3-D point vector of zero points (an empty matrix without
    // data is no point vector at all, and stays an error).
    float storage[3] = {};
    const cv::Mat noPoints3(0, 1, CV_32FC3, storage);
    const cv::Mat noPointsAsColumns(0, 3, CV_32F, storage);
    for (int slot = 0; slot < 4; ++slot) {
        for (const cv::Mat& empty : {noPoints3, noPointsAsColumns}) {
            cv::Mat sets[4] = {cv::Mat(c.src), cv::Mat(c.dst), cv::Mat(c.srcSupport), cv::Mat(c.dstSupport)};
            sets[slot] = empty;
            cv::Mat mask(1, 1, CV_8U, cv::Scalar(7)), supportMask(1, 1, CV_8U, cv::Scalar(7));
            cv::Mat H;
            EXPECT_NO_THROW(H = findHomographyWithSupport(sets[0], sets[1], sets[2], sets[3], c.responses, 0, 2, 5,
                                                          mask, supportMask, 300, 0.99))
                << "set " << slot;
            EXPECT_TRUE(H.empty()) << "set " << slot;
            // Returned at once: neither mask is written.
            EXPECT_EQ(mask.total(), 1u) << "set " << slot;
            EXPECT_EQ(mask.at<uchar>(0), 7) << "set " << slot;
            EXPECT_EQ(supportMask.total(), 1u) << "set " << slot;
        }
    }
}

TEST(HomographyRefineWithSupportCallbackTest, WeightsEachGroupByItsCount) {
    // 40 match pairs and 100 support pairs, each exactly 1 px off in x under the identity.
    std::vector<cv::Point2f> src(40, {3, 4}), dst(40, {4, 4}), srcS(100, {5, 6}), dstS(100, {6, 6});
    HomographyRefineWithSupportCallback cb(cv::Mat(src), cv::Mat(dst), cv::Mat(srcS), cv::Mat(dstS), 5.0);
    cv::Mat param = (cv::Mat_<double>(8, 1) << 1, 0, 0, 0, 1, 0, 0, 0);
    cv::Mat err, J;
    ASSERT_TRUE(cb.compute(param, err, J));
    ASSERT_EQ(err.rows, 280);
    ASSERT_EQ(J.rows, 280);
    EXPECT_NEAR(err.at<double>(0), -0.125, 1e-9);
    EXPECT_NEAR(err.at<double>(80), -0.01, 1e-12);
    EXPECT_NEAR(J.at<double>(0, 0), 0.125 * 3, 1e-6);
    EXPECT_NEAR(J.at<double>(81, 4), 0.01 * 6, 1e-12);
}

}  // namespace
}  // namespace kavri
