/*
 * Runs the consent screen. loadView registers a layout builder that creates the views, constraints
 * and tap actions and fills the controller's weak outlets; viewDidLoad then styles those views
 * from the text service and creates the presenter. Taps on the check box, plain or animated, go
 * through the presenter, whose update callback enables proceed only when the box is ticked and the
 * network is not reported unreachable. Reachability notifications are observed only while the
 * screen is visible. Each link tap is counted by its index, and only http and https links are
 * allowed to open.
 */
#include "screens/consent/KavriConsentViewController.hpp"

#include "basics/KavriNetwork.hpp"
#include "basics/KavriReachability.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/Screen.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;
using Role = KavriStyle::Color;
using nib_layout::place;

// Margins and fixed sizes, in points, for the layout built below.
constexpr double kSideMargin = 24;
constexpr double kCrossSize = 30;
constexpr double kCheckBoxSize = 24;
constexpr double kProceedHeight = 50;
constexpr double kCancelHeight = 44;

std::string text(Keys key) {
    return KavriTextService::shared().text(key);
}

// Picks the first value on small-phone screens; e.g. sized(50, 70) gives 50 there and 70 on other
// screens.
double sized(double small, double other) {
    return UIScreenExtension::isSmallPhoneScreen() ? small : other;
}

// From the top: the cross, the header, the document links, the check box with the message
// beside it; proceed and decline at the bottom of the safe area.
std::vector<std::shared_ptr<platform::View>> buildConsentViewControllerLayout(platform::Object* owner) {
    // The root view takes the main screen's bounds at the time the layout is built.
    auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
    root->setBackgroundColor(KavriStyle::color(Role::White));
    auto safe = root->safeAreaLayoutGuide();

    auto cross = place(*root, std::make_shared<platform::ImageView>());
    cross->contentMode = platform::ContentMode::scaleAspectFit;
    cross->accessibilityIdentifier = "KavriConsentViewController.closeButton";
    auto title = place(*root, std::make_shared<platform::Label>());
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::center);
    auto links = place(*root, std::make_shared<platform::TextView>());
    links->isEditable = false;
    links->isScrollEnabled = false;
    links->accessibilityIdentifier = "KavriConsentViewController.textView";
    auto box = place(*root, std::make_shared<KavriCheckBox>());
    box->accessibilityIdentifier = "KavriConsentViewController.checkBox";
    auto message = place(*root, std::make_shared<platform::Label>());
    message->setNumberOfLines(0);
    // Proceed starts with the default height in its frame, but the 50-point height constraint
    // below sets its laid-out height.
    auto proceed = place(*root, KavriPrimaryButton::fromLayout({0, 0, 0, KavriPrimaryButton::defaultHeight}));
    auto cancel = place(*root, std::make_shared<platform::Button>());

    // These two gaps are kept so viewDidLoad can shrink them on small phones; 50 and 70 are the
    // large-screen values.
    auto textViewTop = links->topAnchor().constraint(title->bottomAnchor(), 50);
    auto checkboxTop = box->topAnchor().constraint(links->bottomAnchor(), 70);
    // Proceed is pinned 8 points above cancel, and cancel 12 points above the safe-area bottom, so
    // the buttons stack upward from the bottom.
    platform::LayoutConstraint::activate({cross->widthAnchor().constraint(kCrossSize),
                                          cross->heightAnchor().constraint(kCrossSize),
                                          cross->trailingAnchor().constraint(safe.trailingAnchor(), -16),
                                          cross->topAnchor().constraint(safe.topAnchor(), 16),
                                          title->topAnchor().constraint(cross->bottomAnchor(), 16),
                                          title->leadingAnchor().constraint(root->leadingAnchor(), kSideMargin),
                                          title->trailingAnchor().constraint(root->trailingAnchor(), -kSideMargin),
                                          textViewTop,
                                          links->leadingAnchor().constraint(root->leadingAnchor(), kSideMargin),
                                          links->trailingAnchor().constraint(root->trailingAnchor(), -kSideMargin),
                                          checkboxTop,
                                          box->widthAnchor().constraint(kCheckBoxSize),
                                          box->heightAnchor().constraint(kCheckBoxSize),
                                          box->leadingAnchor().constraint(root->leadingAnchor(), kSideMargin),
                                          message->topAnchor().constraint(box->topAnchor()),
                                          message->leadingAnchor().constraint(box->trailingAnchor(), 12),
                                          message->trailingAnchor().constraint(root->trailingAnchor(), -kSideMargin),
                                          proceed->heightAnchor().constraint(kProceedHeight),
                                          proceed->leadingAnchor().constraint(root->leadingAnchor(), kSideMargin),
                                          proceed->trailingAnchor().constraint(root->trailingAnchor(), -kSideMargin),
                                          proceed->bottomAnchor().constraint(cancel->topAnchor(), -8),
                                          cancel->heightAnchor().constraint(kCancelHeight),
                                          cancel->leadingAnchor().constraint(root->leadingAnchor(), kSideMargin),
                                          cancel->trailingAnchor().constraint(root->trailingAnchor(), -kSideMargin),
                                          cancel->bottomAnchor().constraint(safe.bottomAnchor(), -12)});

    // Outlets and actions are wired only when the owner is this controller; any other owner gets
    // the views alone.
    if (auto* screen = dynamic_cast<KavriConsentViewController*>(owner)) {
        screen->closeButton = cross;
        screen->titleLabel = title;
        screen->textView = links;
        screen->checkBox = box;
        screen->contentLabel = message;
        screen->checkboxTopConstraint = checkboxTop;
        screen->textViewTopConstraint = textViewTop;
        screen->proceedButton = proceed;
        screen->cancelButton = cancel;
        // The tap closures hold the controller weakly, so they never keep it alive, and a tap
        // after the controller is gone does nothing.
        std::weak_ptr<platform::ViewController> weak = screen->weak_from_this();
        // Turns a member-function pointer into a closure that calls it on the controller if the
        // controller still exists.
        const auto action = [weak](void (KavriConsentViewController::*operation)()) {
            return [weak, operation] {
                if (auto self = std::dynamic_pointer_cast<KavriConsentViewController>(weak.lock()))
                    ((*self).*operation)();
            };
        };
        OverlayLayouts::onTap(*cross, action(&KavriConsentViewController::didTapCloseButton));
        OverlayLayouts::onTap(*box, action(&KavriConsentViewController::handleToggle));
        proceed->addTarget(
            owner, [run = action(&KavriConsentViewController::didTapProceedButton)](platform::Control&) { run(); },
            platform::touchUpInside);
        cancel->addTarget(
            owner, [run = action(&KavriConsentViewController::didTapCancelButton)](platform::Control&) { run(); },
            platform::touchUpInside);
    }
    return {root};
}

