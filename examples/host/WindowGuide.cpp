/*
 * Runs the host's side of its desktop window. The window's settings route close requests, stray
 * typed text and a per-frame title refresh into the guide. A close request goes through
 * takeWindowCloseRoad; while the screen in front still moves, the guide asks again on the main
 * queue every frame's time, and refuses after two seconds. A refusal is kept with the screen it
 * happened on and its time, so title() shows it until either changes; otherwise title() shows a
 * card hint that is read at most every 200 ms. showResultPage builds the end-of-session page on
 * the host's own screen.
 */
#include "WindowGuide.hpp"

#include "ScriptedUser.hpp"
#include "WindowCloseRoad.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri::host {
namespace {

/// How long a refusal stays in the title when the screen in front stays the same (the
/// identification screen stays in front for the whole session).
constexpr std::chrono::seconds kRefusalShown{5};
/// How often the screens are read for the side of the card they ask for: a few times a second is
/// quick enough for a person, where every frame would walk the view tree sixty times a second.
constexpr std::chrono::milliseconds kCardHintInterval{200};
/// How often a close request that waits looks at the screen in front again (a frame's time), and
/// for how long: a screen comes into place in well under a second.
constexpr platform::Duration kStillCheckInterval = platform::seconds(1.0 / 60);
constexpr platform::Duration kStillWaitLimit = platform::seconds(2);

}  // namespace

WindowGuide::WindowGuide(std::string name, std::shared_ptr<platform::Window> window,
                         std::shared_ptr<platform::ViewController> home,
                         std::shared_ptr<platform::SyntheticDocumentScene> document, std::function<void()> endHost,
                         Say say, std::function<SessionState()> sessionState)
    : name_(std::move(name)),
      window_(std::move(window)),
      home_(std::move(home)),
      document_(std::move(document)),
      endHost_(std::move(endHost)),
      say_(std::move(say)),
      sessionState_(std::move(sessionState)) {}

// The callbacks capture the raw this, so they are only valid while the guide lives.
platform::DesktopWindow::Settings WindowGuide::windowSettings() {
    platform::DesktopWindow::Settings settings;
    settings.title = title();
    settings.onCloseRequest = [this] { closeRequested(); };
    settings.onUnclaimedText = [this](const std::string& text) { typed(text); };
    settings.onFrame = [this](platform::DesktopWindow& window) { window.setTitle(title()); };
    return settings;
}

void WindowGuide::closeRequested() {
    // Asked again while the first request waits for the screen, it is the same request.
    if (closeWaitsSince_) return;
    takeCloseRoad();
}

void WindowGuide::takeCloseRoad() {
    using Outcome = CloseRoadAnswer::Outcome;
    const auto answer = takeWindowCloseRoad(*home_, endHost_, say_);
    // Both a taken road and a refusal end any wait; only screenMoving keeps the request waiting.
    if (answer.outcome != Outcome::screenMoving) {
        closeWaitsSince_.reset();
        if (answer.outcome == Outcome::refused) refuse(answer.reason);
        return;
    }
    const auto now = platform::currentClock().now();
    if (!closeWaitsSince_) {
        closeWaitsSince_ = now;
        say_("window close waits for the screen to stand still");
    } else if (now - *closeWaitsSince_ >= kStillWaitLimit) {
        closeWaitsSince_.reset();
        say_("window close refused: the screen in front does not stand still");
        refuse("the screen in front does not stand still");
        return;
    }
    // The closure holds self_ weakly, so a check that fires after the guide is destroyed finds
    // nothing to lock and does nothing.
    platform::DispatchQueue::main().asyncAfter(kStillCheckInterval, [guide = std::weak_ptr<WindowGuide*>(self_)] {
        if (auto alive = guide.lock()) (*alive)->takeCloseRoad();
    });
}

// The screen is held weakly, so title() can tell when it has gone or been replaced without keeping
// it alive.
void WindowGuide::refuse(const std::string& reason) {
    refusal_ = reason;
    refusedOn_ = frontController();
    refusedAt_ = std::chrono::steady_clock::now();
}

