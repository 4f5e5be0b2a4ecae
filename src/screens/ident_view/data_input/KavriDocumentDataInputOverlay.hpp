#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/TextField.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/data_input/KavriDocumentDataInputCell.hpp"
#include "screens/view_model/DocumentDataInputViewModel.hpp"

namespace kavri {

class KavriStartDocumentComponentService;
class KavriDocumentDataInputService;

/// The data-input form of a document component (SUBMIT_DOCUMENT_DATA_INPUT / STARTED): one row
/// per field the server asked for, typed or picked, and a continue button that sends every
/// value, in the server's order, through the data-input service.
///
/// Continue is enabled exactly when every field holds a non-blank value (whatever the server's
/// mandatory flag says) and the channel is up; a tap without a connection sends nothing and shows
/// the no-connection popup. A dropdown row slides the option picker over the form: a searchable
/// list of the field's options (lower-cased prefix search), whose tap sets the row and closes it.
///
/// What the user entered survives a lost connection in the process-wide draft table (keyed by
/// field label, so two fields of one label share an entry and the later one wins): saved at every
/// disconnection, restored at every showing, emptied by a continue that found the channel up and
/// at the end of the session, so that it never reaches the next user's session.
///
/// The overlay is the data source and delegate of both tables, the delegate of the search field
/// and of every row; all of them hold it weakly. Main thread only.
class KavriDocumentDataInputOverlay : public KavriOverlayView,
                                      public KavriDocumentDataInputCellDelegate,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate {
public:
    static constexpr uint64_t DEFAULT_BACKGROUND_COLOR = 0xDEDEDE;

    /// What one field showed and would have sent.
    struct DraftValue {
        std::string display;
        std::string input;
        bool operator==(const DraftValue&) const = default;
    };
    using DraftValues = std::map<std::string, DraftValue>;
    /// The drafts of the form, by field label, for the life of the process.
    static DraftValues& draftValues();
    /// Forgets every draft: the session that entered them is over.
    static void clearDraftValues();

    KavriDocumentDataInputOverlay(std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
                                  std::shared_ptr<KavriDocumentDataInputService> documentDataInputService);

    // Outlets of the layout: the form panel...
    std::weak_ptr<platform::View> addressContainerView;
    std::weak_ptr<platform::Label> addressTitleLabel;
    std::weak_ptr<platform::View> addressContentView;
    std::weak_ptr<platform::TableView> addressTableView;
    std::weak_ptr<KavriPrimaryButton> addressBottomButton;
    // ...the option picker panel...
    std::weak_ptr<platform::View> optionContainerView;
    std::weak_ptr<platform::View> optionContentView;
    std::weak_ptr<platform::Label> optionTitleLabel;
    std::weak_ptr<platform::Label> optionSubTitleLabel;
    std::weak_ptr<platform::TextField> optionTextFiled;
    std::weak_ptr<platform::TableView> optionTableView;
    std::weak_ptr<KavriPrimaryButton> optionBottomButton;
    /// The picker's distance from the top of the screen: 0 open, the screen's height away.
    std::weak_ptr<platform::LayoutConstraint> optionContainerConstraintTopDistance;
    // ...and the veil shown once the form is sent.
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<AnimatedImage> imageProgress;

    const std::vector<std::shared_ptr<DocumentDataInputViewModel>>& addressViewModels() const {
        return addressViewModels_;
    }
    std::optional<size_t> addressSelectedIndex() const { return addressSelectedIndex_; }
    const std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>& optionViewModels() const {
        return optionViewModels_;
    }
    const std::optional<std::string>& selectedOptionValue() const { return selectedOptionValue_; }
    const std::string& searchString() const { return searchString_; }
    const std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>& filteredOptionViewModels() const {
        return filteredOptionViewModels_;
    }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Rebuilds the fields from the start service, restores their drafts; the argument is unused.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onNetworkStatusChanged(bool status) override;
    void cleanup() override;

    /// The continue button's action.
    void didTapAddressContinueButton(platform::Object* sender);

    // Both tables.
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        platform::IndexPath indexPath) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

    // The search field.
    bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(platform::TextField& field) override;

    // The rows.
    void didTapInputTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) override;
    void didTapDropDownTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) override;
    void didUpdateModelInputValue() override;

private:
    void saveDraftValues();
    void recoveryDraftValues();
    void checkAddressButtonState();
    size_t optionCount() const;
    std::optional<std::string> getOptionLabel(size_t index) const;
    std::optional<std::string> getOptionValue(size_t index) const;
    /// The options the picker lists: the matches while a search is typed, else all.
    const std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>& shownOptions() const;
    std::optional<size_t> indexOf(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) const;
    void showAddressView(bool animated);
    void showOptionView(bool animated, const std::shared_ptr<DocumentDataInputViewModel>& viewModel);
    /// The picker put away: nothing searched, listed or chosen; the form shown.
    void resetOptionView();
    void setOptionBottomButtonEnabled(bool enabled);

    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    const std::shared_ptr<KavriDocumentDataInputService> documentDataInputService;
    std::vector<std::shared_ptr<DocumentDataInputViewModel>> addressViewModels_;
    std::optional<size_t> addressSelectedIndex_;
    std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> optionViewModels_;
    std::optional<std::string> selectedOptionValue_;
    std::string searchString_;
    std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> filteredOptionViewModels_;
};

}  // namespace kavri
