#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Timer.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressView.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// Hears the progress bar of an instruction card.
class KavriNewUserInstructionsViewDelegate {
public:
    virtual ~KavriNewUserInstructionsViewDelegate() = default;
    virtual void finish() = 0;
    virtual void onCountedDown() = 0;
    virtual void onProgressBarUpdated(float progress, float max) = 0;
};

/// The small instruction card over the camera picture: a centred text on a rounded background,
/// below it a progress bar that fills over progressDuration seconds or, without a duration, a
/// scanning bar that sweeps back and forth, and a check mark for success. Four display states,
/// each with its text and colours, applied when `state` is set.
///
/// The progress timer and every animation block reach the card weakly, so both stop by
/// themselves once the card is released. Made with make(). Main queue only.
class KavriNewUserInstructionsView : public platform::View {
public:
    enum class UserInstructionState { normal, highlighted, processing, success };

    explicit KavriNewUserInstructionsView(const platform::Rect& frame = {});
    /// A card with its layout loaded and styled.
    static std::shared_ptr<KavriNewUserInstructionsView> make(const platform::Rect& frame = {});

    static constexpr float SCANNING_CYCLIC_TIME = 1.5f;
    static constexpr float PROGRESS_STEP_TIME = 0.1f;
    static constexpr float MAX_PROGRESS = 1.0f;
    static constexpr float START_PROGRESS = 0;

    std::weak_ptr<KavriNewUserInstructionsViewDelegate> delegate;

    // Outlets.
    std::shared_ptr<platform::Label> centerText;
    std::shared_ptr<platform::View> backgroundView;
    std::shared_ptr<platform::ImageView> successImageView;
    std::shared_ptr<platform::ProgressView> progressView;
    std::shared_ptr<platform::LayoutConstraint> centerTextBottomConstraint;
    std::shared_ptr<platform::LayoutConstraint> centerTextHeight;
    std::shared_ptr<platform::View> contentView;
    std::shared_ptr<platform::View> scanningContainerView;
    std::shared_ptr<platform::View> scanningView;
    std::shared_ptr<platform::LayoutConstraint> scanningViewLeftConstraint;

    /// Stores the texts and the duration; nothing is redrawn until `state` is set. A duration
    /// of 0 or less fills the bar at the first start.
    void applyText(const std::string& normalText, const std::string& highlightedText, const std::string& processingText,
                   const std::string& successText, std::optional<float> progressDuration);

    UserInstructionState state() const { return state_; }
    /// Applies the state's style, also when it is the current one.
    void setState(UserInstructionState state);

    void startProgess();
    void stopProgess();
    void startScanning();
    void stopScanning();
    /// One progress tick.
    void updateProgressView(platform::Timer& timer);

    /// Lays an animation view over `view`, loads the animation and plays it once or in a loop;
    /// returns the animation view at once.
    std::shared_ptr<platform::AnimationView> showNewLottieViewAt(const std::shared_ptr<platform::View>& view,
                                                                 const std::string& fileOrUrl, bool isLoop);

    bool isProgressing() const { return isProgressing_; }
    bool isScanning() const { return isScanning_; }
    bool isUsingJsonCheckMark() const { return isUsingJsonCheckMark_; }
    const std::shared_ptr<platform::AnimationView>& lottieCheckMarkView() const { return lottieCheckMarkView_; }
    const std::optional<float>& progressDuration() const { return progressDuration_; }

private:
    /// The timer's target: it reaches the card weakly and can be switched off without the timer.
    struct TimerObserver {
        std::weak_ptr<KavriNewUserInstructionsView> overlay;
        bool isStop = false;
        void updateProgressView(platform::Timer& timer);
    };

    void commonInit();
    void finish();
    void setNormalStyle();
    void setHighlightedStyle();
    void setProcessingStyle();
    void setSuccessStyle();
    void applyStyle(const std::string& text, const platform::Color& textColor, const platform::Color& background);
    void showIndicator(bool shown);
    void showCheckmark();
    void hideCheckmarks();
    void updateTextHeight();
    void startTimer();
    void stopTimer();
    void animateScanningViewToRight();
    void animateScanningViewToLeft();
    void animateScanningLeg(bool toRight);

    std::shared_ptr<platform::Timer> timer_;
    std::string normalText_, highlightedText_, processingText_, successText_;
    std::optional<float> progressDuration_;
    bool isProgressing_ = false;
    bool isScanning_ = false;
    std::shared_ptr<TimerObserver> timerObserver_;
    bool isUsingJsonCheckMark_ = false;
    std::shared_ptr<platform::AnimationView> lottieCheckMarkView_;
    UserInstructionState state_ = UserInstructionState::normal;
};

}  // namespace kavri
