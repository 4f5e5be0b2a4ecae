/*
 * Tests a single data-input row on its own. The row is loaded from its registered layout, placed
 * in a 375 by 73 window and wired to a delegate that records each call as text. Each test
 * configures the row with a free-text or dropdown view model, or none at all. It then checks what
 * the row shows, what it stores in the model and what it reports for typing, taps, picked options
 * and editing.
 */
#include "screens/ident_view/data_input/KavriDocumentDataInputCell.hpp"

#include <gtest/gtest.h>

#include "platform/ui/Nib.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "tests/support/ViewsFixture.hpp"
#include "theme/extension/UIColorExtension.hpp"

namespace kavri {
namespace {

using platform::UiTestDriver;

/// The form as a row sees it: records what the row tells it.
class RecordingDelegate : public KavriDocumentDataInputCellDelegate {
public:
    void didTapInputTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) override {
        // Calls are recorded as "input <label>", "dropdown <label>" or "updated", so a test can
        // compare the whole sequence.
        calls.push_back("input " + viewModel->fieldLabel);
    }
    void didTapDropDownTextField(const std::shared_ptr<DocumentDataInputViewModel>& viewModel) override {
        calls.push_back("dropdown " + viewModel->fieldLabel);
    }
    void didUpdateModelInputValue() override { calls.push_back("updated"); }
    std::vector<std::string> calls;
};

class DataInputCellTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The layout has to be registered before Nib::instantiate can find it under LAYOUT_NAME;
        // the first object loaded is taken as the row.
        KavriDocumentDataInputCell::registerLayout();
        cell = std::dynamic_pointer_cast<KavriDocumentDataInputCell>(
            platform::Nib::instantiate(KavriDocumentDataInputCell::LAYOUT_NAME, nullptr).at(0));
        ASSERT_TRUE(cell);
        cell->delegate = delegate;
        cell->setFrame({0, 0, 375, 73});
        window->addSubview(cell);
        window->layoutIfNeeded();
    }

    static std::shared_ptr<DocumentDataInputViewModel> freeText(const std::string& label = "Street") {
        // Arguments: field type, label, mandatory, dropdown flag, options. With no options, this
        // row is typed into.
        return std::make_shared<DocumentDataInputViewModel>(
            "address.street", label, true, false, std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>{});
    }
    static std::shared_ptr<DocumentDataInputViewModel> dropdown() {
        return std::make_shared<DocumentDataInputViewModel>(
            "address.city", "City", true, true,
            std::vector{std::make_shared<DocumentDataInputOptionViewModel>("Berlin", "BER")});
    }
    std::shared_ptr<platform::TextField> field() const { return cell->textField.lock(); }

    std::shared_ptr<platform::Window> window = platform::Window::make();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<KavriDocumentDataInputCell> cell;
};

TEST_F(DataInputCellTest, TypedTextIsStoredTrimmedWhileTheFieldShowsItAsTyped) {
    auto model = freeText();
    cell->configure(model);
    // Two leading spaces, then a trailing space and a no-break space: the model holds "Main St 1"
    // with both kinds of space trimmed, while the field keeps exactly what was typed.
    ASSERT_TRUE(UiTestDriver::type(field(), "  Main St 1 \u00a0"));
    EXPECT_EQ(field()->text(), "  Main St 1 \u00a0");
    EXPECT_EQ(model->inputValue, "Main St 1");
    EXPECT_EQ(model->displayValue, "Main St 1");
    // Beginning to edit reports "input Street" first, and each change reports "updated".
    EXPECT_EQ(delegate->calls.front(), "input Street");
    EXPECT_EQ(delegate->calls.back(), "updated");

    // Deleting every character leaves both values empty.
    while (!field()->text().empty()) field()->deleteBackward();
    EXPECT_EQ(model->inputValue, "");
    EXPECT_EQ(model->displayValue, "");
}