void WindowGuide::typed(const std::string& text) {
    // Only the exact single characters t and T count, and only for a synthetic card that has a
    // back.
    if (!document_ || !document_->options().hasBack || (text != "t" && text != "T")) return;
    // The side facing the camera now; none while a turn is under way.
    const auto facing = document_->facingSide();
    document_->turnOver();
    // The facing side is read before turnOver, so the side announced is the opposite of it.
    if (facing) {
        using Side = platform::SyntheticDocumentScene::Side;
        say_("person turns the card to its " + sideName(*facing == Side::front ? Side::back : Side::front));
    } else {
        say_("person turns the card again");
    }
}

std::string WindowGuide::title() {
    // An expired refusedOn_ locks to null, which differs from any screen in front, so the refusal
    // clears. Example: refused at 0 s on the same screen, the title still shows it at 4.9 s and
    // drops it at 5 s.
    if (!refusal_.empty() &&
        (frontController() != refusedOn_.lock() || std::chrono::steady_clock::now() - refusedAt_ >= kRefusalShown)) {
        refusal_.clear();
    }
    if (!refusal_.empty()) return name_ + " - not closed: " + refusal_;
    const auto now = std::chrono::steady_clock::now();
    // A default cardHintDue_ lies in the past, so the first call reads the hint at once. Between
    // reads the cached hint is reused, so a title asked for every frame walks the screens about
    // five times a second.
    if (now >= cardHintDue_) {
        cardHint_ = cardHint();
        cardHintDue_ = now + kCardHintInterval;
    }
    if (cardHint_) return name_ + " - " + *cardHint_;
    return name_;
}

std::optional<std::string> WindowGuide::cardHint() {
    if (!document_) return std::nullopt;
    const auto facing = document_->facingSide();
    if (!facing) return std::nullopt;  // turning
    const auto asked =
        sideToTurnTo(*document_, *facing, *window_, sessionState_ ? std::optional(sessionState_()) : std::nullopt);
    if (!asked) return std::nullopt;
    return "press T to turn the card to its " + sideName(*asked);
}

void showResultPage(platform::ViewController& home, const std::string& message, std::function<void()> close) {
    const auto& view = home.view();
    view->setBackgroundColor(KavriStyle::color(KavriStyle::Color::White));
    auto heading = std::make_shared<platform::Label>();
    heading->setTextAlignment(platform::TextAlignment::center);
    heading->setFont(FontFaces::toFont(FontFace::Bold, 24));
    heading->setTextColor(KavriStyle::color(KavriStyle::Color::Text));
    heading->setText("The session has ended");
    heading->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(heading);
    auto label = std::make_shared<platform::Label>();
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::center);
    label->setFont(FontFaces::toFont(FontFace::Regular, 18));
    label->setTextColor(KavriStyle::color(KavriStyle::Color::Text));
    label->setText(message);
    label->translatesAutoresizingMaskIntoConstraints = false;
    view->addSubview(label);
    auto button = std::make_shared<KavriPrimaryButton>();
    button->setTitle("Close");
    button->accessibilityIdentifier = "host.result.close";
    button->translatesAutoresizingMaskIntoConstraints = false;
    // The closure takes ownership of close, so the button keeps it for as long as the button
    // lives.
    button->addTarget(
        nullptr, [close = std::move(close)](platform::Control&) { close(); }, platform::touchUpInside);
    view->addSubview(button);
    const auto& safe = view->safeAreaLayoutGuide();
    // The heading sits 60 points above the centre, the message 16 below the heading, and the
    // button 20 above the safe area's bottom, at the primary button's default height.
    platform::LayoutConstraint::activate({heading->leadingAnchor().constraint(view->leadingAnchor(), 24),
                                          heading->trailingAnchor().constraint(view->trailingAnchor(), -24),
                                          heading->centerYAnchor().constraint(view->centerYAnchor(), -60),
                                          label->topAnchor().constraint(heading->bottomAnchor(), 16),
                                          label->leadingAnchor().constraint(view->leadingAnchor(), 24),
                                          label->trailingAnchor().constraint(view->trailingAnchor(), -24),
                                          button->leadingAnchor().constraint(view->leadingAnchor(), 20),
                                          button->trailingAnchor().constraint(view->trailingAnchor(), -20),
                                          button->heightAnchor().constraint(KavriPrimaryButton::defaultHeight),
                                          button->bottomAnchor().constraint(safe.bottomAnchor(), -20)});
    // Layout runs at once, so the page's frames are set before it is next drawn.
    view->setNeedsLayout();
    view->layoutIfNeeded();
}

}  // namespace kavri::host
