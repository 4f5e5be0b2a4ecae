#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

enum class AlertActionStyle { defaultStyle, cancel, destructive };
enum class AlertControllerStyle { alert, actionSheet };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void(const AlertAction&)> handler;
    bool isEnabled = true;
};

/// A system alert: title, message and actions, shown over the full screen (the screen below
/// stays visible). Its view is a dimmed backdrop with a card of labels and one button per
/// action, so a scripted user finds and taps the actions by their titles. An action dismisses
/// the alert and then runs its handler.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style = AlertControllerStyle::alert);

    const std::string& alertTitle() const { return title_; }
    const std::string& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }

    /// Runs the action with that title as a tap would; false when there is no enabled one, or
    /// while an action taken before is still dismissing the alert.
    bool performAction(const std::string& title);

    void loadView() override;

private:
    std::string title_;
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    bool acting_ = false;  // from an action until its dismissal has completed
};

}  // namespace kavri::platform