// Only web addresses leave the screen: a link of any other scheme (a host's deep link, a file,
// a script) is not opened, whatever the server's texts hold.
bool isWebAddress(const std::string& url) {
    // A string that does not parse is rejected; e.g. an https link passes, while a mailto link or
    // one with a custom scheme fails.
    const auto parsed = platform::URL::fromString(url);
    if (!parsed) return false;
    const auto scheme = parsed->scheme();
    return scheme == "http" || scheme == "https";
}

bool hasAsset(AssetAnimationKey key) {
    // A missing asset and an empty one both count as not configured.
    const auto asset = KavriAnimationAssets::asset(key);
    return asset && !asset->empty();
}

}  // namespace

KavriConsentViewController::KavriConsentViewController()
    : platform::ViewController(nibName),
      abortProcess([](const std::optional<ReasonItem>& reason, bool needSendAPICancel) {
          KavriIdentOrchestrator::shared().abortProcess(reason, needSendAPICancel);
      }) {}

KavriConsentViewController::~KavriConsentViewController() {
    // Observers are also removed on disappear; removing them again here covers a controller
    // destroyed while still visible.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KavriConsentViewController::loadView() {
    // The builder is registered before the base loadView so that a layout for nibName exists when
    // the view is built.
    OverlayLayouts::registerLayout(nibName, buildConsentViewControllerLayout);
    platform::ViewController::loadView();
}

void KavriConsentViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // This shared pointer serves both as the text view's delegate and as the presenter's view.
    auto self = std::dynamic_pointer_cast<KavriConsentViewController>(shared_from_this());
    auto links = textView.lock();
    auto title = titleLabel.lock();
    auto message = contentLabel.lock();
    auto proceed = proceedButton.lock();
    auto cancel = cancelButton.lock();
    // If any outlet is missing, the screen stays unstyled and no presenter is made; every later
    // handler then returns early through its presenter_ check.
    if (!links || !title || !message || !proceed || !cancel) return;
    links->delegate = self;

    // Decided once per load: the animated check box is used only when its animation asset is
    // non-empty.
    isUsingLottieCheckBox = hasAsset(AssetAnimationKey::kavri_platform_global_animationUrl_checkbox);
    isUsingLottieCloseButton = hasAsset(AssetAnimationKey::kavri_platform_global_animationUrl_close);
    // The presenter starts with an unticked entry, so the updateButtonState call at the end leaves
    // proceed disabled.
    presenter_ = std::make_shared<KavriConsentPresenter>(self);

    // Small phones get gaps of 50 and 30 points instead of the 70 and 50 set in the layout.
    if (auto top = checkboxTopConstraint.lock()) top->setConstant(sized(50, 70));
    if (auto top = textViewTopConstraint.lock()) top->setConstant(sized(30, 50));

    const auto bodyFont = FontFaces::toFont(FontFace::Regular, sized(16, 18));
    links->linkTextAttributes.font = bodyFont;
    links->linkTextAttributes.foregroundColor = KavriStyle::color(Role::Primary);
    links->setAttributedText(extendedContent(*presenter_->getEntry()));
    links->font = bodyFont;
    // Every line of the links is centred.
    links->textAlignment = platform::TextAlignment::center;

    title->setText(text(Keys::kavri_platform_consent_v2_header));
    title->setFont(FontFaces::toFont(FontFace::Regular, sized(22, 24)));
    title->setTextColor(KavriStyle::color(Role::Primary_Header));

    message->setText(text(Keys::kavri_platform_consent_v2_message));
    message->setFont(bodyFont);
    message->setTextColor(KavriStyle::color(Role::Text));

    proceed->setTitle(text(Keys::kavri_platform_consent_v2_proceedButton));
    cancel->setTitle(text(Keys::kavri_platform_consent_v2_cancel));
    cancel->titleLabel()->setFont(FontFaces::toFont(FontFace::Regular, sized(18, 20.01)));
    cancel->setTitleColor(KavriStyle::color(Role::Gray2));

    // Each button's corners follow its own laid-out height.
    view()->layoutIfNeeded();
    proceed->layer()->cornerRadius = KavriStyle::buttonCornerRadius(proceed->frame().height());
    cancel->layer()->cornerRadius = KavriStyle::buttonCornerRadius(cancel->frame().height());

    setupCloseButton();
    setupCheckBox();
    updateButtonState();
}

// e.g. names "Privacy" and "Terms" give the text "Privacy\n\nTerms\n\n" with links on the ranges
// (0, 7) and (9, 5); the blank lines carry no link.
platform::AttributedString KavriConsentViewController::extendedContent(const KavriConsentEntry& entry) const {
    platform::AttributedString content;
    for (size_t i = 0; i < entry.linkCount(); ++i) {
        const auto name = entry.linkName(i);
        const auto start = content.length();
        content.string += name + "\n\n";
        platform::TextAttributes attributes;
        attributes.link = entry.linkURL(i);
        // The range length is measured in UTF-16 units to match content.length(), so names with
        // characters outside the basic plane still get the right span.
        content.addAttributes(attributes, {start, platform::utf16Length(name)});
    }
    return content;
}

void KavriConsentViewController::setupCloseButton() {
    auto cross = closeButton.lock();
    if (!cross) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The shared close control: the animated button when its animation is configured, else
    // the cross with the close label.
    lottieCloseButton_ = OverlayLayouts::setupCloseButton(cross, Role::Gray, [weak] {
        if (auto self = std::dynamic_pointer_cast<KavriConsentViewController>(weak.lock()))
            self->onTappedLottieCloseButton();
    });
}

