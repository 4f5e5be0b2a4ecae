#pragma once

namespace kavri::platform {

/// The keyboard-avoidance helper: while enabled, a focused text field is kept above the
/// on-screen keyboard, so that screens need nothing of their own for it. The flow switches it on
/// for its whole run and off when the session ends. Main thread only.
class KeyboardManager {
public:
    static KeyboardManager& shared();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    KeyboardManager() = default;
    bool enabled_ = false;
};

}  // namespace kavri::platform
