/*
 * Builds, registers and drives the instruction card. make constructs the card and then runs
 * commonInit, which loads the registered layout into this view's outlets, styles it and picks the
 * JSON or image check mark. applyText only stores the texts and the duration. setState passes
 * through applyStyle, showIndicator and the check-mark helpers. startProgess runs a repeating 0.1
 * s timer through a weakly held observer; when the bar is full, one step later the delegate hears
 * onCountedDown and then finish. startScanning starts two animation legs that call each other
 * until isScanning_ turns false.
 */
#include "screens/ident_view/base_view/KavriNewUserInstructionsView.hpp"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

using nib_layout::pinEdges;
using nib_layout::pinSides;
using nib_layout::place;
using Role = KavriStyle::Color;

// The right end of the sweep is the track width minus this width, so the bar stops flush with the
// track's end.
constexpr double scanningBarWidth = 60;

/// The text at the top of a rounded background; under it the progress bar, the scanning track
/// (both 4 points high, in the same place) and the check mark.
std::vector<std::shared_ptr<platform::View>> buildNewUserInstructionsViewLayout(platform::Object* owner) {
    auto content = std::make_shared<platform::View>();
    auto background = place(*content, std::make_shared<platform::View>());
    auto text = place(*background, std::make_shared<platform::Label>());
    auto progress = place(*background, std::make_shared<platform::ProgressView>());
    auto track = place(*background, std::make_shared<platform::View>());
    // The bar lives inside the track, which commonInit clips, so it never draws outside it.
    auto bar = place(*track, std::make_shared<platform::View>());
    auto check = place(*background, std::make_shared<platform::ImageView>());
    pinEdges(*background, *content);
    text->setNumberOfLines(0);
    text->setTextAlignment(platform::TextAlignment::center);
    text->setFont(platform::Font::systemFont(18));
    pinSides(*text, *background, 12);
    pinSides(*progress, *background, 20);
    pinSides(*track, *background, 20);
    check->setImage(KavriBundleHelper::shared().image("KAVRI_Confirmation"));
    check->contentMode = platform::ContentMode::scaleAspectFit;
    // The 22 is only a starting height; updateTextHeight replaces it after each style is applied.
    auto textHeight = text->heightAnchor().constraint(22.0);
    auto textBottom = progress->topAnchor().constraint(text->bottomAnchor(), 10);
    // animateScanningLeg moves this constant between 0 and the track width minus the bar width.
    auto barLeft = bar->leadingAnchor().constraint(track->leadingAnchor(), 0);
    // The vertical chain runs from the background top, 12 down to the text, 10 to the progress bar
    // (4 high), then 12 to the bottom. The track overlays the bar, and the check mark is centred
    // on that row.
    platform::LayoutConstraint::activate(
        {text->topAnchor().constraint(background->topAnchor(), 12), textHeight, textBottom,
         progress->heightAnchor().constraint(4), progress->bottomAnchor().constraint(background->bottomAnchor(), -12),
         track->topAnchor().constraint(progress->topAnchor()),
         track->heightAnchor().constraint(progress->heightAnchor()), barLeft,
         bar->topAnchor().constraint(track->topAnchor()), bar->heightAnchor().constraint(track->heightAnchor()),
         bar->widthAnchor().constraint(scanningBarWidth),
         check->centerXAnchor().constraint(background->centerXAnchor()),
         check->centerYAnchor().constraint(progress->centerYAnchor()), check->widthAnchor().constraint(24),
         check->heightAnchor().constraint(24)});
    if (auto* card = dynamic_cast<KavriNewUserInstructionsView*>(owner)) {
        card->contentView = content;
        card->backgroundView = background;
        card->centerText = text;
        card->progressView = progress;
        card->scanningContainerView = track;
        card->scanningView = bar;
        card->successImageView = check;
        card->centerTextHeight = textHeight;
        card->centerTextBottomConstraint = textBottom;
        card->scanningViewLeftConstraint = barLeft;
    }
    return {content};
}

const bool newUserInstructionsViewRegistered =
    (platform::Nib::registerNib("KavriNewUserInstructionsView", buildNewUserInstructionsViewLayout), true);

}  // namespace

