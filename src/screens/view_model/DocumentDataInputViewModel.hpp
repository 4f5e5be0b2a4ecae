#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.hpp"

namespace kavri {

/// One choice of a dropdown field: the text the picker and the field's row show, and the value
/// sent to the server.
class DocumentDataInputOptionViewModel : public platform::Object {
public:
    DocumentDataInputOptionViewModel(std::string label, std::string value);

    std::string label;
    std::string value;
};

/// One field of the data-input form as the form edits it. Rows and the form tell fields apart
/// by object identity: two fields may carry the same label.
///
/// A free-text field shows what it sends (`displayValue` == `inputValue`, the trimmed text); a
/// dropdown field shows the chosen option's label and sends its value. Main thread only.
class DocumentDataInputViewModel : public platform::Object {
public:
    DocumentDataInputViewModel(std::string fieldType, std::string fieldLabel, bool mandatory, bool dropdown,
                               std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> options);

    /// Sent back unchanged with the value.
    std::string fieldType;
    /// The key of the field's title in the server text table and of its saved draft.
    std::string fieldLabel;
    /// Carried along only: the form asks every field to be filled.
    bool mandatory;
    bool dropdown;
    /// Already translated and sorted by label.
    std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> options;
    std::string displayValue;
    std::string inputValue;

    /// A choice among options: flagged as dropdown and with at least one option. A dropdown
    /// field without options is typed like any other.
    bool isDropdown() const;
};

}  // namespace kavri
