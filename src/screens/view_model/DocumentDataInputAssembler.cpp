/*
 * Builds the data-input form's view models from the server's fields, and turns the edited view
 * models back into results for the server. convertToViewModels calls convertToOptionViewModels for
 * each field, so every option list reaches the form already translated and sorted.
 * convertToUserInputResults later reads only the field type and the input value the form wrote.
 * Null entries in any input list are skipped, so an output can be shorter than its input.
 */
#include "screens/view_model/DocumentDataInputAssembler.hpp"

#include <algorithm>

#include "basics/UnicodeText.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

std::vector<std::shared_ptr<DocumentDataInputViewModel>> DocumentDataInputAssembler::convertToViewModels(
    const std::vector<std::shared_ptr<UserInputField>>& fields) {
    std::vector<std::shared_ptr<DocumentDataInputViewModel>> viewModels;
    viewModels.reserve(fields.size());
    for (const auto& field : fields) {
        if (!field) continue;
        // The new view model's display and input values start as empty strings for the form to
        // fill.
        viewModels.push_back(std::make_shared<DocumentDataInputViewModel>(field->fieldType, field->fieldLabel,
                                                                          field->mandatory, field->dropdown,
                                                                          convertToOptionViewModels(field->options)));
    }
    return viewModels;
}

std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> DocumentDataInputAssembler::convertToOptionViewModels(
    const std::vector<std::shared_ptr<Option>>& options) {
    const auto& texts = KavriTextService::shared();
    // Pairs each option with its sort key, so a label is lower-cased once rather than at every
    // comparison.
    struct Sorted {
        std::string key;
        std::shared_ptr<DocumentDataInputOptionViewModel> option;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(options.size());
    for (const auto& option : options) {
        if (!option) continue;
        auto label = texts.text(option->label);
        auto key = UnicodeText::lowercased(label);
        sorted.push_back({std::move(key), std::make_shared<DocumentDataInputOptionViewModel>(label, option->value)});
    }
    // A stable sort keeps the server's order among labels equal once lower-cased, e.g. "Other" and
    // "OTHER" stay as received.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Sorted& a, const Sorted& b) { return UnicodeText::canonicalLess(a.key, b.key); });
    std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>> out;
    out.reserve(sorted.size());
    for (auto& entry : sorted) out.push_back(std::move(entry.option));
    return out;
}

std::vector<std::shared_ptr<UserInputResult>> DocumentDataInputAssembler::convertToUserInputResults(
    const std::vector<std::shared_ptr<DocumentDataInputViewModel>>& viewModels) {
    std::vector<std::shared_ptr<UserInputResult>> results;
    results.reserve(viewModels.size());
    for (const auto& viewModel : viewModels) {
        if (!viewModel) continue;
        auto result = std::make_shared<UserInputResult>();
        result->fieldType = viewModel->fieldType;
        // Only the input value is sent; the display value, such as a chosen option's label, is
        // dropped.
        result->value = viewModel->inputValue;
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace kavri
