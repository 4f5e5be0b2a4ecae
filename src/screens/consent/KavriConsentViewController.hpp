#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimatedSwitch.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriCheckBox.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/consent/KavriConsentPresenter.hpp"
#include "theme/ReasonItem.hpp"

namespace kavri {

/// The first screen of a flow with the consent feature: the user opens the privacy policy and
/// the terms, ticks the box and proceeds, declines (the session ends at once) or closes (the
/// abort popup asks first). Proceed is enabled exactly while the box is ticked and the network
/// is available, and follows reachability changes while the screen is on screen. The links
/// open only web addresses (http and https); a link of any other scheme is ignored.
/// Main queue only.
class KavriConsentViewController : public platform::ViewController,
                                   public KavriConsentView,
                                   public platform::TextViewDelegate {
public:
    static constexpr const char* nibName = "KavriConsentViewController";

    KavriConsentViewController();
    ~KavriConsentViewController() override;

    /// Where the flow goes on. Set by whoever shows the screen (the router): `proceedAfterConsent`
    /// once the user agrees; `abortProcess` when the user declines, by default the
    /// orchestrator's user abort.
    std::function<void()> proceedAfterConsent;
    std::function<void(const std::optional<ReasonItem>& reason, bool needSendAPICancel)> abortProcess;

    // Outlets, connected by the layout.
    std::weak_ptr<platform::ImageView> closeButton;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::TextView> textView;
    std::weak_ptr<KavriCheckBox> checkBox;
    std::weak_ptr<platform::Label> contentLabel;
    std::weak_ptr<platform::LayoutConstraint> checkboxTopConstraint;
    std::weak_ptr<platform::LayoutConstraint> textViewTopConstraint;
    std::weak_ptr<KavriPrimaryButton> proceedButton;
    std::weak_ptr<platform::Button> cancelButton;

    const std::shared_ptr<KavriConsentPresenter>& presenter() const { return presenter_; }
    /// The animated check box and close button, when their animations are configured.
    const std::shared_ptr<platform::AnimatedSwitch>& lottieCheckbox() const { return lottieCheckbox_; }
    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieCloseButton_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::lightContent; }
    bool prefersStatusBarHidden() const override { return true; }

    /// The agreement changed: refreshes the proceed button.
    void update() override;

    // Actions.
    void didTapProceedButton();
    void didTapCancelButton();
    void didTapCloseButton();
    void handleToggle();
    void onTappedLottieCloseButton();
    void onTappedLottieCheckbox();
    /// Reachability changed.
    void statusManager();

    /// Records which document was tapped; lets only web addresses open.
    bool textViewShouldInteractWithURL(platform::TextView& view, const std::string& url,
                                       platform::TextRange range) override;

    /// Whether the network counts as available: no reachability monitor, or one that does not
    /// report the network unreachable.
    static bool isNetworkAvailable();

private:
    platform::AttributedString extendedContent(const KavriConsentEntry& entry) const;
    void setupCloseButton();
    void setupCheckBox();
    void showLottieCheckbox(bool isChecked);
    void setCheckBoxAccessibilityLabel();
    void updateButtonState();

    std::shared_ptr<KavriConsentPresenter> presenter_;
    bool isUsingLottieCheckBox = false;
    std::shared_ptr<platform::AnimatedSwitch> lottieCheckbox_;
    bool isUsingLottieCloseButton = false;
    std::shared_ptr<KavriLottieButton> lottieCloseButton_;
};

}  // namespace kavri
