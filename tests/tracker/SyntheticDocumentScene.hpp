#pragma once

// A deterministic synthetic document scene for the tracker's tests and benchmarks: a textured
// card (the document) warped by a known pose into a cluttered grayscale portrait frame, with
// optional noise, blur, lighting change, occlusion and frames without the card. Every frame
// carries the card's ground-truth corners.

#include <array>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

namespace kavri::test {

struct DocumentPose {
    float centerX = 540;  // card centre in frame pixels
    float centerY = 960;
    float width = 800;   // card width in frame pixels when seen head-on at this distance
    float rollDeg = 0;   // rotation in the image plane
    float pitchDeg = 0;  // tilt about the card's horizontal axis
    float yawDeg = 0;    // tilt about the card's vertical axis
};

struct FrameEffects {
    bool documentVisible = true;
    double noiseSigma = 0;   // grey levels
    double blurSigma = 1.0;  // frame pixels; 1 px is the softness of a phone camera's optics
    double gain = 1, offset = 0;
    // Light that varies across the frame: a further gain of 1 + gradientAmplitude · sin(phase),
    // the phase growing by 2π every gradientWavelength frame pixels along gradientAngleDeg and
    // starting at gradientPhase, so that a sequence moves the light by moving the phase.
    double gradientAmplitude = 0;
    double gradientWavelength = 1600;
    double gradientAngleDeg = 0;
    double gradientPhase = 0;
    cv::Rect2f occluder{};  // in card-relative units (0…1 of width and height); empty: none
};

struct SceneFrame {
    cv::Mat gray;                          // CV_8UC1, frameHeight rows × frameWidth columns
    std::array<cv::Point2f, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
    bool documentVisible = true;
};

class SyntheticDocumentScene {
public:
    static constexpr int frameWidth = 1080;
    static constexpr int frameHeight = 1920;
    static constexpr int cardWidth = 800;
    static constexpr int cardHeight = 505;

    explicit SyntheticDocumentScene(uint64_t seed = 7) : seed_(seed) {
        card_ = makeCard(seed);
        background_ = makeBackground(seed + 1000);
    }

    /// A scene of a given card texture (any resolution with the card's aspect ratio) on a given
    /// frameWidth × frameHeight background.
    SyntheticDocumentScene(cv::Mat card, cv::Mat background, uint64_t seed)
        : seed_(seed), card_(std::move(card)), background_(std::move(background)) {}

    const cv::Mat& card() const { return card_; }

