// Tracker speed and accuracy on 1080 × 1920 grayscale frames with a document about 800 pixels
// wide, on the textured scene (real photographs), the camera layer's scene and the drawn scene,
// with one and with two threads inside a frame, next to a per-frame baseline that detects and
// matches AKAZE features afresh on every frame at the same working scale. Prints a table per
// sequence at the end. Run it pinned (taskset) on a quiet machine: the figures are wall times,
// each frame's shortest over three runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "tests/tracker/TexturedDocumentScene.hpp"
#include "tests/tracker/TrackerSequences.hpp"
#include "tracker/core/HybridTracker.hpp"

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

// The per-frame baseline: AKAZE detected afresh on every frame at the tracker's working scale
// (same reduction of the frame, same rectified target), the same ratio-test matching and the same
// RANSAC estimate with the same inlier floor; no flow road, no support points. Its homography is
// reported in the tracker's target units, so that both are judged on the same corners.
class BaselineTracker {
public:
    bool setTarget(const cv::Mat& frameFullRes, const std::array<cv::Point2f, 4>& corners, cv::Size target) {
        scale_ = 240.0f / static_cast<float>(std::max(target.width, target.height));
        tw_ = static_cast<int>(static_cast<double>(static_cast<float>(target.width) * scale_) + 0.5);
        th_ = static_cast<int>(static_cast<double>(static_cast<float>(target.height) * scale_) + 0.5);
        // Rectified at full resolution and reduced like a frame, as the tracker learns its target.
        std::vector<cv::Point2f> scaled(corners.begin(), corners.end());
        for (auto& p : scaled) p *= scale_;
        const float right = static_cast<float>(tw_ - 1), bottom = static_cast<float>(th_ - 1);
        const std::vector<cv::Point2f> R = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
        const double s = scale_, offset = (s - 1) / 2;
        const cv::Matx33d toWorking(s, 0, offset, 0, s, offset, 0, 0, 1);
        const cv::Mat fullResToTarget =
            cv::Mat(toWorking.inv()) * cv::getPerspectiveTransform(scaled, R) * cv::Mat(toWorking);
        cv::Mat rectified, reduced;
        cv::warpPerspective(
            frameFullRes, rectified, fullResToTarget,
            cv::Size(static_cast<int>(std::ceil((tw_ + 2) / s)), static_cast<int>(std::ceil((th_ + 2) / s))));
        HybridTracker::reduceToWorkingScale(rectified, scale_, reduced);
        reduced = reduced(cv::Rect(0, 0, std::min(tw_, reduced.cols), std::min(th_, reduced.rows))).clone();
        akaze_ = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, 0.0001f, 2, 1, cv::KAZE::DIFF_CHARBONNIER);
        akaze_->detectAndCompute(reduced, cv::noArray(), targetKeypoints_, targetDescriptors_);
        matcher_ = cv::BFMatcher::create(cv::NORM_HAMMING);
        return targetKeypoints_.size() >= 4;
    }

    bool track(const cv::Mat& frameFullRes, cv::Mat& H) {
        cv::Mat frame, descriptors;
        HybridTracker::reduceToWorkingScale(frameFullRes, scale_, frame);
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
        // Into the tracker's target units, as the tracker reports its homography.
        HybridTracker::scaleHomography(H, 1.0f / scale_);
        const auto stretch = [this](int working) {
            const int reported = static_cast<int>(static_cast<float>(working) / scale_ + 0.5);
            return reported > 1 ? (working - 1) / static_cast<double>(scale_) / (reported - 1) : 1.0;
        };
        H.col(0) *= stretch(tw_);
        H.col(1) *= stretch(th_);
        return true;
    }

private:
    float scale_ = 1;
    int tw_ = 0, th_ = 0;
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

// Results by "threads/sequence", e.g. "1/textured/slow".
std::map<std::string, Timings>& hybridResults() {
    static std::map<std::string, Timings> results;
    return results;
}
std::map<std::string, Timings>& baselineResults() {
    static std::map<std::string, Timings> results;
    return results;
}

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

// A sequence of the camera layer's document scene ("camera/…"), of the textured scene
// ("textured/…") or of the tests' own drawn scene.
std::vector<test::SceneFrame> framesOf(const std::string& key) {
    const std::string camera = "camera/", textured = "textured/";
    if (key.starts_with(camera)) return test::renderCameraSceneSequence(key.substr(camera.size()));
    if (key.starts_with(textured)) return test::renderTexturedSequence(key.substr(textured.size()));
    return test::renderSequence(scene(), test::makeSequence(key));
}

std::vector<std::string> sequenceKeys() {
    std::vector<std::string> keys;
    for (const auto& name : test::texturedSequenceNames()) keys.push_back("textured/" + name);
    for (const auto& name : test::sequenceNames()) keys.push_back("camera/" + name);
    for (const auto& name : test::sequenceNames()) keys.push_back(name);
    return keys;
}

