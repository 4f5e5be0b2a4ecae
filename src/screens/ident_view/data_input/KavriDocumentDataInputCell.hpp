#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TableViewCell.hpp"
#include "platform/ui/TextField.hpp"
#include "screens/view_model/DocumentDataInputViewModel.hpp"

namespace kavri {

/// What a row of the data-input form tells the form.
class KavriDocumentDataInputCellDelegate {
public:
    virtual ~KavriDocumentDataInputCellDelegate() = default;
    /// The user started typing into a free-text field.
    virtual void didTapInputTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) = 0;
    /// The user asked to pick the value of a dropdown field.
    virtual void didTapDropDownTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) = 0;
    /// The row wrote a new value into its view model.
    virtual void didUpdateModelInputValue() = 0;
};

/// One row of the data-input form: the field's title above its text field, a separator line,
/// and an arrow for a dropdown field. A free-text row writes what is typed, trimmed, into both
/// values of its view model; a dropdown row takes no touches and asks its delegate for the
/// picker instead. Title and separator take the editing colours while the field is being edited.
///
/// The row is its text field's delegate. Main thread only.
class KavriDocumentDataInputCell : public platform::TableViewCell, public platform::TextFieldDelegate {
public:
    static constexpr const char* LAYOUT_NAME = "KavriDocumentDataInputCell";
    static constexpr const char* REUSE_IDENTIFIER = "DocumentAddressCellID";

    explicit KavriDocumentDataInputCell(const std::string& reuseIdentifier = REUSE_IDENTIFIER);

    /// Registers the row's layout under LAYOUT_NAME (once per process).
    static void registerLayout();

    // Outlets of the layout.
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::TextField> textField;
    std::weak_ptr<platform::View> separatorLine;
    std::weak_ptr<platform::ImageView> rightIcon;

    std::weak_ptr<KavriDocumentDataInputCellDelegate> delegate;
    std::shared_ptr<DocumentDataInputViewModel> viewModel;

    /// Connects the text field to the row once the outlets are set, shows the arrow, normal style.
    void awakeFromNib();

    virtual void setNormalStyle();
    virtual void setEditingStyle();
    void textFieldDidBeginEditing(platform::TextField& field) override;
    void textFieldDidEndEditing(platform::TextField& field) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    /// Shows `model`: its translated title and shown value; only a free-text field takes touches,
    /// only a dropdown field shows the arrow.
    virtual void configure(std::shared_ptr<DocumentDataInputViewModel> model);
    /// A picked option: the field shows `label`; the view model shows the label (a dropdown
    /// field) or the value (any other) and sends the value.
    virtual void setValueForDropdownField(const std::string& label, const std::string& value);
    /// A tap on the row: the picker for a dropdown field, the keyboard for a free-text one.
    virtual void beginEditing();
    /// The text changed: its trimmed form becomes both values of the view model.
    virtual void textFieldDidChange(platform::Object* sender);
};

}  // namespace kavri
