// Tracker speed per road on 1080 × 1920 grayscale frames with a document about 800 pixels wide,
// on one thread, next to a plain baseline that on every frame reduces the frame to the same
// working scale, detects and matches AKAZE features against the target and estimates with
// cv::findHomography. Prints a side-by-side table with accuracy and the speed ratio at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "libraries/kavri_tracker/cpp/HybridTracker.hpp"
#include "tests/libraries/kavri_tracker/TrackerSequences.hpp"

namespace {

using namespace kavri;
using Clock = std::chrono::steady_clock;

const test::SyntheticDocumentScene& scene() {
    static const test::SyntheticDocumentScene instance;
    return instance;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Per-frame AKAZE matching against the rectified target, as a tracker would do without a flow
// road, support points or its own estimator.
class BaselineTracker {
public:
    bool setTarget(const cv::Mat& frameFullRes, const std::array<cv::Point2f, 4>& corners, cv::Size target) {
        scale_ = 240.0f / static_cast<float>(std::max(target.width, target.height));
        cv::Mat frame;
        cv::resize(frameFullRes, frame, cv::Size(), scale_, scale_, cv::INTER_LINEAR);
        const int tw = static_cast<int>(target.width * scale_ + 0.5),
                  th = static_cast<int>(target.height * scale_ + 0.5);
        std::vector<cv::Point2f> src(corners.begin(), corners.end());
        for (auto& p : src) p *= scale_;
        const std::vector<cv::Point2f> R = {{0, 0}, {tw - 1.0f, 0}, {tw - 1.0f, th - 1.0f}, {0, th - 1.0f}};
        cv::Mat rectified;
        cv::warpPerspective(frame, rectified, cv::getPerspectiveTransform(src, R), cv::Size(tw, th));
        akaze_ = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.0001f, 2, 1, cv::KAZE::DIFF_CHARBONNIER);
        akaze_->detectAndCompute(rectified, cv::noArray(), targetKeypoints_, targetDescriptors_);
        matcher_ = cv::BFMatcher::create(cv::NORM_HAMMING);
        return targetKeypoints_.size() >= 4;
    }

    bool track(const cv::Mat& frameFullRes, cv::Mat& H) {
        cv::Mat frame, descriptors;
        cv::resize(frameFullRes, frame, cv::Size(), scale_, scale_, cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> keypoints;
        akaze_->detectAndCompute(frame, cv::noArray(), keypoints, descriptors);
        if (descriptors.empty()) return false;
        std::vector<std::vector<cv::DMatch>> knn;
        matcher_->knnMatch(descriptors, targetDescriptors_, knn, 2);
        std::vector<cv::Point2f> src, dst;
        for (const auto& pair : knn) {
            if (pair.size() < 2 || !(pair[0].distance < 0.85f * pair[1].distance)) continue;
            src.push_back(targetKeypoints_[static_cast<size_t>(pair[0].trainIdx)].pt);
            dst.push_back(keypoints[static_cast<size_t>(pair[0].queryIdx)].pt);
        }
        if (src.size() < 4) return false;
        cv::Mat mask;
        H = cv::findHomography(src, dst, cv::RANSAC, 2.0, mask, 300, 0.995);
        if (H.empty() || cv::countNonZero(mask) < 35) return false;
        HybridTracker::scaleHomography(H, 1.0f / scale_);
        return true;
    }

private:
    float scale_ = 1;
    cv::Ptr<cv::Feature2D> akaze_;
    cv::Ptr<cv::BFMatcher> matcher_;
    std::vector<cv::KeyPoint> targetKeypoints_;
    cv::Mat targetDescriptors_;
};

struct Timings {
    std::vector<double> frame, feature, flow;
    double setTarget = 0;
    test::SequenceReport report;
};

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? NAN : sum / static_cast<double>(v.size());
}

double p95(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(v.size() - 1) + 0.5))];
}

std::map<std::string, Timings>& hybridResults() {
    static std::map<std::string, Timings> results;
    return results;
}
std::map<std::string, Timings>& baselineResults() {
    static std::map<std::string, Timings> results;
    return results;
}