    /// Corners of the card for a pose (pinhole camera, focal length 1500 px, card at the distance
    /// where its head-on width is `pose.width`).
    static std::array<cv::Point2f, 4> cornersFor(const DocumentPose& pose) {
        const double f = 1500;
        const double s = pose.width / cardWidth;
        const double w = cardWidth * s, h = cardHeight * s;
        const double r = pose.rollDeg * CV_PI / 180, p = pose.pitchDeg * CV_PI / 180, y = pose.yawDeg * CV_PI / 180;
        const cv::Matx33d Rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
        const cv::Matx33d Rx(1, 0, 0, 0, std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p));
        const cv::Matx33d Ry(std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y));
        const cv::Matx33d R = Rz * Ry * Rx;
        const cv::Vec3d local[4] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
        std::array<cv::Point2f, 4> corners;
        for (int i = 0; i < 4; ++i) {
            const cv::Vec3d X = R * local[i] + cv::Vec3d(0, 0, f);
            corners[static_cast<size_t>(i)] = cv::Point2f(static_cast<float>(f * X[0] / X[2] + pose.centerX),
                                                          static_cast<float>(f * X[1] / X[2] + pose.centerY));
        }
        return corners;
    }

    /// Renders one frame. `index` seeds the frame's noise, so equal arguments give equal frames.
    SceneFrame render(const DocumentPose& pose, const FrameEffects& effects, int index) const {
        SceneFrame out;
        out.documentVisible = effects.documentVisible;
        out.corners = cornersFor(pose);
        cv::Mat frame = background_.clone();
        if (effects.documentVisible) {
            cv::Mat card = card_;
            if (!effects.occluder.empty()) {
                card = card_.clone();
                const float cw = static_cast<float>(card.cols), ch = static_cast<float>(card.rows);
                const cv::Rect area(
                    cv::Point(cvRound(effects.occluder.x * cw), cvRound(effects.occluder.y * ch)),
                    cv::Size(cvRound(effects.occluder.width * cw), cvRound(effects.occluder.height * ch)));
                cv::rectangle(card, area, cv::Scalar(150), cv::FILLED);  // a thumb: flat skin tone
            }
            const float right = static_cast<float>(card_.cols - 1), bottom = static_cast<float>(card_.rows - 1);
            const std::vector<cv::Point2f> src = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
            const std::vector<cv::Point2f> dst(out.corners.begin(), out.corners.end());
            const cv::Mat H = cv::getPerspectiveTransform(src, dst);
            cv::warpPerspective(card, frame, H, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        }
        if (effects.gradientAmplitude != 0) {
            const double angle = effects.gradientAngleDeg * CV_PI / 180;
            const double kx = 2 * CV_PI * std::cos(angle) / effects.gradientWavelength;
            const double ky = 2 * CV_PI * std::sin(angle) / effects.gradientWavelength;
            for (int y = 0; y < frame.rows; ++y) {
                auto* row = frame.ptr<uchar>(y);
                for (int x = 0; x < frame.cols; ++x) {
                    const double light =
                        1 + effects.gradientAmplitude * std::sin(kx * x + ky * y + effects.gradientPhase);
                    row[x] = cv::saturate_cast<uchar>(row[x] * light);
                }
            }
        }
        if (effects.gain != 1 || effects.offset != 0) frame.convertTo(frame, CV_8U, effects.gain, effects.offset);
        if (effects.blurSigma > 0) cv::GaussianBlur(frame, frame, cv::Size(0, 0), effects.blurSigma);
        if (effects.noiseSigma > 0) {
            cv::Mat noise(frame.size(), CV_16S);
            cv::RNG rng(seed_ * 7919 + static_cast<uint64_t>(index) + 1);
            rng.fill(noise, cv::RNG::NORMAL, 0, effects.noiseSigma);
            cv::Mat wide;
            frame.convertTo(wide, CV_16S);
            wide += noise;
            wide.convertTo(frame, CV_8U);
        }
        out.gray = frame;
        return out;
    }

private:
    // An identity-card-like texture: tinted background, guilloche curves, a photo, text lines.
    static cv::Mat makeCard(uint64_t seed) {
        cv::RNG rng(seed);
        cv::Mat card(cardHeight, cardWidth, CV_8UC1);
        for (int y = 0; y < cardHeight; ++y)
            for (int x = 0; x < cardWidth; ++x)
                card.at<uchar>(y, x) = cv::saturate_cast<uchar>(200 + 25 * std::sin(x * 0.02) * std::cos(y * 0.03));
        for (int i = 0; i < 12; ++i) {
            std::vector<cv::Point> curve;
            const double phase = rng.uniform(0.0, 6.28), amplitude = rng.uniform(10.0, 40.0);
            const int base = rng.uniform(40, cardHeight - 40);
            for (int x = 0; x < cardWidth; x += 4)
                curve.emplace_back(x, base + cvRound(amplitude * std::sin(x * 0.025 + phase)));
            cv::polylines(card, curve, false, cv::Scalar(rng.uniform(140, 190)), 1, cv::LINE_AA);
        }
        const cv::Rect photo(40, 120, 210, 270);
        cv::rectangle(card, photo, cv::Scalar(110), cv::FILLED);
        cv::ellipse(card, cv::Point(145, 230), cv::Size(60, 80), 0, 0, 360, cv::Scalar(185), cv::FILLED);
        cv::ellipse(card, cv::Point(145, 390), cv::Size(95, 70), 0, 180, 360, cv::Scalar(60), cv::FILLED);
        cv::circle(card, cv::Point(122, 215), 8, cv::Scalar(40), cv::FILLED);
        cv::circle(card, cv::Point(168, 215), 8, cv::Scalar(40), cv::FILLED);
        cv::putText(card, "IDENTITY CARD", cv::Point(290, 70), cv::FONT_HERSHEY_DUPLEX, 1.3, cv::Scalar(30), 2,
                    cv::LINE_AA);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";
        for (int line = 0; line < 7; ++line) {
            std::string text;
            const int length = rng.uniform(8, 20);
            for (int i = 0; i < length; ++i) text.push_back(alphabet[rng.uniform(0, 37)]);
            cv::putText(card, text, cv::Point(290, 130 + 48 * line), cv::FONT_HERSHEY_SIMPLEX, 0.9, cv::Scalar(35), 2,
                        cv::LINE_AA);
        }
        cv::rectangle(card, cv::Rect(0, 0, cardWidth, cardHeight), cv::Scalar(90), 3);
        return card;
    }

    // A cluttered desk: smooth shading with random shapes and a little grain, nothing card-like.
    static cv::Mat makeBackground(uint64_t seed) {
        cv::RNG rng(seed);
        cv::Mat bg(frameHeight, frameWidth, CV_8UC1);
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                bg.at<uchar>(y, x) = cv::saturate_cast<uchar>(90 + 30 * std::sin(x * 0.004 + y * 0.002));
        for (int i = 0; i < 160; ++i) {
            const cv::Point c(rng.uniform(0, frameWidth), rng.uniform(0, frameHeight));
            const int colour = rng.uniform(20, 235);
            switch (rng.uniform(0, 3)) {
                case 0: cv::circle(bg, c, rng.uniform(5, 60), cv::Scalar(colour), cv::FILLED, cv::LINE_AA); break;
                case 1:
                    cv::rectangle(bg, c, c + cv::Point(rng.uniform(-80, 80), rng.uniform(-80, 80)), cv::Scalar(colour),
                                  cv::FILLED);
                    break;
                default:
                    cv::line(bg, c, c + cv::Point(rng.uniform(-200, 200), rng.uniform(-200, 200)), cv::Scalar(colour),
                             rng.uniform(1, 6), cv::LINE_AA);
            }
        }
        cv::Mat grain(bg.size(), CV_16S);
        rng.fill(grain, cv::RNG::NORMAL, 0, 4);
        cv::Mat wide;
        bg.convertTo(wide, CV_16S);
        wide += grain;
        wide.convertTo(bg, CV_8U);
        cv::GaussianBlur(bg, bg, cv::Size(0, 0), 1.2);
        return bg;
    }

    uint64_t seed_;
    cv::Mat card_;
    cv::Mat background_;
};

}  // namespace kavri::test
