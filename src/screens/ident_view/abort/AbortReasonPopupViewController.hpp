#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextView.hpp"
#include "platform/ui/ViewController.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/abort/AbortTableViewCell.hpp"
#include "theme/ReasonItem.hpp"

namespace kavri {

/// Asks the user why they abort: eight fixed reasons (the last, "Other", with a free text), a
/// submit button, then a thank-you page. The chosen reason, or none, goes to the handler only
/// when the user leaves through submit (without a reason, when none is required), the finish
/// button or the close control of the thank-you page; closing the popup before submitting hands
/// nothing over, and the identification goes on. Its layout is "AbortReasonPopupViewController".
/// Main queue only.
class AbortReasonPopupViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public AbortTableViewCellDelegate {
public:
    static constexpr const char* nibName = "AbortReasonPopupViewController";
    /// The bottom distance of the lowest control while the keyboard is down.
    static constexpr double cancelButtonBottomDistance = 20;

    AbortReasonPopupViewController();
    ~AbortReasonPopupViewController() override;

    // Outlets.
    std::weak_ptr<platform::View> reasonView;
    std::weak_ptr<platform::View> thankYouView;
    std::weak_ptr<platform::View> buttonsView;
    std::weak_ptr<platform::ImageView> closeImage;
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::Label> subTitlLabel;
    std::weak_ptr<platform::Label> thankYouTitleLabel;
    std::weak_ptr<platform::TableView> tableView;
    std::weak_ptr<platform::TextView> otherContentView;
    std::weak_ptr<platform::Label> otherViewHolder;
    std::weak_ptr<platform::LayoutConstraint> otherContentHeightConstraint;
    std::weak_ptr<KavriPrimaryButton> submitAndAbortIdentButton;
    std::weak_ptr<KavriPrimaryButton> finishButton;
    std::weak_ptr<platform::LayoutConstraint> submitButtonHeightConstraint;
    std::weak_ptr<platform::LayoutConstraint> cancelButtonBottomConstraint;

    /// Receives the chosen reason, or none; set by the creator before presentation.
    std::function<void(std::optional<ReasonItem>)> actionButtonClickHandler;

    /// The eight reasons, once the view has loaded.
    const std::vector<std::shared_ptr<ReasonItem>>& reasonitems() const { return reasonitems_; }
    /// The chosen row; -1 while none is chosen.
    int selectedReasonIndex() const { return selectedReasonIndex_; }
    bool isForceSelectingReason() const { return isForceSelectingReason_; }
    /// The animated close button, when the close animation is configured.
    const std::shared_ptr<KavriLottieButton>& lottieCloseButton() const { return lottieCloseButton_; }

    /// The reasons in table order: text key, English title (for analytics) and whether the
    /// reason takes a free text.
    static std::vector<ReasonItem> reasons();

    void loadView() override;
    void viewDidLoad() override;
    using platform::ViewController::dismiss;

    void onSubmitButtonClick();
    void onFinishButtonClick();
    void onCancelButtonClick();
    void onTappedLottieCloseButton();
    void adjustForKeyboard(const platform::Notification& notification);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
    void onCellChanged() override;

private:
    void scrollToBottom();
    void setupTableView();
    /// Gives the table's header (title and subtitle) the height its texts need.
    void sizeTableHeader();
    void enableOrDisableButtons();
    void showOrHideOtherBox();
    void dismiss();
    void adjustLayoutOfButtons();
    std::shared_ptr<ReasonItem> chosenItem() const;

    std::vector<std::shared_ptr<ReasonItem>> reasonitems_;
    int selectedReasonIndex_ = -1;
    bool isForceSelectingReason_ = false;
    bool isCancelButton_ = false;
    std::optional<std::string> mainTitle_;
    std::optional<std::string> subMainTitle_;
    std::optional<std::string> submitButtonTitle_;
    std::shared_ptr<KavriLottieButton> lottieCloseButton_;
};

}  // namespace kavri