void KavriConsentViewController::setupCheckBox() {
    auto box = checkBox.lock();
    if (!box) return;
    // With the animated box, the plain box stays in the layout only as an anchor: it is hidden and
    // takes no touches, and the switch is centred on it.
    if (isUsingLottieCheckBox) {
        box->setHidden(true);
        box->isUserInteractionEnabled = false;
        showLottieCheckbox(false);
    } else {
        box->setHidden(false);
        box->isUserInteractionEnabled = true;
        setCheckBoxAccessibilityLabel();
    }
}

void KavriConsentViewController::showLottieCheckbox(bool isChecked) {
    auto box = checkBox.lock();
    if (!box) return;
    // The switch is created on the first call and reused; later calls only refresh its label and
    // reload the animation.
    if (!lottieCheckbox_) {
        lottieCheckbox_ = std::make_shared<platform::AnimatedSwitch>(box->frame());
        lottieCheckbox_->isAccessibilityElement = true;
        lottieCheckbox_->accessibilityIdentifier = "KavriConsentViewController.lottieCheckbox";
        // The switch is added beside the box in the box's superview; if the box has no superview,
        // the switch is never shown.
        if (auto parent = box->superview()) parent->addSubview(lottieCheckbox_);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        lottieCheckbox_->addTarget(
            this,
            [weak](platform::Control&) {
                if (auto self = std::dynamic_pointer_cast<KavriConsentViewController>(weak.lock()))
                    self->onTappedLottieCheckbox();
            },
            platform::touchUpInside);
        lottieCheckbox_->translatesAutoresizingMaskIntoConstraints = false;
        // The switch is centred on the box and 30 points larger in each direction; e.g. a 24-point
        // box gives a 54-point switch.
        platform::LayoutConstraint::activate({lottieCheckbox_->centerXAnchor().constraint(box->centerXAnchor()),
                                              lottieCheckbox_->centerYAnchor().constraint(box->centerYAnchor()),
                                              lottieCheckbox_->heightAnchor().constraint(box->heightAnchor(), 1, 30),
                                              lottieCheckbox_->widthAnchor().constraint(box->widthAnchor(), 1, 30)});
    }
    lottieCheckbox_->accessibilityLabel =
        text(isChecked ? Keys::kavri_platform_label_checkbox_checked : Keys::kavri_platform_label_checkbox_unchecked);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    std::weak_ptr<platform::AnimatedSwitch> weakSwitch = lottieCheckbox_;
    // When the callback runs, it is dropped if the controller or the switch is already gone.
    LottieAnimationExtension::loadedFrom(
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkbox),
        [weak, weakSwitch, isChecked](std::shared_ptr<platform::LottieAnimation> animation) {
            auto self = weak.lock();
            auto toggle = weakSwitch.lock();
            if (!self || !toggle) return;
            toggle->setAnimation(std::move(animation));
            toggle->setProgressForState(0, 1, true);
            toggle->setProgressForState(1, 0, false);
            toggle->setIsOn(toggle->isOn(), false);
            // Brings the switch to the requested state without animating, after the line above has
            // reapplied the current state to the new animation.
            if (toggle->isOn() != isChecked) toggle->setIsOn(isChecked, false);
        });
}

void KavriConsentViewController::setCheckBoxAccessibilityLabel() {
    auto box = checkBox.lock();
    if (!box) return;
    box->accessibilityLabel =
        text(box->state() == KavriCheckBox::State::selected ? Keys::kavri_platform_label_checkbox_checked
                                                            : Keys::kavri_platform_label_checkbox_unchecked);
}

// The presenter calls this after every toggle.
void KavriConsentViewController::update() {
    updateButtonState();
}

void KavriConsentViewController::updateButtonState() {
    if (!presenter_) return;
    // Proceed needs both a ticked box and a network that is not reported unreachable.
    if (auto proceed = proceedButton.lock()) proceed->setEnabled(presenter_->isChecked() && isNetworkAvailable());
}

bool KavriConsentViewController::isNetworkAvailable() {
    auto monitor = KavriNetwork::reachability();
    // With no reachability monitor, the network counts as available.
    return !monitor || monitor->status() != KavriNetwork::Status::unreachable;
}

