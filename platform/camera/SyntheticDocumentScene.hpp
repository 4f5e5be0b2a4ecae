#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera/FrameSource.hpp"

namespace kavri::platform {

/// How the document moves in front of the camera. Every motion is a smooth sum of two sines
/// per parameter with phases drawn from the scene's seed, so the path is deterministic and
/// differentiable; `speed` multiplies the base frequencies (about 0.13 Hz and 0.31 Hz).
struct DocumentTrajectory {
    double framesPerSecond = 30;
    /// 1: a slow hand-held drift. 3 to 5: fast motion (tens of pixels per frame).
    double speed = 1.0;
    /// Document width over frame width when the document faces the camera at rest.
    double documentWidthFraction = 0.75;
    /// Amplitude of the centre's motion, as a fraction of the frame's width and height.
    double translationAmplitude = 0.05;
    /// Relative amplitude of the distance change (0.1: the document grows and shrinks by 10 %).
    double scaleAmplitude = 0.08;
    /// Amplitude of the turn in the image plane, degrees.
    double rollAmplitudeDegrees = 6;
    /// Amplitude of the tilt about the horizontal and the vertical axis, degrees (up to about 35).
    double tiltAmplitudeDegrees = 12;
    /// Constant offset of the centre as a fraction of the frame's width and height; about 0.3 and
    /// more puts part of the document out of the frame.
    cv::Point2d centreOffset{0, 0};

    static DocumentTrajectory slow() { return {}; }
    static DocumentTrajectory fast() {
        DocumentTrajectory t;
        t.speed = 4;
        t.translationAmplitude = 0.08;
        return t;
    }
    static DocumentTrajectory tilted(double degrees) {
        DocumentTrajectory t;
        t.tiltAmplitudeDegrees = degrees;
        return t;
    }
    /// The small, slow motion of a hand that holds the document still for the camera: a few
    /// pixels of drift, a little turn and tilt.
    static DocumentTrajectory heldInHand() {
        DocumentTrajectory t;
        t.translationAmplitude = 0.008;
        t.scaleAmplitude = 0.015;
        t.rollAmplitudeDegrees = 1.5;
        t.tiltAmplitudeDegrees = 3;
        return t;
    }
};

/// Frames in [first, last) (frame numbers).
struct FrameRange {
    uint64_t first = 0;
    uint64_t last = 0;
    bool contains(uint64_t index) const { return index >= first && index < last; }
};

/// Degradations of the picture, all off by default.
struct SceneEffects {
    /// Standard deviation of Gaussian sensor noise in grey levels.
    double noiseSigma = 0;
    /// Standard deviation of a Gaussian defocus blur in pixels.
    double blurSigma = 0;
    /// Motion blur along the document's motion: the blur length is this many times the
    /// document centre's motion per frame, in pixels (0: none).
    double motionBlurFactor = 0;
    /// Relative swing of the illumination (0.3: the brightness moves between 0.7 and 1.3).
    double lightingAmplitude = 0;
    double lightingPeriodSeconds = 4;
    /// Fraction of the document's width covered by a moving occluder (a thumb) at its lower edge.
    double occlusionFraction = 0;
    /// Frames in which the document is out of view (the camera sees only the background).
    std::vector<FrameRange> absentFrames;
};

/// Who a bill is addressed to, printed as given.
struct BillAddress {
    std::string name;
    std::string street;
    std::string city;
};

/// A generated ID-card-like document (guilloche texture, photo, text, machine-readable lines)
/// held in front of a cluttered background and moved under a smooth perspective trajectory,
/// with the true position of its corners for every frame.
///
/// Usage for tracker accuracy tests:
///
///     SyntheticDocumentScene scene(7, DocumentTrajectory::fast());
///     auto frame = scene.render(index, {1080, 1920}, SyntheticDocumentScene::ColourMode::grayscale);
///     if (frame.corners) compare(trackerCorners, *frame.corners);   // frame pixels, TL, TR, BR, BL
///
/// Everything is a function of (seed, options, the turns and hold-ups asked for, frame number, frame
/// size): two
/// scenes with the same options render identical frames, frames can be rendered in any order, and
/// groundTruth() gives the corners without rendering. Thread-safe: the lazily built textures,
/// backgrounds and the turns are guarded; rendering itself shares nothing mutable.
class SyntheticDocumentScene : public FrameSource {
public:
    struct Options {
        uint64_t seed = 1;
        DocumentTrajectory trajectory;
        SceneEffects effects;
        /// Where a person holds the document: the card-shaped hole a capture screen shows over the
        /// camera, as fractions of the frame (x, y, width, height). The document then rests centred
        /// in it, as large as `holeFill` of the largest size that fits, in place of the
        /// trajectory's resting place and size (`centreOffset`, `documentWidthFraction`); the
        /// trajectory's motion still applies (DocumentTrajectory::heldInHand() keeps it inside).
        std::optional<cv::Rect2d> hole;
        double holeFill = 0.85;
        /// The document has a back of its own (fine print, machine-readable lines), which
        /// turnOver() brings before the camera. Without it the document has only its front.
        bool hasBack = false;
        /// The person also has a bill at hand (an A4 portrait page from a utility), addressed as
        /// given, which holdUp() brings before the camera in place of the card.
        std::optional<BillAddress> bill;
    };