const int threadCounts[] = {1, 2};
// Runs of every sequence; the table shows each frame's shortest time.
constexpr int runsPerSequence = 3;

std::string resultKey(int threads, const std::string& name) {
    return std::to_string(threads) + "/" + name;
}

// Frames are rendered once per sequence and shared by every run over it.
const std::vector<test::SceneFrame>& cachedFrames(const std::string& name) {
    static std::map<std::string, std::vector<test::SceneFrame>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) found = cache.emplace(name, framesOf(name)).first;
    return found->second;
}

// Runs of one tracker over one sequence take the same roads on every frame; each frame keeps
// its shortest time over the runs, which leaves out most of what other work on a shared machine
// adds to single frames.
void keepFasterFrames(Timings& kept, Timings run) {
    if (kept.frame.empty() || kept.frame.size() != run.frame.size() || kept.feature.size() != run.feature.size()) {
        kept = std::move(run);
        return;
    }
    const auto keepMinimum = [](std::vector<double>& into, const std::vector<double>& from) {
        for (size_t i = 0; i < into.size(); ++i) into[i] = std::min(into[i], from[i]);
    };
    keepMinimum(kept.frame, run.frame);
    keepMinimum(kept.feature, run.feature);
    keepMinimum(kept.flow, run.flow);
    kept.setTarget = std::min(kept.setTarget, run.setTarget);
}

// `threads` is the number of threads OpenCV may use inside a frame (the baseline's AKAZE).
template <typename Tracker, typename Make>
void sequenceBenchmark(benchmark::State& state, const std::string& name, int threads,
                       std::map<std::string, Timings>& results, Make make) {
    const auto& frames = cachedFrames(name);
    cv::setNumThreads(threads);
    Timings last;
    for (auto _ : state) {
        Timings run = runSequence<Tracker>(frames, name, make);
        benchmark::DoNotOptimize(run.frame.data());
        keepFasterFrames(last, std::move(run));
    }
    cv::setNumThreads(1);
    state.counters["frame_mean_ms"] = mean(last.frame);
    state.counters["frame_p95_ms"] = p95(last.frame);
    state.counters["feature_p95_ms"] = p95(last.feature);
    state.counters["flow_ms"] = mean(last.flow);
    state.counters["tracked_pct"] = 100 * last.report.trackedShare();
    results[resultKey(threads, name)] = std::move(last);
}

// The tracker sets its own thread counts: `threads` for feature frames, one for the rest.
void BM_Hybrid(benchmark::State& state, std::string name, int threads) {
    sequenceBenchmark<HybridTracker>(state, name, threads, hybridResults(), [threads] {
        auto tracker = HybridTracker::forMobileDevice();
        tracker->featureThreads = threads;
        return tracker;
    });
}

void BM_Baseline(benchmark::State& state, std::string name, int threads) {
    sequenceBenchmark<BaselineTracker>(state, name, threads, baselineResults(),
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

// One row per sequence and thread count: time per frame (mean, p95, p95 of feature frames) and
// accuracy (median and p95 corner error in frame pixels, share of visible frames tracked, false
// positives on frames without the document), for the tracker and the per-frame baseline.
void printTable() {
    std::printf("\n%-22s %2s | %-57s | %-46s\n", "sequence", "th",
                "tracker: mean  p95  featP95 | median  p95 tracked  fp",
                "baseline: mean  p95 | median  p95 tracked  fp");
    for (const int threads : threadCounts) {
        for (const auto& name : sequenceKeys()) {
            const auto key = resultKey(threads, name);
            const auto h = hybridResults().find(key);
            const auto b = baselineResults().find(key);
            if (h == hybridResults().end() || b == baselineResults().end()) continue;
            const auto& hr = h->second.report;
            const auto& br = b->second.report;
            std::printf(
                "%-22s %2d | %6.2f %6.2f %6.2f | %6.2f %6.2f %5.1f%% %2d/%-2d | %6.2f %6.2f | %6.2f %6.2f %5.1f%% "
                "%2d/%-2d\n",
                name.c_str(), threads, mean(h->second.frame), p95(h->second.frame), p95(h->second.feature),
                hr.percentile(0.5), hr.percentile(0.95), 100 * hr.trackedShare(), hr.falsePositives, hr.emptyFrames,
                mean(b->second.frame), p95(b->second.frame), br.percentile(0.5), br.percentile(0.95),
                100 * br.trackedShare(), br.falsePositives, br.emptyFrames);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    for (const int threads : threadCounts) {
        for (const auto& name : sequenceKeys()) {
            const auto suffix = "/t" + std::to_string(threads) + "/" + name;
            benchmark::RegisterBenchmark(("Hybrid" + suffix).c_str(), BM_Hybrid, name, threads)
                ->Iterations(runsPerSequence)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Baseline" + suffix).c_str(), BM_Baseline, name, threads)
                ->Iterations(runsPerSequence)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("Road/setTarget", BM_SetTarget)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Road/featureFrame", BM_FeatureFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Road/flowFrame", BM_FlowFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
