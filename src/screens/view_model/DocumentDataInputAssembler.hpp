#pragma once

#include <memory>
#include <vector>

#include "networking/websockets/data/Option.hpp"
#include "networking/websockets/data/UserInputField.hpp"
#include "networking/websockets/data/UserInputResult.hpp"
#include "screens/view_model/DocumentDataInputViewModel.hpp"

namespace kavri {

/// Converts the server's data-input fields to the form's view models and the edited view models
/// back to results. Main thread only (it reads the shared text table).
struct DocumentDataInputAssembler {
    /// One new, empty view model per field, in the server's order (a missing field is skipped).
    static std::vector<std::shared_ptr<DocumentDataInputViewModel>> convertToViewModels(
        const std::vector<std::shared_ptr<UserInputField>>& fields);
    /// The options with their labels translated (the server text under the label as received,
    /// else the label itself), sorted once by lower-cased label in canonical code-point order;
    /// labels equal once lower-cased keep the server's order.
    static std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> convertToOptionViewModels(
        const std::vector<std::shared_ptr<Option>>& options);
    /// One result per view model, in the form's order: its field type and its input value.
    static std::vector<std::shared_ptr<UserInputResult>> convertToUserInputResults(
        const std::vector<std::shared_ptr<DocumentDataInputViewModel>>& viewModels);
};

}  // namespace kavri
