#pragma once

// A document scene with real texture: an identity card (portrait photograph, guilloche, fine
// print, a machine-readable zone) on a desk composed of real photographs (tests/data/tracker),
// and its sequences. Far richer in texture than the drawn scenes: the background alone gives the
// detector thousands of candidates on every frame, as a real desk does.

#include <opencv2/imgcodecs.hpp>
#include <stdexcept>
#include <string>

#include "SyntheticDocumentScene.hpp"
#include "TrackerSequences.hpp"

#ifndef KAVRI_TRACKER_DATA_DIR
#error "KAVRI_TRACKER_DATA_DIR must name the folder of the tracker's photographs"
#endif

namespace kavri::test {

inline cv::Mat loadTrackerPhoto(const std::string& name) {
    const std::string path = std::string(KAVRI_TRACKER_DATA_DIR) + "/" + name;
    cv::Mat image = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (image.empty()) throw std::runtime_error("missing tracker photograph " + path);
    return image;
}

/// The card at 1.25 × its head-on width of 800 frame pixels, so that rendering it reduces it a
/// little, as a camera does with printed detail.
inline cv::Mat makeIdentityCard(uint64_t seed) {
    constexpr int width = 1000, height = 631;
    cv::RNG rng(seed);
    cv::Mat card(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            card.at<uchar>(y, x) = cv::saturate_cast<uchar>(212 + 14 * std::sin(x * 0.011) * std::cos(y * 0.017));

    // Guilloche: two families of fine interlaced waves and a rosette behind the fields.
    for (int i = 0; i < 28; ++i) {
        std::vector<cv::Point> wave;
        const double phase = i * 0.45, amplitude = 18 + 6 * std::sin(i * 0.7);
        for (int x = 0; x < width; x += 3)
            wave.emplace_back(x, 60 + i * 19 + cvRound(amplitude * std::sin(x * 0.021 + phase)));
        cv::polylines(card, wave, false, cv::Scalar(i % 2 ? 168 : 184), 1, cv::LINE_AA);
    }
    std::vector<cv::Point> rosette;
    for (int k = 0; k <= 3600; ++k) {
        const double t = k * CV_PI / 900, r = 120 + 45 * std::sin(7 * t);
        rosette.emplace_back(cvRound(700 + r * std::cos(t * 1.003)), cvRound(330 + r * std::sin(t * 1.003)));
    }
    cv::polylines(card, rosette, false, cv::Scalar(160), 1, cv::LINE_AA);

    // Portrait photograph with a thin frame.
    cv::Mat portrait;
    cv::resize(loadTrackerPhoto("portrait.jpg"), portrait, cv::Size(250, 315), 0, 0, cv::INTER_AREA);
    const cv::Rect photo(45, 125, portrait.cols, portrait.rows);
    portrait.copyTo(card(photo));
    cv::rectangle(card, photo, cv::Scalar(70), 2);

    cv::putText(card, "IDENTITY CARD", cv::Point(330, 70), cv::FONT_HERSHEY_DUPLEX, 1.5, cv::Scalar(35), 2,
                cv::LINE_AA);
    cv::putText(card, "REPUBLIC OF KAVRILAND  *  CARTE D'IDENTITE", cv::Point(330, 100), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                cv::Scalar(60), 1, cv::LINE_AA);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const auto randomText = [&](int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text.push_back(alphabet[rng.uniform(0, 36)]);
        return text;
    };
    // Fields: a small label over each value.
    const char* labels[] = {"SURNAME", "GIVEN NAMES", "DATE OF BIRTH", "NATIONALITY", "DATE OF EXPIRY"};
    for (int line = 0; line < 5; ++line) {
        const int y = 145 + 56 * line;
        cv::putText(card, labels[line], cv::Point(330, y), cv::FONT_HERSHEY_SIMPLEX, 0.38, cv::Scalar(85), 1,
                    cv::LINE_AA);
        cv::putText(card, randomText(rng.uniform(6, 16)), cv::Point(330, y + 28), cv::FONT_HERSHEY_SIMPLEX, 0.85,
                    cv::Scalar(30), 2, cv::LINE_AA);
    }
    // Fine print: a line of microtext under the portrait and one across the card.
    for (int line = 0; line < 2; ++line) {
        std::string micro;
        while (micro.size() < 150) micro += "KAVRILAND" + randomText(3);
        cv::putText(card, micro, cv::Point(line ? 330 : 45, line ? 440 : 462), cv::FONT_HERSHEY_PLAIN, 0.55,
                    cv::Scalar(90), 1, cv::LINE_AA);
    }
    // Machine-readable zone: three lines of 30 characters on a plain band.
    cv::rectangle(card, cv::Rect(0, 478, width, height - 478), cv::Scalar(228), cv::FILLED);
    for (int line = 0; line < 3; ++line) {
        std::string mrz = line == 0 ? "IDKVR" : "";
        while (mrz.size() < 30) mrz += rng.uniform(0, 4) ? randomText(1) : "<";
        cv::putText(card, mrz, cv::Point(40, 520 + 40 * line), cv::FONT_HERSHEY_SIMPLEX, 1.05, cv::Scalar(25), 2,
                    cv::LINE_AA);
    }
    cv::rectangle(card, cv::Rect(0, 0, width, height), cv::Scalar(95), 3);
    return card;
}

/// A desk photographed from above: gravel-like grain everywhere, a coffee cup and a cat beside
/// the place where the card lies.
inline cv::Mat makePhotographedDesk() {
    const int width = SyntheticDocumentScene::frameWidth, height = SyntheticDocumentScene::frameHeight;
    cv::Mat grain;
    cv::resize(loadTrackerPhoto("gravel.jpg"), grain, cv::Size(0, 0), 1.5, 1.5, cv::INTER_LINEAR);
    cv::Mat desk(height, width, CV_8UC1);
    // Mirrored tiles, so that no seam crosses the desk.
    for (int ty = 0; ty * grain.rows < height; ++ty) {
        for (int tx = 0; tx * grain.cols < width; ++tx) {
            cv::Mat tile;
            const int flip = (tx % 2) + 2 * (ty % 2);
            if (flip == 0)
                tile = grain;
            else
                cv::flip(grain, tile, flip == 1 ? 1 : flip == 2 ? 0 : -1);
            const cv::Rect area(tx * grain.cols, ty * grain.rows, std::min(grain.cols, width - tx * grain.cols),
                                std::min(grain.rows, height - ty * grain.rows));
            tile(cv::Rect(0, 0, area.width, area.height)).copyTo(desk(area));
        }
    }
    desk.convertTo(desk, CV_8U, 0.7, 30);
    const auto place = [&desk](const cv::Mat& photo, double factor, cv::Point at) {
        cv::Mat scaled;
        cv::resize(photo, scaled, cv::Size(0, 0), factor, factor, cv::INTER_LINEAR);
        const cv::Rect area = cv::Rect(at, scaled.size()) & cv::Rect(0, 0, desk.cols, desk.rows);
        scaled(cv::Rect(0, 0, area.width, area.height)).copyTo(desk(area));
    };
    place(loadTrackerPhoto("coffee.jpg"), 1.2, {330, 60});
    place(loadTrackerPhoto("cat.jpg"), 1.3, {-60, 1420});
    return desk;
}

inline const SyntheticDocumentScene& texturedScene() {
    static const SyntheticDocumentScene scene(makeIdentityCard(11), makePhotographedDesk(), 11);
    return scene;
}

/// The sequences of the drawn scenes plus "zoom" (the card between 0.6 and 1.3 times the size
/// at which it was learned) and "comeback" (the card leaves and returns elsewhere).
inline std::vector<std::string> texturedSequenceNames() {
    auto names = sequenceNames();
    names.push_back("zoom");
    names.push_back("comeback");
    return names;
}

inline Sequence makeTexturedSequence(const std::string& name, int frames = 80) {
    Sequence sequence = makeSequence(name, frames);
    for (int t = 0; t < frames; ++t) {
        auto& step = sequence.steps[static_cast<size_t>(t)];
        const float ramp = std::min(1.0f, t / 30.0f);
        if (name == "occlusion" && t > 0) {
            // A hand slides in from the right and covers up to 40 % of the card.
            step.effects.occluder = cv::Rect2f(1.0f - 0.5f * ramp, 0.2f, 0.5f, 0.8f);
        } else if (name == "out_of_frame") {
            // Up to a third of the card leaves the frame on the right.
            step.pose.centerX = 540 + 400 * ramp;
            step.pose.centerY = 960 + 150 * ramp;
        } else if (name == "zoom") {
            const float half = static_cast<float>(frames) / 2, phase = static_cast<float>(CV_PI) / half;
            const float factor = t < half ? 1 + 0.3f * std::sin(t * phase) : 1 - 0.4f * std::sin((t - half) * phase);
            step.pose.width = 800 * factor;
            step.pose.rollDeg = 0;
        } else if (name == "lighting" && t > 0) {
            // Over the uniform gain, light that varies across the frame and moves: a bright and a
            // dark band half a frame apart, the gain between them 0.65 to 1.35, crossing the card
            // at an angle and sweeping over it about once every 40 frames.
            step.effects.gradientAmplitude = 0.35;
            step.effects.gradientWavelength = 1800;
            step.effects.gradientAngleDeg = 60;
            step.effects.gradientPhase = 0.16 * t;
        } else if (name == "comeback") {
            step.effects.documentVisible = t < 20 || t >= 45;
            if (t >= 45) {
                step.pose.centerX -= 90;
                step.pose.centerY += 160;
                step.pose.rollDeg += 8;
                step.pose.width *= 0.92f;
            }
        }
    }
    return sequence;
}

inline std::vector<SceneFrame> renderTexturedSequence(const std::string& name, int frames = 80) {
    return renderSequence(texturedScene(), makeTexturedSequence(name, frames));
}

}  // namespace kavri::test