    enum class ColourMode { colour, grayscale };
    enum class Side { front, back };
    /// What the person holds before the camera: the card, or the bill (Options::bill).
    enum class Held { card, bill };
    /// The bill's proportions: A4 portrait, in millimetres.
    static constexpr int kBillWidthMm = 210;
    static constexpr int kBillHeightMm = 297;
    /// How many frames a turn of the document takes (about 0.13 s at 30 frames a second).
    static constexpr uint64_t kTurnFrames = 4;

    /// Corners in frame pixels, in the order top-left, top-right, bottom-right, bottom-left of the
    /// document (its text reads left to right from corner 1 to corner 2).
    using Corners = std::array<cv::Point2f, 4>;

    struct Frame {
        /// CV_8UC3 (BGR) in colour mode, CV_8UC1 (BT.709 luma) in grayscale mode.
        cv::Mat image;
        /// The document's corners; nothing in a frame without the document. Corners may lie
        /// outside the frame when the document is partly out of view.
        std::optional<Corners> corners;
        /// True when the document is shown and all four corners lie inside the frame.
        bool fullyInFrame = false;
        /// The side facing the camera (during a turn, the side seen at that moment).
        Side side = Side::front;
    };

    /// What the document's printing says, field by field, as a person reads it off the card.
    struct PrintedText {
        // The front's labelled fields.
        std::string surname;
        std::string givenNames;
        std::string birthDate;  // dd.mm.yyyy
        std::string documentNumber;
        // The back's: the address's two lines, the issuing authority, and the date of expiry,
        // which only its machine-readable lines carry (as yymmdd), as dd.mm.yyyy.
        std::string street;
        std::string city;  // postcode and city
        std::string authority;
        std::string expiryDate;
        // The machine-readable lines of each side, as printed (30 characters each).
        std::vector<std::string> frontMachineReadable;
        std::vector<std::string> backMachineReadable;
    };

    explicit SyntheticDocumentScene(uint64_t seed = 1, DocumentTrajectory trajectory = {}, SceneEffects effects = {});
    explicit SyntheticDocumentScene(Options options);

    const Options& options() const { return options_; }

    /// The person turns the document over about its vertical axis: the turn starts with the frame
    /// after the newest one rendered so far (or after the turn under way) and takes `frames` frames
    /// (at least 2; a quick flip takes 2), after which the other side faces the camera. Frames
    /// before the turn keep showing the side they showed. Does nothing without a back.
    void turnOver(uint64_t frames = kTurnFrames);
    /// The side that faces the camera whole in the newest frame rendered; nothing while it turns.
    std::optional<Side> facingSide() const;
    /// The person puts down what they hold and holds up `held` instead, from the frame after the
    /// newest one rendered so far, resting in the upper middle of the frame. The bill only when the
    /// options give one; the card is not turned while the bill is up.
    void holdUp(Held held);

    Frame render(uint64_t index, cv::Size size, ColourMode mode = ColourMode::colour) const;
    /// The corners of frame `index` at `size`; nothing when the document is absent.
    std::optional<Corners> groundTruth(uint64_t index, cv::Size size) const;
    /// The flat document as printed (BGR), e.g. as a tracker's target; its corners map to the
    /// frame corners in the order above.
    cv::Mat documentImage() const;
    /// Its back as printed (BGR), with the same holder; its corners map to the frame corners in the
    /// order above once the document is turned.
    cv::Mat backImage() const;
    /// What the front and the back (documentImage(), backImage()) print.
    PrintedText printedText() const;
    /// The bill as printed (BGR, A4 portrait), its corners mapping to the frame corners in the
    /// order above while it is held up; empty without Options::bill.
    cv::Mat billImage() const;

    /// FrameSource: the colour picture.
    cv::Mat renderFrame(uint64_t index, cv::Size size) override { return render(index, size).image; }

private:
    struct Pose {
        cv::Point2d centre;  // pixels
        double scale;
        double roll, tiltX, tiltY;  // radians
        Side side = Side::front;
        double turn = 0;  // radians about the document's vertical axis, 0 facing the camera
        Held held = Held::card;
    };
    Pose pose(uint64_t index, cv::Size size) const;
    Corners project(const Pose& pose, cv::Size size) const;
    /// The document's width over the frame's at rest.
    double restingWidthFraction(cv::Size size, Held held) const;
    /// Which side shows at frame `index` and how far it is turned away from the camera.
    std::pair<Side, double> sideAt(uint64_t index) const;
    /// What the person holds up at frame `index`.
    Held heldAt(uint64_t index) const;
    const cv::Mat& background(cv::Size size) const;
    /// Draws the front, the back and their printing once, for backImage() and printedText(); the
    /// caller holds mutex_.
    void drawBothSides() const;
    double wave(int parameter, double seconds) const;

    Options options_;
    std::array<double, 24> phases_{};
    mutable std::mutex mutex_;
    mutable cv::Mat document_;
    mutable cv::Mat back_;
    mutable std::optional<PrintedText> text_;
    mutable std::map<std::pair<int, int>, cv::Mat> backgrounds_;
    mutable std::optional<uint64_t> newestFrame_;  // the highest frame number rendered
    struct Turn {
        uint64_t start;   // its first frame
        uint64_t frames;  // how many frames it takes
        uint64_t end() const { return start + frames; }
    };
    std::vector<Turn> turns_;                          // ascending
    std::vector<std::pair<uint64_t, Held>> heldFrom_;  // what is held up from which frame on, ascending
    mutable cv::Mat bill_;
};

/// Luma of a BGR picture with BT.709 weights, as the camera's luminance plane carries it.
cv::Mat bt709Luma(const cv::Mat& bgr);

}  // namespace kavri::platform
