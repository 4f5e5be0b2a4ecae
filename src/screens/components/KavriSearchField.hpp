#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/View.hpp"

namespace kavri {

/// Told the field's complete text after every edit.
class KavriSearchFieldDelegate {
public:
    virtual ~KavriSearchFieldDelegate() = default;
    virtual void searchTextDidChange(const std::string& text) = 0;
};

/// A one-line text entry with a search icon at its right end and an underline, in a normal,
/// active (editing) or disabled look from the theme's colours. Subviews are laid out once, from
/// the bounds the field has when it is made. Main queue only.
class KavriSearchField : public platform::View {
public:
    enum class State { normal, active, disabled };

    explicit KavriSearchField(const platform::Rect& frame = {});

    State state() const { return state_; }
    /// Applies the state's look at once.
    void setState(State state);
    std::weak_ptr<KavriSearchFieldDelegate> delegate;

    /// The text field's text and placeholder.
    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
    const std::shared_ptr<platform::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<platform::View>& bottomLine() const { return bottomLine_; }

    static constexpr const char* iconName = "KAVRI_Search_Icon";
    static constexpr platform::Size iconSize{20, 20};
    static constexpr double iconRightMargin = 10;
    static constexpr double textFieldMargin = 10;
    static constexpr double bottomLineHeight = 1;

private:
    class FieldDelegate;
    void configure();
    void setStyle(State state);
    void editingBegan();
    void editingEnded();
    bool shouldChangeCharacters(platform::TextRange range, const std::string& replacement);

    State state_ = State::normal;
    std::shared_ptr<platform::TextField> textField_;
    std::shared_ptr<platform::ImageView> icon_;
    std::shared_ptr<platform::View> bottomLine_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
};

}  // namespace kavri
