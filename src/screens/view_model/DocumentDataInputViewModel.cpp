/*
 * Constructors for the form's field and option view models, and the test that decides whether a
 * field is shown as a picker.
 */
#include "screens/view_model/DocumentDataInputViewModel.hpp"

#include <utility>

namespace kavri {

DocumentDataInputOptionViewModel::DocumentDataInputOptionViewModel(std::string label, std::string value)
    : label(std::move(label)), value(std::move(value)) {}

DocumentDataInputViewModel::DocumentDataInputViewModel(
    std::string fieldType, std::string fieldLabel, bool mandatory, bool dropdown,
    std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> options)
    : fieldType(std::move(fieldType)),
      fieldLabel(std::move(fieldLabel)),
      mandatory(mandatory),
      dropdown(dropdown),
      options(std::move(options)) {}

// The test runs on each call, so a field whose public options list is emptied later stops counting
// as a dropdown.
bool DocumentDataInputViewModel::isDropdown() const {
    return dropdown && !options.empty();
}

}  // namespace kavri
