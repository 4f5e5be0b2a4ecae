#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kavri/KavriSDK.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri {

namespace platform {
class AnimationView;
}

/// What a host gives KavriInitialViewController to hear how the identification ended.
class KavriFinishDelegate {
public:
    virtual ~KavriFinishDelegate() = default;
    /// Called once per started session, on the main queue.
    virtual void finishKavriFlow(KavriSDK::IdentResult result, const std::string& message) = 0;
};

/// A ready-made screen that starts one identification session when its view loads, instead of
/// the host calling KavriSDK::start itself. It shows a loading animation while the session is
/// prepared and runs the flow from a navigation controller embedded in it. While it is on screen
/// it hides the bar of the host's navigation controller and turns the back-swipe off; both go
/// back to how they were when the screen first appeared before the delegate hears the result.
/// The screen stays where it is after the result: removing it is the host's business.
///
/// Create it with std::make_shared: the session's listener holds it weakly, so a screen the host
/// has already released reports nothing. Main thread only.
class KavriInitialViewController : public platform::ViewController {
public:
    KavriInitialViewController(std::string token, std::string preferredLanguage,
                               std::shared_ptr<KavriFinishDelegate> delegate);
    /// The platform's construction: no token and no delegate, so the session it starts ends
    /// with ERROR and the wrong-format message, told to nobody.
    explicit KavriInitialViewController(std::string nibName = {});

    /// Receives the result; held strongly.
    std::shared_ptr<KavriFinishDelegate> delegate;
    /// Handed to KavriSDK::start when the view loads.
    std::string token;
    std::string preferredLanguage;
    /// The loading animation, centred above the middle of the screen until the screen
    /// disappears for the first time.
    std::shared_ptr<platform::AnimationView> loading;

    /// Sets the screen up and starts the session.
    void viewDidLoad() override;
    /// Hides the host's navigation bar and turns its back-swipe off, saving both the first time.
    void viewWillAppear(bool animated) override;
    /// Takes the loading animation away for good.
    void viewDidDisappear(bool animated) override;

protected:
    /// The entry object the session starts through.
    virtual KavriSDK& entry();

private:
    void startLoadingAnimation();
    /// Restores the host's navigation bar and back-swipe, then tells the delegate.
    void sessionEnded(KavriSDK::IdentResult result, const std::string& message);

    /// The host's bar and back-swipe as they were before this screen first appeared.
    std::optional<bool> isHideNavigationBarOriginal;
    std::optional<bool> isEnabledInteractivePopGestureRecognizer;
};

}  // namespace kavri