// The constructor loads no layout; every outlet is null until commonInit runs.
KavriNewUserInstructionsView::KavriNewUserInstructionsView(const platform::Rect& frame) : platform::View(frame) {}

// commonInit calls shared_from_this, which needs an existing shared_ptr owner. Creating the card
// here guarantees that; commonInit on a card without one would throw std::bad_weak_ptr.
std::shared_ptr<KavriNewUserInstructionsView> KavriNewUserInstructionsView::make(const platform::Rect& frame) {
    auto card = std::make_shared<KavriNewUserInstructionsView>(frame);
    card->commonInit();
    return card;
}

void KavriNewUserInstructionsView::commonInit() {
    // The registered builder fills the outlets with this view as owner; every line below
    // dereferences them.
    platform::Nib::instantiate("KavriNewUserInstructionsView", this);
    // An observer exists from the start, so stopTimer can set isStop even before any timer has
    // run.
    timerObserver_ = std::make_shared<TimerObserver>();
    timerObserver_->overlay = std::static_pointer_cast<KavriNewUserInstructionsView>(shared_from_this());

    addSubview(contentView);
    contentView->setFrame(bounds());
    // The autoresizing mask keeps the content view the card's size when the card's bounds change.
    contentView->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    backgroundView->layer()->cornerRadius = 5;

    const auto white = KavriStyle::color(Role::White);
    progressView->setProgress(START_PROGRESS);
    progressView->trackTintColor = white.withAlphaComponent(0.4);
    progressView->progressTintColor = white;
    scanningContainerView->setBackgroundColor(white.withAlphaComponent(0.4));
    scanningView->setBackgroundColor(white);
    // Clipping hides any part of the bar that lies beyond the track.
    scanningContainerView->setClipsToBounds(true);

    const auto checkMark = KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark);
    // The animated check mark is used only when the asset is present and not empty; otherwise the
    // static image serves.
    isUsingJsonCheckMark_ = checkMark && !checkMark->empty();
    if (isUsingJsonCheckMark_) {
        // The animation view is laid over successImageView and plays once (isLoop false).
        lottieCheckMarkView_ = showNewLottieViewAt(successImageView, *checkMark, false);
        lottieCheckMarkView_->isAccessibilityElement = true;
        lottieCheckMarkView_->accessibilityLabel =
            KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_tick_success);
    }
    // This keeps the label's laid-out size (18) and switches it to the Regular face.
    centerText->setFont(FontFaces::toFont(FontFace::Regular, centerText->font().pointSize));
}

void KavriNewUserInstructionsView::applyText(const std::string& normalText, const std::string& highlightedText,
                                             const std::string& processingText, const std::string& successText,
                                             std::optional<float> progressDuration) {
    normalText_ = normalText;
    highlightedText_ = highlightedText;
    processingText_ = processingText;
    successText_ = successText;
    progressDuration_ = progressDuration;
}

// The state is stored before styling, and the style is applied even when the state is unchanged.
void KavriNewUserInstructionsView::setState(UserInstructionState state) {
    state_ = state;
    switch (state) {
        case UserInstructionState::normal: setNormalStyle(); break;
        case UserInstructionState::highlighted: setHighlightedStyle(); break;
        case UserInstructionState::processing: setProcessingStyle(); break;
        case UserInstructionState::success: setSuccessStyle(); break;
    }
}

// The text and font are set before updateTextHeight, because the measurement uses the label's
// current text and font.
void KavriNewUserInstructionsView::applyStyle(const std::string& text, const platform::Color& textColor,
                                              const platform::Color& background) {
    centerText->setText(text);
    centerText->setTextColor(textColor);
    centerText->setFont(FontFaces::toFont(FontFace::Regular, centerText->font().pointSize));
    updateTextHeight();
    backgroundView->setBackgroundColor(background);
}

void KavriNewUserInstructionsView::showIndicator(bool shown) {
    // The bar when a duration is set, the scanning track otherwise.
    const auto& indicator =
        progressDuration_ ? static_cast<std::shared_ptr<platform::View>>(progressView) : scanningContainerView;
    // Only the chosen indicator is toggled; the other keeps whatever visibility it had.
    indicator->setHidden(!shown);
}

