/*
 * Tests DocumentDataInputAssembler's conversions: options into option view models that are
 * translated and then sorted, server fields into empty input view models, and filled view models
 * back into results to send. The helpers build Option and UserInputField objects, and
 * labelsAndValues flattens lists into "label=value" strings so that order and pairing are compared
 * in one vector. The shared text service is reset around each test so the imported translation
 * stays local.
 */
#include "screens/view_model/DocumentDataInputAssembler.hpp"

#include <gtest/gtest.h>

#include "theme/KavriTextService.hpp"

namespace kavri {
namespace {

std::shared_ptr<Option> option(const std::string& label, const std::string& value) {
    auto made = std::make_shared<Option>();
    made->label = label;
    made->value = value;
    return made;
}

// A field is mandatory, not a dropdown and without options unless the arguments say otherwise.
std::shared_ptr<UserInputField> field(const std::string& type, const std::string& label, bool mandatory = true,
                                      bool dropdown = false, std::vector<std::shared_ptr<Option>> options = {}) {
    auto made = std::make_shared<UserInputField>();
    made->fieldType = type;
    made->fieldLabel = label;
    made->mandatory = mandatory;
    made->dropdown = dropdown;
    made->options = std::move(options);
    return made;
}

std::vector<std::string> labelsAndValues(const std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry->label + "=" + entry->value);
    return out;
}

class DocumentDataInputAssemblerTest : public ::testing::Test {
protected:
    void SetUp() override { KavriTextService::shared().reset(); }
    void TearDown() override { KavriTextService::shared().reset(); }
};

TEST_F(DocumentDataInputAssemblerTest, OptionsAreTranslatedThenSortedStablyByLowerCasedLabel) {
    // The key is looked up exactly as received; the sort uses the shown text, not the key.
    KavriTextService::shared().importTexts({{"city.zz", "Aachen"}});
    // The label "city.zz" is shown as "Aachen" and sorts by that text, just after "a".
    const auto sorted = DocumentDataInputAssembler::convertToOptionViewModels(
        {option("b", "1"), option("A", "2"), option("\u00c4rger", "3"), option("a", "4"), option("city.zz", "5"),
         option("City.ZZ", "6"), option("Zebra", "7")});
    // A and a tie once lower-cased and keep the server's order; the untranslated "City.ZZ" sorts
    // as "city.zz"; the umlaut comes after every ASCII letter (code point order, no collation).
    EXPECT_EQ(labelsAndValues(sorted),
              (std::vector<std::string>{"A=2", "a=4", "Aachen=5", "b=1", "City.ZZ=6", "Zebra=7", "\u00c4rger=3"}));
}

TEST_F(DocumentDataInputAssemblerTest, FieldsBecomeEmptyViewModelsInServerOrder) {
    // The null entry is skipped, so four inputs give three view models.
    const auto viewModels = DocumentDataInputAssembler::convertToViewModels(
        {field("address.street", "Street", true), nullptr,
         field("address.country", "Country", false, true, {option("b", "B"), option("a", "A")}),
         field("address.city", "City", true, true, {})});
    ASSERT_EQ(viewModels.size(), 3u);
    EXPECT_EQ(viewModels[0]->fieldType, "address.street");
    EXPECT_EQ(viewModels[1]->fieldLabel, "Country");
    EXPECT_FALSE(viewModels[1]->mandatory);
    // A field's options come out sorted the same way as convertToOptionViewModels sorts them: b, a
    // becomes a, b.
    EXPECT_EQ(labelsAndValues(viewModels[1]->options), (std::vector<std::string>{"a=A", "b=B"}));
    for (const auto& viewModel : viewModels) {
        // Every new view model starts with no display value and no input value.
        EXPECT_TRUE(viewModel->displayValue.empty());
        EXPECT_TRUE(viewModel->inputValue.empty());
    }
    EXPECT_FALSE(viewModels[0]->isDropdown());
    // Only a dropdown field that has options counts as a dropdown.
    EXPECT_TRUE(viewModels[1]->isDropdown());
    EXPECT_FALSE(viewModels[2]->isDropdown()) << "a dropdown without options is typed";
    // An empty field list gives an empty result.
    EXPECT_TRUE(DocumentDataInputAssembler::convertToViewModels({}).empty());
}

TEST_F(DocumentDataInputAssemblerTest, ResultsCarryTypeAndInputValueOfEveryFieldInFormOrder) {
    // Two fields of one label stay two fields; only the form's drafts merge them.
    auto viewModels = DocumentDataInputAssembler::convertToViewModels(
        {field("t.second", "Same"), field("t.first", "Same"), field("t.untouched", "Other")});
    viewModels[0]->inputValue = "DE";
    // The display value is for the screen only; the result carries inputValue "DE".
    viewModels[0]->displayValue = "Germany";
    viewModels[1]->inputValue = "x";
    const auto results = DocumentDataInputAssembler::convertToUserInputResults(viewModels);
    std::vector<std::string> sent;
    for (const auto& result : results) sent.push_back(result->fieldType + "=" + result->value);
    // The untouched field is still sent, with an empty value, and the fields keep their form order
    // despite the repeated label.
    EXPECT_EQ(sent, (std::vector<std::string>{"t.second=DE", "t.first=x", "t.untouched="}));
}

}  // namespace
}  // namespace kavri
