#pragma once

#include <memory>
#include <optional>

#include "platform/ui/ImageView.hpp"

namespace kavri {

/// A check box drawn in the theme's colours (taken when it is made): an empty box, a filled box
/// with a tick, or a greyed box. A touch flips between unselected and selected; a disabled box
/// ignores touches. Touches reach it only once its owner enables user interaction on it. It
/// tells nobody of a flip: an owner that wants to know adds its own handling. Main queue only.
class KavriCheckBox : public platform::ImageView {
public:
    enum class State { unselected, selected, disabled };

    struct StateConfig {
        std::shared_ptr<platform::Image> icon;
        platform::Color borderColor;
        double borderWidth = 0;
        platform::Color backgroundColor;
        double cornerRadius = 0;
    };

    explicit KavriCheckBox(const platform::Rect& frame = {});

    State state() const { return state_; }
    /// Shows the state's look at once.
    void setState(State state);
    /// A touch on the box: flips unless disabled. The box keeps every touch to itself.
    bool touchesBegan(platform::Point windowPoint) override;

private:
    void setStyle(State state);

    StateConfig unselectedConfig_;
    StateConfig selectedConfig_;
    StateConfig disabledConfig_;
    State state_ = State::unselected;
};

}  // namespace kavri
