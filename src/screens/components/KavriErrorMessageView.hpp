#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// A coloured strip with a white icon and a one-line white message from the text table, in an
/// error look (cross on the error colour) or a warning look (arrow on the primary colour).
/// Subviews are laid out once, from the bounds it has when it is made. Main queue only.
class KavriErrorMessageView : public platform::View {
public:
    enum class State { error, warning };

    explicit KavriErrorMessageView(const platform::Rect& frame = {});

    State state() const { return state_; }
    /// Applies the state's look at once.
    void setState(State state);

    const std::shared_ptr<platform::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<platform::Label>& message() const { return message_; }

    static constexpr platform::Size iconSize{20, 20};
    static constexpr double iconLeftMargin = 30;
    static constexpr double messageMargin = 15;
    static constexpr double messageHeight = 16;

private:
    void configure();
    void setStyle(State state);

    State state_ = State::error;
    std::shared_ptr<platform::ImageView> icon_;
    std::shared_ptr<platform::Label> message_;
};

}  // namespace kavri