void KavriConsentViewController::handleToggle() {
    if (!presenter_) return;
    presenter_->toggle();
    const bool checked = presenter_->isChecked();
    // The animated path returns here: its label is set in showLottieCheckbox, and the hidden plain
    // box keeps its old state.
    if (isUsingLottieCheckBox) {
        showLottieCheckbox(checked);
        return;
    }
    if (auto box = checkBox.lock())
        box->setState(checked ? KavriCheckBox::State::selected : KavriCheckBox::State::unselected);
    setCheckBoxAccessibilityLabel();
}

// Taps on the animated switch come here instead of handleToggle; only this path records the
// checkbox analytics event.
void KavriConsentViewController::onTappedLottieCheckbox() {
    if (!presenter_) return;
    presenter_->toggle();
    if (lottieCheckbox_) {
        lottieCheckbox_->accessibilityLabel =
            text(presenter_->isChecked() ? Keys::kavri_platform_label_checkbox_checked
                                         : Keys::kavri_platform_label_checkbox_unchecked);
    }
    KavriTelvane::shared().recordEvent("TnC approval checkbox clicked");
}

void KavriConsentViewController::didTapProceedButton() {
    KavriTelvane::shared().recordEvent("TnC_Continue Button");
    // If the network is offline at tap time, the popup is shown and proceed is disabled instead of
    // continuing.
    if (!isNetworkAvailable()) {
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
        updateButtonState();
        return;
    }
    // Nothing happens when no callback is set.
    if (proceedAfterConsent) proceedAfterConsent();
}

void KavriConsentViewController::didTapCancelButton() {
    KavriTelvane::shared().recordEvent("I do not agree Button");
    // No reason is given, and true is passed as needSendAPICancel.
    if (abortProcess) abortProcess(std::nullopt, true);
}

void KavriConsentViewController::didTapCloseButton() {
    KavriTelvane::shared().recordEvent("TnC_Cancel Button");
    // Close only asks the router for the abort popup, whereas decline aborts directly.
    if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(true);
}

void KavriConsentViewController::onTappedLottieCloseButton() {
    didTapCloseButton();
}

void KavriConsentViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The observer lives only between appear and disappear, and only notifications sent by the
    // monitor current at appear time reach it.
    platform::NotificationCenter::defaultCenter().addObserver(
        this,
        [weak](const platform::Notification&) {
            if (auto self = std::dynamic_pointer_cast<KavriConsentViewController>(weak.lock())) self->statusManager();
        },
        Notifications::reachabilityFlagsChanged, KavriNetwork::reachability());
    // The timed event started here is ended in viewDidDisappear.
    KavriTelvane::shared().startEvent("TS_TnC Screen");
    KavriTelvane::shared().recordEvent("TnC Screen shown");
}

void KavriConsentViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    KavriTelvane::shared().endEvent("TS_TnC Screen");
}

void KavriConsentViewController::statusManager() {
    // The popup appears only when a monitor exists and reports unreachable; the button state is
    // refreshed either way.
    if (KavriNetwork::reachability() && !isNetworkAvailable()) {
        if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
    }
    updateButtonState();
}

bool KavriConsentViewController::textViewShouldInteractWithURL(platform::TextView&, const std::string& url,
                                                               platform::TextRange) {
    // Before the presenter exists, no events are recorded, but the scheme check still applies.
    if (!presenter_) return isWebAddress(url);
    const auto& entry = *presenter_->getEntry();
    for (size_t i = 0; i < entry.linkCount(); ++i) {
        // Matching is by substring, so a tapped URL counts for every link whose URL it contains;
        // indexes 0 and 1 follow the presenter's fixed privacy and terms order.
        const bool tapped = url.find(entry.linkURL(i)) != std::string::npos;
        if (i == 0 && tapped) KavriTelvane::shared().recordEvent("Privacy Policy link");
        if (i == 1 && tapped) KavriTelvane::shared().recordEvent("Terms and Conditions Link");
    }
    // Analytics are recorded for every tap, but the link opens only if it is http or https.
    return isWebAddress(url);
}

}  // namespace kavri