void KavriNewUserInstructionsView::hideCheckmarks() {
    if (lottieCheckMarkView_) lottieCheckMarkView_->setHidden(true);
    successImageView->setHidden(true);
}

// Normal shows the text colour on white, with no indicator and no check mark.
void KavriNewUserInstructionsView::setNormalStyle() {
    applyStyle(normalText_, KavriStyle::color(Role::Text), KavriStyle::color(Role::White));
    showIndicator(false);
    hideCheckmarks();
}

// Highlighted shows white on the primary colour, with the indicator visible.
void KavriNewUserInstructionsView::setHighlightedStyle() {
    applyStyle(highlightedText_, KavriStyle::color(Role::White), KavriStyle::color(Role::Primary));
    showIndicator(true);
    hideCheckmarks();
}

void KavriNewUserInstructionsView::setProcessingStyle() {
    applyStyle(processingText_, KavriStyle::color(Role::White), KavriStyle::color(Role::Primary));
    showIndicator(true);
    hideCheckmarks();
}

// Success shows the confirmation colour on white, hides the indicator and shows one check mark.
void KavriNewUserInstructionsView::setSuccessStyle() {
    applyStyle(successText_, KavriStyle::color(Role::Confirmation), KavriStyle::color(Role::White));
    showIndicator(false);
    showCheckmark();
}

// Exactly one of the two check marks ends up visible, chosen by isUsingJsonCheckMark_.
void KavriNewUserInstructionsView::showCheckmark() {
    if (isUsingJsonCheckMark_) {
        if (lottieCheckMarkView_) lottieCheckMarkView_->setHidden(false);
        successImageView->setHidden(true);
    } else {
        if (lottieCheckMarkView_) lottieCheckMarkView_->setHidden(true);
        successImageView->setHidden(false);
    }
}

// The first layout pass makes the label's width current before it is measured.
void KavriNewUserInstructionsView::updateTextHeight() {
    layoutIfNeeded();
    // The label is measured at its width with a height cap of 1000. For example, a text that wraps
    // to two 22-point lines yields about 44.
    const double height = centerText->sizeThatFits({centerText->frame().width(), 1000}).height;
    centerTextHeight->setConstant(height);
    // The second pass moves successImageView to its new place; the animation view is not laid out
    // by constraints, so its frame is copied by hand.
    layoutIfNeeded();
    if (lottieCheckMarkView_) lottieCheckMarkView_->setFrame(successImageView->frame());
}

// Without a duration there is no bar to run, and nothing is shown or hidden.
void KavriNewUserInstructionsView::startProgess() {
    if (!progressDuration_) return;
    // The flag keeps repeated calls from restarting the timer and resetting the bar; the
    // visibility below is set on every call.
    if (!isProgressing_) {
        isProgressing_ = true;
        startTimer();
    }
    progressView->setHidden(false);
    scanningContainerView->setHidden(true);
}

void KavriNewUserInstructionsView::stopTimer() {
    // Flagging the current observer makes a tick already aimed at it do nothing.
    timerObserver_->isStop = true;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// This is reached only from startProgess, after progressDuration_ was checked, so the dereference
// below has a value.
void KavriNewUserInstructionsView::startTimer() {
    stopTimer();
    progressView->setProgress(START_PROGRESS);
    // A new observer is made so the old, stopped one cannot drive this card again.
    timerObserver_ = std::make_shared<TimerObserver>();
    timerObserver_->overlay = std::static_pointer_cast<KavriNewUserInstructionsView>(shared_from_this());
    // The timer repeats every PROGRESS_STEP_TIME seconds and holds its target only weakly.
    timer_ = platform::Timer::scheduledTimer(platform::seconds(PROGRESS_STEP_TIME), true,
                                             std::weak_ptr<TimerObserver>(timerObserver_),
                                             &TimerObserver::updateProgressView);
    // Without a positive duration there is nothing to wait for: the first tick fills the bar.
    if (*progressDuration_ <= 0) updateProgressView(*timer_);
}

void KavriNewUserInstructionsView::TimerObserver::updateProgressView(platform::Timer& timer) {
    auto card = overlay.lock();
    // Once the card is gone, the timer invalidates itself on its next tick.
    if (!card) {
        timer.invalidate();
        return;
    }
    if (isStop) return;
    card->updateProgressView(timer);
}

void KavriNewUserInstructionsView::updateProgressView(platform::Timer&) {
    if (!progressDuration_) return;
    const float duration = *progressDuration_;
    // For a 2 s duration the step is 0.1 / 2 = 0.05, so about 20 ticks fill the bar. A duration of
    // 0 or less steps by 1 and fills it at once.
    const float step = duration > 0 ? PROGRESS_STEP_TIME / duration : MAX_PROGRESS;
    const float progress = std::min(MAX_PROGRESS, static_cast<float>(progressView->progress()) + step);
    progressView->setProgress(progress);
    // The delegate hears each update only while progress runs and the bar is visible.
    if (auto listener = delegate.lock(); listener && isProgressing_ && !progressView->isHidden()) {
        listener->onProgressBarUpdated(progress, MAX_PROGRESS);
    }
    if (progress < MAX_PROGRESS) return;
    stopTimer();
    std::weak_ptr<KavriNewUserInstructionsView> weakSelf =
        std::static_pointer_cast<KavriNewUserInstructionsView>(shared_from_this());
    // One step after the bar fills, the delegate hears onCountedDown and then finish, in that
    // order. The weak capture makes the call a no-op if the card has been released.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(PROGRESS_STEP_TIME), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto listener = self->delegate.lock()) listener->onCountedDown();
        self->finish();
    });
}