// One pass over a sequence through `setTarget` and `track`, timing every call.
template <typename Tracker, typename Make>
Timings runSequence(const std::vector<test::SceneFrame>& frames, const std::string& name, Make make) {
    Timings timings;
    std::unique_ptr<Tracker> tracker;
    test::TrackerUnderTest under;
    under.setTarget = [&](const cv::Mat& gray, const std::array<cv::Point2f, 4>& corners, cv::Size target) {
        tracker = make();
        const auto start = Clock::now();
        bool ok;
        if constexpr (std::is_same_v<Tracker, HybridTracker>)
            ok = tracker->setTarget(gray, std::vector<cv::Point2f>(corners.begin(), corners.end()), target.width,
                                    target.height);
        else
            ok = tracker->setTarget(gray, corners, target);
        timings.setTarget = millisSince(start);
        return ok;
    };
    under.track = [&](const cv::Mat& gray, cv::Mat& H, int& mode) {
        const auto start = Clock::now();
        const bool ok = tracker->track(gray, H);
        const double ms = millisSince(start);
        mode = 0;
        if constexpr (std::is_same_v<Tracker, HybridTracker>) mode = tracker->getLastMode();
        timings.frame.push_back(ms);
        (mode == 0 ? timings.feature : timings.flow).push_back(ms);
        return ok;
    };
    timings.report = test::evaluate(name, frames, under);
    return timings;
}

// A sequence of the camera layer's document scene ("camera/…") or of the tests' own scene.
std::vector<test::SceneFrame> framesOf(const std::string& key) {
    const std::string prefix = "camera/";
    if (key.starts_with(prefix)) return test::renderCameraSceneSequence(key.substr(prefix.size()));
    return test::renderSequence(scene(), test::makeSequence(key));
}

std::vector<std::string> sequenceKeys() {
    std::vector<std::string> keys;
    for (const auto& name : test::sequenceNames()) keys.push_back("camera/" + name);
    for (const auto& name : test::sequenceNames()) keys.push_back(name);
    return keys;
}

template <typename Tracker, typename Make>
void sequenceBenchmark(benchmark::State& state, const std::string& name, std::map<std::string, Timings>& results,
                       Make make) {
    const auto frames = framesOf(name);
    Timings last;
    for (auto _ : state) {
        last = runSequence<Tracker>(frames, name, make);
        benchmark::DoNotOptimize(last.frame.data());
    }
    state.counters["frame_mean_ms"] = mean(last.frame);
    state.counters["frame_p95_ms"] = p95(last.frame);
    state.counters["feature_ms"] = mean(last.feature);
    state.counters["flow_ms"] = mean(last.flow);
    state.counters["setTarget_ms"] = last.setTarget;
    state.counters["tracked_pct"] = 100 * last.report.trackedShare();
    results[name] = std::move(last);
}

void BM_Hybrid(benchmark::State& state, std::string name) {
    sequenceBenchmark<HybridTracker>(state, name, hybridResults(), [] { return HybridTracker::forMobileDevice(); });
}

void BM_Baseline(benchmark::State& state, std::string name) {
    sequenceBenchmark<BaselineTracker>(state, name, baselineResults(),
                                       [] { return std::make_unique<BaselineTracker>(); });
}

// The three roads of the hybrid tracker on their own, on the head-on card.
void BM_SetTarget(benchmark::State& state) {
    const auto frame = scene().render(test::DocumentPose{}, {}, 0);
    const std::vector<cv::Point2f> corners(frame.corners.begin(), frame.corners.end());
    for (auto _ : state) {
        auto tracker = HybridTracker::forMobileDevice();
        benchmark::DoNotOptimize(tracker->setTarget(frame.gray, corners, 800, 505));
    }
}

void BM_FeatureFrame(benchmark::State& state) {
    const auto frame = scene().render(test::DocumentPose{}, {}, 0);
    test::FrameEffects none;
    none.documentVisible = false;
    const auto empty = scene().render(test::DocumentPose{}, none, 0);
    auto tracker = HybridTracker::forMobileDevice();
    tracker->setTarget(frame.gray, std::vector<cv::Point2f>(frame.corners.begin(), frame.corners.end()), 800, 505);
    cv::Mat H;
    for (auto _ : state) {
        // A frame without the document leaves the tracker lost: the next frame takes the feature road.
        state.PauseTiming();
        tracker->track(empty.gray, H);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracker->track(frame.gray, H));
    }
}

