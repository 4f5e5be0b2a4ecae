/*
 * Tests the address data-input overlay through a fixture that makes the server ask for fields,
 * shows and hides the overlay, types into or picks for rows, and switches the connection. Each
 * test first calls serverAsks, then show, then gives input, and reads back continueEnabled,
 * sentForms, the static draftValues or the view models. hide ends a showing and clears the view
 * models. Drafts are kept on the class rather than on one overlay, so they outlive a hide and a
 * new showing. Continue and the router's end of a flow empty them. Replacing the analytics capture
 * during a test limits its event list to what follows.
 */
#include "screens/ident_view/data_input/KavriDocumentDataInputOverlay.hpp"

#include <gtest/gtest.h>

#include "DataInputFormFixture.hpp"
#include "kavri/KavriSDK.hpp"
#include "services/KavriIdentOrchestrator.hpp"

namespace kavri {
namespace {

using test::FieldSpec;
using Drafts = KavriDocumentDataInputOverlay::DraftValues;

// A plain typed field, required by default.
const FieldSpec street{"address.street", "Street"};
// The false third argument is what the name calls optional, yet the case table shows an empty
// value here still keeps Continue disabled.
const FieldSpec optionalNote{"address.note", "Note", false};
// Options are given as (display text, sent value) pairs. The picker lists them sorted by display
// text (Berlin, Bern, Oberhausen), and a pick of "Berlin" stores "B" as the input value.
const FieldSpec city{"address.city", "City", true, true, {{"Oberhausen", "OB"}, {"Bern", "BE"}, {"Berlin", "B"}}};

class DataInputFormTest : public test::DataInputFormTest {};

// The rule: trimmed " Main St " counts as filled, while "   " trims to empty. With no fields, only
// the connection decides.
TEST_F(DataInputFormTest, ContinueIsEnabledExactlyWhenEveryTrimmedValueIsFilledAndTheChannelIsUp) {
    struct Case {
        std::string name;
        std::vector<FieldSpec> fields;
        std::vector<std::string> typed;
        bool connected;
        bool enabled;
    };
    const Case cases[] = {
        {"empty form, connected", {}, {}, true, true},
        {"empty form, disconnected", {}, {}, false, false},
        {"spaces only", {street}, {"   "}, true, false},
        {"optional field left empty", {street, optionalNote}, {"Main St", ""}, true, false},
        {"every field filled", {street, optionalNote}, {" Main St ", "x"}, true, true},
        {"every field filled, disconnected", {street, optionalNote}, {"Main St", "x"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender->connected = c.connected;
        serverAsks(c.fields);
        show();
        // This holds trivially for an empty form, so only forms with fields are checked to start
        // disabled.
        EXPECT_FALSE(continueEnabled() && !c.fields.empty()) << "a form with fields starts disabled";
        for (size_t i = 0; i < c.typed.size(); ++i) type(static_cast<int>(i), c.typed[i]);
        EXPECT_EQ(continueEnabled(), c.enabled);
        // Each case hides so that the next serverAsks and show start a fresh showing.
        hide();
    }
}

// The screen is added and onShow is called with no layout pass, so the rows must exist without
// one.
TEST_F(DataInputFormTest, ShownByThePresenterEveryFieldHasItsRow) {
    // The presenter adds the screen and shows it; nothing lays the window out afterwards.
    serverAsks({street, city});
    auto window = platform::Window::make();
    window->addSubview(overlay->createView(window->bounds()));
    overlay->onShow(nullptr);
    EXPECT_EQ(overlay->addressTableView.lock()->visibleCells().size(), 2u);
    // cleanup is called directly because the fixture's show was never used here.
    overlay->cleanup();
}

TEST_F(DataInputFormTest, TheConnectionSwitchesContinue) {
    serverAsks({street});
    show();
    type(0, "Main St");
    // Down, up, down checks that Continue follows the connection both ways, including losing it
    // after it was enabled.
    for (bool up : {false, true, false}) {
        connection(up);
        EXPECT_EQ(continueEnabled(), up);
    }
}

TEST_F(DataInputFormTest, ContinueSendsEveryValueInTheServersOrderAndForgetsTheDrafts) {
    // The imported text changes how Bern is displayed, so the pick goes by "Bern (CH)" while the
    // sent value stays "BE".
    KavriTextService::shared().importTexts({{"Bern", "Bern (CH)"}});
    serverAsks({city, street, optionalNote});
    show();
    pick(0, "Bern (CH)");
    type(1, "  Main St 1 ");
    type(2, "none");
    // A disconnection stores the drafts and the reconnection leaves them in place, which the
    // assert below relies on.
    connection(false);
    connection(true);
    ASSERT_FALSE(KavriDocumentDataInputOverlay::draftValues().empty());
    analytics = std::make_unique<test::AnalyticsCapture>();

    ASSERT_TRUE(platform::UiTestDriver::tap(overlay->addressBottomButton.lock()));
    // Values are sent as key=value in the server's field order (city, street, note), with the
    // street trimmed from "  Main St 1 ".
    EXPECT_EQ(
        sentForms(),
        (std::vector<std::vector<std::string>>{{"address.city=BE", "address.street=Main St 1", "address.note=none"}}));
    EXPECT_TRUE(KavriDocumentDataInputOverlay::draftValues().empty()) << "emptied before the reply comes";
    // Sending does not hide the overlay; only the fixture's hide does.
    EXPECT_FALSE(overlay->overlayView.lock()->isHidden());
    EXPECT_EQ(analytics->events(),
              (std::vector<std::string>{"User_Input_Continue button", "Submit User Input finished*"}));
    hide();
    // Hiding adds the timed screen event after the Continue events.
    EXPECT_EQ(analytics->events().back(), "TS_User input Screen");
}

// A person on a hardware keyboard: Tab goes on to the next row that takes typing (a dropdown row
// is chosen in its picker), the form's return key ends the editing, and what is typed after it
// goes nowhere.
TEST_F(DataInputFormTest, TabTypesIntoTheNextTypedRowAndReturnEndsTheEditing) {
    const FieldSpec town{"address.town", "Town"};
    serverAsks({street, city, town});
    show();
    // The tab ends row 0 and skips row 1, the dropdown city, so "Koeln" lands in row 2.
    type(0, "Heidestrasse 17\tKoeln");
    EXPECT_EQ(row(0)->textField.lock()->text(), "Heidestrasse 17");
    EXPECT_EQ(row(1)->textField.lock()->text(), "");
    EXPECT_EQ(row(2)->textField.lock()->text(), "Koeln");
    const auto& models = overlay->addressViewModels();
    EXPECT_EQ(models[0]->inputValue, "Heidestrasse 17");
    EXPECT_EQ(models[2]->inputValue, "Koeln");
    EXPECT_NE(overlay->optionContainerConstraintTopDistance.lock()->constant(), 0) << "the picker stays closed";

    auto& window = *row(2)->window();
    // Return resigns the first responder, so later typing has no target and the model keeps
    // "Koeln".
    EXPECT_TRUE(platform::UiTestDriver::pressReturn(window));
    EXPECT_FALSE(window.firstResponder());
    EXPECT_FALSE(platform::UiTestDriver::typeIntoFirstResponder(window, "x"));
    EXPECT_EQ(models[2]->inputValue, "Koeln");
}

TEST_F(DataInputFormTest, AnEmptyFormSendsAnEmptyList) {
    serverAsks({});
    show();
    ASSERT_TRUE(platform::UiTestDriver::tap(overlay->addressBottomButton.lock()));
    // One send happens, carrying a list with no entries.
    EXPECT_EQ(sentForms(), (std::vector<std::vector<std::string>>{{}}));
}

TEST_F(DataInputFormTest, ContinueWithoutConnectionSendsNothingAndShowsThePopup) {
    serverAsks({street});
    show();
    type(0, "Main St");
    ASSERT_TRUE(continueEnabled());
    // Only the flag changes and no connection event is sent, so the overlay first learns of the
    // loss at the tap.
    sender->connected = false;  // lost, not yet announced
    ASSERT_TRUE(platform::UiTestDriver::tap(overlay->addressBottomButton.lock()));
    EXPECT_TRUE(sentForms().empty());
    EXPECT_FALSE(continueEnabled());
    EXPECT_EQ(router->noConnectionPopups, 1);
    // Instead of sending, the overlay hides, disables Continue and asks the router for one popup,
    // and the typed value stays in the model.
    EXPECT_TRUE(overlay->overlayView.lock()->isHidden());
    EXPECT_EQ(overlay->addressViewModels()[0]->inputValue, "Main St");
}

TEST_F(DataInputFormTest, DraftsComeBackAfterADisconnectionAndTheStepShownAgain) {
    serverAsks({street, city});
    show();
    type(0, "Main St");
    pick(1, "Berlin");
    connection(false);
    hide();
    connection(true);

    // The dropdown draft restores both the display text "Berlin" and the input "B". With both rows
    // filled and the channel up, Continue is enabled.
    show();  // the server asks again: new view models, the drafts restored
    EXPECT_EQ(row(0)->textField.lock()->text(), "Main St");
    EXPECT_EQ(row(1)->textField.lock()->text(), "Berlin");
    EXPECT_EQ(overlay->addressViewModels()[1]->displayValue, "Berlin");
    EXPECT_EQ(overlay->addressViewModels()[1]->inputValue, "B");
    EXPECT_TRUE(continueEnabled());
}

TEST_F(DataInputFormTest, TwoFieldsOfOneLabelShareOneDraftAndTheLaterWins) {
    serverAsks({{"first.line", "Line"}, {"second.line", "Line"}});
    show();
    type(0, "first");
    type(1, "second");
    connection(false);
    // Drafts are keyed by label, so both "Line" fields write one entry and the later "second"
    // overwrites "first". For a typed row, both strings of the entry are the typed text.
    EXPECT_EQ(KavriDocumentDataInputOverlay::draftValues(), (Drafts{{"Line", {"second", "second"}}}));
    hide();
    show();
    EXPECT_EQ(overlay->addressViewModels()[0]->inputValue, "second");
    EXPECT_EQ(overlay->addressViewModels()[1]->inputValue, "second");
}

TEST_F(DataInputFormTest, TheEndOfASessionForgetsTheDrafts) {
    // Both a finished and a cancelled session must clear the drafts.
    for (const auto result : {KavriSDK::IdentResult::FINISHED, KavriSDK::IdentResult::CANCELLED}) {
        serverAsks({street});
        show();
        type(0, "Main St");
        connection(false);
        hide();
        ASSERT_FALSE(KavriDocumentDataInputOverlay::draftValues().empty());
        // The router hands every end of a flow, finished or aborted, to the entry object.
        router->finishFlow(result, "");
        // The end of the flow is handled on the queue, so the drafts are only gone after running
        // it idle.
        runUntilIdle();
        EXPECT_TRUE(KavriDocumentDataInputOverlay::draftValues().empty());

        show();  // the next user's session
        EXPECT_EQ(row(0)->textField.lock()->text(), "");
        hide();
        connection(true);
        // A fresh router double is installed for the next iteration.
        router = test::RouterDouble::install();
    }
}

// Options are listed sorted by display text. "ber" and "BER" both keep Berlin and Bern, which
// start with it. Oberhausen is dropped because it only contains "ber" further in, so matching is
// case-insensitive and by prefix.
TEST_F(DataInputFormTest, ThePickerSearchesByLowerCasedPrefix) {
    serverAsks({city});
    show();
    ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 0}));
    // The options are read only after the picker's slide-in time has passed.
    advanceSeconds(pickerSeconds);  // slid in
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Berlin", "Bern", "Oberhausen"}));
    auto search = overlay->optionTextFiled.lock();
    for (const std::string typed : {"ber", "BER"}) {
        ASSERT_TRUE(platform::UiTestDriver::type(search, typed));
        EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Berlin", "Bern"})) << typed;
        while (!search->text().empty()) search->deleteBackward();
        EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Berlin", "Bern", "Oberhausen"}));
    }
    // Return in the search field ends its editing.
    search->pressReturn();
    EXPECT_FALSE(search->isFirstResponder());
    // The search icon stays clear of the field's right end.
    search->window()->layoutIfNeeded();
    auto right = search->rightView();
    ASSERT_TRUE(right);
    // The icon is the right view's first subview if it has any, otherwise the right view itself.
    auto icon = right->subviews().empty() ? right : right->subviews().front();
    const auto frame = icon->convertRect(icon->bounds(), search.get());
    EXPECT_GT(frame.width(), 0);
    // The icon must end at least 8 points before the field's right edge.
    EXPECT_LE(frame.maxX(), search->bounds().width() - 8);
}

TEST_F(DataInputFormTest, ThePickerMarksTheFieldsValueAndClosesOnAPick) {
    serverAsks({city});
    show();
    // Collects the names of the rows whose check image is visible, and checks that each of them is
    // drawn in the primary colour.
    const auto marked = [this] {
        std::vector<std::string> out;
        auto table = overlay->optionTableView.lock();
        for (int index = 0; index < overlay->numberOfRows(*table, 0); ++index) {
            auto cell =
                std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*table, {0, index}));
            if (!cell->imageCheck.lock()->isHidden()) {
                out.push_back(cell->name.lock()->text());
                EXPECT_EQ(cell->name.lock()->textColor(), KavriStyle::color(KavriStyle::Color::Primary));
            }
        }
        return out;
    };
    // No value yet: nothing marked, yet the picker's button is enabled (an empty value is chosen).
    ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 0}));
    EXPECT_EQ(overlay->optionSubTitleLabel.lock()->text(), "City");
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(overlay->optionBottomButton.lock()->isEnabled());
    // Right after the tap, before any time passes, the picker is fully opaque and the form fully
    // transparent.
    EXPECT_EQ(overlay->optionContainerView.lock()->alpha(), 1);
    EXPECT_EQ(overlay->addressContainerView.lock()->alpha(), 0);

    advanceSeconds(pickerSeconds);  // slid in
    // Row 1 in the sorted list is "Bern". Picking it closes the picker: its top constant becomes
    // the root's height, the option models and the selection are cleared, and its button is
    // disabled.
    ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->optionTableView.lock(), {0, 1}));
    EXPECT_EQ(overlay->optionContainerConstraintTopDistance.lock()->constant(), screen->root->bounds().size.height);
    EXPECT_EQ(overlay->addressContainerView.lock()->alpha(), 1);
    EXPECT_TRUE(overlay->optionViewModels().empty());
    EXPECT_FALSE(overlay->selectedOptionValue());
    EXPECT_FALSE(overlay->optionBottomButton.lock()->isEnabled());
    EXPECT_EQ(row(0)->textField.lock()->text(), "Bern");

    advanceSeconds(pickerSeconds);  // the form slid back
    ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, 0}));
    // Reopening marks only the field's current value.
    EXPECT_EQ(marked(), (std::vector<std::string>{"Bern"}));
}