// The timer is stopped again here, so finish also holds when it is reached with a timer still
// running.
void KavriNewUserInstructionsView::finish() {
    stopTimer();
    if (auto listener = delegate.lock()) listener->finish();
}

// The bar keeps its progress and visibility; a later startProgess restarts it from 0.
void KavriNewUserInstructionsView::stopProgess() {
    isProgressing_ = false;
    stopTimer();
}

void KavriNewUserInstructionsView::startScanning() {
    // The flag keeps a second animation chain from starting, and visibility is switched on every
    // call.
    if (!isScanning_) {
        isScanning_ = true;
        animateScanningViewToRight();
    }
    progressView->setHidden(true);
    scanningContainerView->setHidden(false);
}

// The running leg finishes its move, and its completion then sees the flag and starts no further
// leg.
void KavriNewUserInstructionsView::stopScanning() {
    isScanning_ = false;
}

void KavriNewUserInstructionsView::animateScanningViewToRight() {
    if (!isScanning_) return;
    layoutIfNeeded();  // the sweep's end follows the track's laid-out width
    animateScanningLeg(true);
}

// This leg does not check isScanning_ itself; it is reached only from the right leg's completion,
// which does.
void KavriNewUserInstructionsView::animateScanningViewToLeft() {
    animateScanningLeg(false);
}

// Each leg animates the bar's constant over 1.5 s. Going right, it moves to the track width minus
// the bar width (a 300 track and a 60 bar give 240); going left, it moves to 0.
void KavriNewUserInstructionsView::animateScanningLeg(bool toRight) {
    std::weak_ptr<KavriNewUserInstructionsView> weakSelf =
        std::static_pointer_cast<KavriNewUserInstructionsView>(shared_from_this());
    platform::View::animate(
        SCANNING_CYCLIC_TIME,
        [weakSelf, toRight] {
            auto self = weakSelf.lock();
            if (!self) return;
            self->scanningViewLeftConstraint->setConstant(
                toRight ? self->scanningContainerView->frame().width() - self->scanningView->frame().width() : 0);
            // Laying out inside the animation block is what makes the constraint change animate.
            self->layoutIfNeeded();
        },
        [weakSelf, toRight](bool) {
            auto self = weakSelf.lock();
            if (!self || !self->isScanning_) return;
            if (toRight) {
                self->animateScanningViewToLeft();
            } else {
                self->animateScanningViewToRight();
            }
        });
}

std::shared_ptr<platform::AnimationView> KavriNewUserInstructionsView::showNewLottieViewAt(
    const std::shared_ptr<platform::View>& view, const std::string& fileOrUrl, bool isLoop) {
    // The animation is set only while its placeholder, a view of this card, is still there.
    return UIViewExtension::showNewLottieViewAt(view, fileOrUrl, isLoop, std::nullopt, nullptr);
}

}  // namespace kavri