TEST_F(DataInputCellTest, ConfigureShowsTranslatedTitleAndValueAndOnlyADropdownTakesNoTouches) {
    // Only "City" has a translation, so the title passes through the text service, while "Street"
    // and "Zip" are shown as they are.
    KavriTextService::shared().importTexts({{"City", "Town"}});
    struct Case {
        std::shared_ptr<DocumentDataInputViewModel> model;
        std::string title;
        bool takesTouches;
    };
    // The dropdown flag is set but there are no options, so this row behaves as free text: it
    // takes touches and its arrow stays hidden.
    auto flaggedWithoutOptions = std::make_shared<DocumentDataInputViewModel>(
        "t", "Zip", true, true, std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>{});
    const Case cases[] = {
        {freeText(), "Street", true}, {dropdown(), "Town", false}, {flaggedWithoutOptions, "Zip", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.model->displayValue = "shown " + c.title;
        cell->configure(c.model);
        EXPECT_EQ(cell->titleLabel.lock()->text(), c.title);
        EXPECT_EQ(field()->text(), "shown " + c.title);
        EXPECT_EQ(field()->isUserInteractionEnabled, c.takesTouches);
        EXPECT_EQ(cell->rightIcon.lock()->isHidden(), c.takesTouches) << "the arrow marks a dropdown";
    }
}

TEST_F(DataInputCellTest, BeginEditingOpensTheKeyboardOrAsksForThePicker) {
    // A dropdown flag without options is a free-text row: the keyboard opens.
    auto typed = std::make_shared<DocumentDataInputViewModel>(
        "t", "Zip", true, true, std::vector<std::shared_ptr<DocumentDataInputOptionViewModel>>{});
    cell->configure(typed);
    cell->beginEditing();
    EXPECT_TRUE(field()->isFirstResponder());
    // While editing, the title turns Primary; pressing return resigns the field and brings back
    // #878787 and a Gray2 line.
    EXPECT_EQ(cell->titleLabel.lock()->textColor(), KavriStyle::color(KavriStyle::Color::Primary));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"input Zip"}));
    field()->pressReturn();
    EXPECT_FALSE(field()->isFirstResponder());
    EXPECT_EQ(cell->titleLabel.lock()->textColor(), UIColorExtension::fromHex(0x878787));
    EXPECT_EQ(cell->separatorLine.lock()->backgroundColor(), KavriStyle::color(KavriStyle::Color::Gray2));

    delegate->calls.clear();
    cell->configure(dropdown());
    cell->beginEditing();
    // A row with options stays out of editing and refuses taps. beginEditing only asks the
    // delegate for the picker, once.
    EXPECT_FALSE(field()->isFirstResponder()) << "a dropdown row never opens the keyboard";
    EXPECT_FALSE(UiTestDriver::tap(field()));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"dropdown City"}));
}

TEST_F(DataInputCellTest, APickedOptionShowsItsLabelAndSendsItsValue) {
    struct Case {
        std::shared_ptr<DocumentDataInputViewModel> model;
        std::string display;
    };
    // A dropdown row stores the label "Berlin" as its display value, whereas a free-text row
    // stores the value "BER". Both show "Berlin" in the field, store "BER" as the input value and
    // report exactly one "updated".
    const Case cases[] = {{dropdown(), "Berlin"}, {freeText(), "BER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        delegate->calls.clear();
        cell->configure(c.model);
        cell->setValueForDropdownField("Berlin", "BER");
        EXPECT_EQ(field()->text(), "Berlin");
        EXPECT_EQ(c.model->displayValue, c.display);
        EXPECT_EQ(c.model->inputValue, "BER");
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"updated"}));
    }
}

TEST_F(DataInputCellTest, ARowWithoutViewModelIgnoresTapsAndTellsNobodyOfEditing) {
    // With no view model, beginEditing does nothing. Making the field first responder directly
    // still colours the line Primary, but the delegate hears nothing.
    cell->beginEditing();
    EXPECT_FALSE(field()->isFirstResponder());
    ASSERT_TRUE(field()->becomeFirstResponder());
    EXPECT_EQ(cell->separatorLine.lock()->backgroundColor(), KavriStyle::color(KavriStyle::Color::Primary));
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
}  // namespace kavri
