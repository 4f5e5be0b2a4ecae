/*
 * Observes the application's keyboard will-show and will-hide notifications for as long as the
 * object lives, and appends each posted name to `posted` in order, so a test can check which
 * keyboard transitions happened and in what sequence.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/Application.hpp"

namespace kavri::test {

/// The keyboard notifications posted on the default centre while alive, by name, in order.
class KeyboardNotifications {
public:
    KeyboardNotifications() {
        for (const char* name : {platform::Application::keyboardWillShowNotification,
                                 platform::Application::keyboardWillHideNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                this, [this, name](const platform::Notification&) { posted.push_back(name); }, name);
        }
    }
    ~KeyboardNotifications() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    // Copies are barred because the observers capture `this`, and a copy would receive nothing.
    KeyboardNotifications(const KeyboardNotifications&) = delete;
    KeyboardNotifications& operator=(const KeyboardNotifications&) = delete;

    std::vector<std::string> posted;
};

}  // namespace kavri::test