void BM_FlowFrame(benchmark::State& state) {
    const auto frames = test::renderSequence(scene(), test::makeSequence("slow"));
    auto tracker = HybridTracker::forMobileDevice();
    tracker->setTarget(frames[0].gray, std::vector<cv::Point2f>(frames[0].corners.begin(), frames[0].corners.end()),
                       800, 505);
    size_t next = 1;
    cv::Mat H;
    for (auto _ : state) {
        // Only flow frames count; the feature frame every eleventh frame is left out.
        for (;;) {
            const auto start = Clock::now();
            tracker->track(frames[next].gray, H);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            next = next + 1 < frames.size() ? next + 1 : 1;
            if (tracker->getLastMode() == 1) {
                state.SetIterationTime(seconds);
                break;
            }
        }
    }
}

void printTable() {
    std::printf("\nAccuracy (corner error in frame pixels) and time per frame (ms, one thread)\n");
    std::printf("%-20s | %-70s | %-44s | %s\n", "sequence",
                "hybrid: tracked <=5px median p95 fp loss feature/flow | mean p95 feature flow",
                "baseline: tracked <=5px median p95 fp | mean p95", "speed-up");
    double hybridSum = 0, baselineSum = 0;
    for (const auto& name : sequenceKeys()) {
        const auto& h = hybridResults()[name];
        const auto& b = baselineResults()[name];
        const auto& hr = h.report;
        const auto& br = b.report;
        hybridSum += mean(h.frame);
        baselineSum += mean(b.frame);
        std::printf(
            "%-20s | %5.1f%% %5.1f%% %5.2f %6.2f %d/%d %2d %2d/%2d | %5.2f %5.2f %5.2f %5.2f | %5.1f%% %5.1f%% %5.2f "
            "%6.2f "
            "%d/%d | %5.2f %5.2f | %4.1fx\n",
            name.c_str(), 100 * hr.trackedShare(), 100 * hr.within5pxShare(), hr.percentile(0.5), hr.percentile(0.95),
            hr.falsePositives, hr.emptyFrames, hr.longestLoss, hr.featureFrames, hr.flowFrames, mean(h.frame),
            p95(h.frame), mean(h.feature), mean(h.flow), 100 * br.trackedShare(), 100 * br.within5pxShare(),
            br.percentile(0.5), br.percentile(0.95), br.falsePositives, br.emptyFrames, mean(b.frame), p95(b.frame),
            mean(b.frame) / mean(h.frame));
    }
    std::printf("average speed-up over all sequences: %.1fx\n", baselineSum / hybridSum);

    // Per road, averaged over the camera scene's sequences. The baseline has one road: each of
    // its frames is compared with each of ours.
    std::vector<double> ours[5], theirs[5];
    for (const auto& name : sequenceKeys()) {
        if (!name.starts_with("camera/")) continue;
        const auto& h = hybridResults()[name];
        const auto& b = baselineResults()[name];
        const double baselineFrame = mean(b.frame);
        const double rows[5][2] = {{h.setTarget, b.setTarget},
                                   {mean(h.feature), baselineFrame},
                                   {mean(h.flow), baselineFrame},
                                   {mean(h.frame), baselineFrame},
                                   {p95(h.frame), p95(b.frame)}};
        for (int i = 0; i < 5; ++i) ours[i].push_back(rows[i][0]), theirs[i].push_back(rows[i][1]);
    }
    const char* labels[5] = {"setTarget", "feature frame", "flow frame", "every frame (mean)", "every frame (p95)"};
    std::printf("\nCamera scene, mean over its sequences (ms) | hybrid | baseline | baseline / hybrid\n");
    for (int i = 0; i < 5; ++i)
        std::printf("%-20s | %6.2f | %6.2f | %4.1fx\n", labels[i], mean(ours[i]), mean(theirs[i]),
                    mean(theirs[i]) / mean(ours[i]));
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    for (const auto& name : sequenceKeys()) {
        benchmark::RegisterBenchmark(("Hybrid/" + name).c_str(), BM_Hybrid, name)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Baseline/" + name).c_str(), BM_Baseline, name)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Road/setTarget", BM_SetTarget)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Road/featureFrame", BM_FeatureFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Road/flowFrame", BM_FlowFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (hybridResults().size() == sequenceKeys().size() && baselineResults().size() == sequenceKeys().size())
        printTable();
    benchmark::Shutdown();
    return 0;
}
