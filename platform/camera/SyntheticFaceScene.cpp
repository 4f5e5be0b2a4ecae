/*
 * Draws one frame of a synthetic face from nothing but the seed, the frame number and the frame
 * size, so any frame can be drawn again in any order. faceRect() places the head, swaying sideways
 * over time, and renderFrame() paints the wall, shoulders, head, hair and features around that
 * box. The features also slide sideways with a sine-shaped yaw. No state changes between calls.
 */
#include "platform/camera/SyntheticFaceScene.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace kavri::platform {

namespace {
constexpr double kSyntheticFaceScenePi = 3.141592653589793;
}

cv::Rect SyntheticFaceScene::faceRect(uint64_t index, cv::Size size) const {
    // The head sways at 0.2 Hz with an amplitude of 2 % of the frame width. Its phase comes from
    // seed % 7, so different seeds sway out of step.
    const double seconds = static_cast<double>(index) / options_.framesPerSecond;
    const double sway = 0.02 * size.width *
                        std::sin(2 * kSyntheticFaceScenePi * 0.2 * seconds + static_cast<double>(options_.seed % 7));
    // The head is 55 % of the frame width and 1.3 times as tall as wide, centred at 42 % of the
    // height. At 1920 × 1080 this gives 1056 × 1372 pixels, so the head runs past the top and
    // bottom of a landscape frame.
    const int width = static_cast<int>(0.55 * size.width), height = static_cast<int>(width * 1.3);
    return {static_cast<int>(size.width / 2.0 - width / 2.0 + sway),
            static_cast<int>(size.height * 0.42 - height / 2.0), width, height};
}

cv::Mat SyntheticFaceScene::renderFrame(uint64_t index, cv::Size size) {
    cv::Mat image(size, CV_8UC3);
    // The RNG is reseeded on every call, so the wall and skin colours stay the same in every
    // frame. The wall draws come before the skin draws, so reordering them changes both colours.
    cv::RNG rng(options_.seed * 31 + 5);
    const cv::Scalar wall(rng.uniform(150, 220), rng.uniform(150, 220), rng.uniform(150, 220));
    // Each row is darkened toward the top: the factor runs from 0.8 on the first row to nearly 1.0
    // on the last.
    for (int y = 0; y < size.height; ++y) image.row(y).setTo(wall * (0.8 + 0.2 * y / size.height));
    const cv::Rect face = faceRect(index, size);
    const cv::Point centre(face.x + face.width / 2, face.y + face.height / 2);
    const double seconds = static_cast<double>(index) / options_.framesPerSecond;
    // The features move sideways within the head as it turns.
    const double yaw =
        options_.yawAmplitude * std::sin(2 * kSyntheticFaceScenePi * seconds / options_.turnPeriodSeconds);
    // Example: with a yaw of 0.35 and a head 1056 pixels wide, the features shift by up to about
    // ±184 pixels, while the head outline stays put.
    const int shift = static_cast<int>(yaw * face.width / 2);
    const cv::Scalar skin(rng.uniform(90, 160), rng.uniform(130, 190), rng.uniform(180, 235));
    // Shoulders: the upper half (angles 180 to 360) of an ellipse centred a third of a head height
    // below the chin.
    cv::ellipse(image, {centre.x, face.y + face.height + face.height / 3}, {face.width, face.height / 2}, 0, 180, 360,
                cv::Scalar(80, 60, 50), cv::FILLED, cv::LINE_AA);
    cv::ellipse(image, centre, {face.width / 2, face.height / 2}, 0, 0, 360, skin, cv::FILLED, cv::LINE_AA);
    // Hair: the upper half of an ellipse whose centre is a fifth of the head height below the top.
    cv::ellipse(image, {centre.x, face.y + face.height / 5}, {face.width / 2, face.height / 4}, 0, 180, 360,
                cv::Scalar(30, 35, 50), cv::FILLED, cv::LINE_AA);
    const int eyeY = centre.y - face.height / 10, eyeDx = face.width / 5;
    for (int side : {-1, 1}) {
        const cv::Point eye(centre.x + side * eyeDx + shift, eyeY);
        cv::ellipse(image, eye, {face.width / 12, face.width / 20}, 0, 0, 360, cv::Scalar(250, 250, 250), cv::FILLED,
                    cv::LINE_AA);
        cv::circle(image, eye, face.width / 30, cv::Scalar(60, 40, 30), cv::FILLED, cv::LINE_AA);
    }
    // The nose's lower end shifts 5/4 as far as its upper end, so the nose leans toward the turn.
    cv::line(image, {centre.x + shift, eyeY + face.height / 20},
             {centre.x + shift * 5 / 4, centre.y + face.height / 10}, skin * 0.7, 4, cv::LINE_AA);
    // The lower half-arc (0 to 180 degrees) draws a smiling mouth.
    cv::ellipse(image, {centre.x + shift, centre.y + face.height / 4}, {face.width / 7, face.height / 25}, 0, 0, 180,
                cv::Scalar(70, 70, 170), 5, cv::LINE_AA);
    return image;
}

}  // namespace kavri::platform