// The picker's button is the contract's plain OK from the text table, the layout's "OK" while the
// server sent none; no key of the table asks for a choice in general, so the title stays the
// layout's.
TEST_F(DataInputFormTest, ThePickersButtonTakesTheServersOkText) {
    serverAsks({city});
    show();
    // With no server text, the button shows the default "OK".
    EXPECT_EQ(overlay->optionBottomButton.lock()->currentTitle(), "OK");
    EXPECT_EQ(overlay->optionTitleLabel.lock()->text(), "Please select");
    hide();

    // Once the plain OK key has a text, the next showing uses it for the button, and the title is
    // unchanged.
    KavriTextService::shared().importTexts({{"kavri.platform.ok", "Fertig"}});
    show();
    EXPECT_EQ(overlay->optionBottomButton.lock()->currentTitle(), "Fertig");
    EXPECT_EQ(overlay->optionTitleLabel.lock()->text(), "Please select");
}

TEST_F(DataInputFormTest, TitleIsTheTypesHeaderTextOrTheWordHeader) {
    struct Case {
        std::string type;
        std::string expected;
    };
    // The header key holds the document type, here bankDocument.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.bankDocument.userInput.header", "Your bank details"}});
    // A type with no imported header text, and an empty type, both give "header".
    for (const auto& c :
         {Case{"bankDocument", "Your bank details"}, Case{"utilityBill", "header"}, Case{"", "header"}}) {
        serverAsks({street}, c.type);
        show();
        EXPECT_EQ(overlay->addressTitleLabel.lock()->text(), c.expected) << c.type;
        hide();
    }
}

TEST_F(DataInputFormTest, ShowingRecordsTheScreenAndCleanupEndsItsTimedEvent) {
    serverAsks({street});
    analytics = std::make_unique<test::AnalyticsCapture>();
    show();
    // Showing records exactly one screen event.
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"User_Input screen shown"}));
    hide();
    // Hiding appends the end of the timed screen event and empties the view models.
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"User_Input screen shown", "TS_User input Screen"}));
    EXPECT_TRUE(overlay->addressViewModels().empty());
}

}  // namespace
}  // namespace kavri
