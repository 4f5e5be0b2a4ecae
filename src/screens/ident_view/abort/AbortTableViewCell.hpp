#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/TableViewCell.hpp"
#include "platform/ui/TextView.hpp"
#include "theme/ReasonItem.hpp"

namespace kavri {

/// Told when the user has finished typing a reason's free text.
class AbortTableViewCellDelegate {
public:
    virtual ~AbortTableViewCellDelegate() = default;
    virtual void onCellChanged() = 0;
};

/// One row of the abort reasons: a check box, the reason's text and, for a chosen reason that
/// takes a description, a free-text box below them. The typed text lives in the row's
/// ReasonItem, so it outlasts the reuse of the row. Its layout is "AbortTableViewCell".
/// Main queue only.
class AbortTableViewCell : public platform::TableViewCell, public platform::TextViewDelegate {
public:
    static constexpr const char* nibName = "AbortTableViewCell";
    /// Height and top margin of the open free-text box.
    static constexpr double extraInputHeight = 60;
    static constexpr double extraInputTopMargin = 24;

    /// Registers the row's layout (once).
    static void registerLayout();

    // Outlets.
    std::weak_ptr<platform::ImageView> imageLeftView;
    std::weak_ptr<platform::Label> titleView;
    std::weak_ptr<platform::View> extraInputContainerView;
    std::weak_ptr<platform::Label> hintView;
    std::weak_ptr<platform::LayoutConstraint> extraInputConstraintHeight;
    std::weak_ptr<platform::LayoutConstraint> extraInputConstraintTopMargin;
    std::weak_ptr<platform::TextView> extraInputView;

    std::weak_ptr<ReasonItem> modelItem;
    std::weak_ptr<AbortTableViewCellDelegate> delegate;

    /// Fills the row for the item; the free-text box opens only for a chosen item that takes a
    /// description.
    void setupCell(const std::shared_ptr<ReasonItem>& forItem, bool isSelected);
    /// Closes the free-text box (giving up the keyboard) or opens it (taking the keyboard 0.2 s
    /// later).
    void hideExtraView(bool isHidden);

    bool textViewShouldChangeText(platform::TextView& textView, platform::TextRange range,
                                  const std::string& replacement) override;
    /// Both store the trimmed text in the item (none when blank) and tell the delegate: on
    /// every change too, so that a submit waiting for the text follows the typing.
    void textViewDidChange(platform::TextView& textView) override;
    void textViewDidEndEditing(platform::TextView& textView) override;

private:
    void storeText(const platform::TextView& textView);
};

}  // namespace kavri
