/*
 * Behaviour tests of the abort-reason popup: the reason rows, each way out and what the handler is
 * given, when submit is enabled, the free text of Other, the analytics messages, layout around the
 * keyboard, and the builder's abort. show() sets the mandatory-choice flag in the SDK config,
 * presents a new popup, and records every handler call together with whether the host had already
 * dropped the popup. Taps reach outlets by the accessibility identifier formed from the nib name,
 * a dot and the outlet name. Table-driven tests build a fresh host and popup for each case with
 * showHost, so cases do not share state.
 */
#include <gtest/gtest.h>

#include "PopupFixture.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/popup/AbortPopupBuilder.hpp"

namespace kavri {
namespace {

using platform::UiTestDriver;
using Popup = AbortReasonPopupViewController;

constexpr int kOther = 7;

class AbortReasonPopupTest : public test::PopupTest {
protected:
    /// The popup on the host, with the choice mandatory or not and a recording handler.
    std::shared_ptr<Popup> show(bool mandatory) {
        // The flag is global SDK config and is set before the popup is built and presented.
        KavriSDK::shared().config().chooseAbortReasonIsMandatory = mandatory;
        auto popup = std::make_shared<Popup>();
        popup->actionButtonClickHandler = [this](std::optional<ReasonItem> reason) {
            // popupGone is true when the host no longer presents anything at the moment the
            // handler runs.
            handled.push_back({std::move(reason), host->presentedViewController() == nullptr});
        };
        present(popup);
        return popup;
    }
    void tap(const std::shared_ptr<Popup>& popup, const std::string& outlet) {
        // The identifier is the nib name, a dot and the outlet name, for example Popup::nibName
        // followed by ".finishButton".
        auto view = UiTestDriver::findByIdentifier(*popup->view(), std::string(Popup::nibName) + "." + outlet);
        ASSERT_TRUE(view) << outlet;
        ASSERT_TRUE(UiTestDriver::tap(view)) << outlet;
        runUntilIdle();
    }
    void choose(const std::shared_ptr<Popup>& popup, int row) {
        ASSERT_TRUE(UiTestDriver::tapRow(popup->tableView.lock(), {0, row}));
        runUntilIdle();
    }
    std::shared_ptr<AbortTableViewCell> cell(const std::shared_ptr<Popup>& popup, int row) {
        return std::dynamic_pointer_cast<AbortTableViewCell>(popup->tableView.lock()->cellForRow({0, row}));
    }
    /// Types into the row's free text without ending the editing.
    void typeOther(const std::shared_ptr<Popup>& popup, const std::string& text) {
        advanceSeconds(0.5);  // the box takes the keyboard 0.2 s after it opens
        auto row = cell(popup, kOther);
        ASSERT_TRUE(row);
        ASSERT_TRUE(UiTestDriver::type(row->extraInputView.lock(), text));
        runUntilIdle();
    }
    bool submitEnabled(const std::shared_ptr<Popup>& popup) const {
        return popup->submitAndAbortIdentButton.lock()->isEnabled();
    }

    struct Handled {
        std::optional<ReasonItem> reason;
        bool popupGone;
    };
    std::vector<Handled> handled;
};

TEST_F(AbortReasonPopupTest, ListsTheEightReasonsInOrder) {
    auto popup = show(false);
    using K = KavriTextService::Keys;
    const std::vector<std::tuple<K, std::string, bool>> rows = {
        {K::kavri_platform_abort_ident_reason_no_document, "I don\xE2\x80\x99t have my document available with me",
         false},
        {K::kavri_platform_abort_ident_reason_not_ready_selfie, "I am not ready for a selfie", false},
        {K::kavri_platform_abort_ident_reason_privacy_concern, "I have privacy concerns", false},
        {K::kavri_platform_abort_ident_reason_not_interested,
         "Not interested in the service for which this identification is required", false},
        {K::kavri_platform_abort_ident_reason_app_frozen, "The app is not responding and I cannot go further", false},
        {K::kavri_platform_abort_ident_reason_complete_later, "I will complete the identification later", false},
        {K::kavri_platform_abort_ident_reason_not_scan_properly, "The app did not scan the document properly", false},
        {K::kavri_platform_abort_ident_reason_other, "Other", true},
    };
    // The item list and section 0 of the table must both hold exactly eight rows.
    ASSERT_EQ(popup->reasonitems().size(), rows.size());
    ASSERT_EQ(popup->tableView.lock()->numberOfRows(0), 8);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& item = *popup->reasonitems()[i];
        EXPECT_EQ(item.key, std::get<0>(rows[i])) << i;
        EXPECT_EQ(item.title, std::get<1>(rows[i])) << i;
        EXPECT_EQ(item.needDescription, std::get<2>(rows[i])) << i;
        // No row carries a description until the user types one.
        EXPECT_FALSE(item.extraDescription) << i;
    }
    // Without server texts the rows show their keys.
    EXPECT_EQ(cell(popup, 0)->titleView.lock()->text(), "kavri_platform_abort_ident_reason_no_document");
    // -1 means that no row is chosen yet.
    EXPECT_EQ(popup->selectedReasonIndex(), -1);
}

TEST_F(AbortReasonPopupTest, EachWayOutHandsOverWhatTheUserChose) {
    struct Case {
        std::string name;
        std::vector<std::string> steps;  // "row N", or an outlet to tap
        bool handlerCalled;
        std::optional<std::string> reasonTitle;
        std::vector<std::string> events;
    };
    const std::string shown = "Abort_Reason screen shown";
    const std::string timed = "TS_Abort_Reason Screen";
    const std::string submitted = "Abort_Reason Cancel identification button";
    // Every way out ends with the popup dismissed. Only submitting calls the handler, which gets
    // no reason when submit comes before any row is chosen; closing before submitting never calls
    // it. Event strings, trailing spaces included, must match exactly.
    const Case cases[] = {
        {"submit without a reason",
         {"submitAndAbortIdentButton"},
         true,
         std::nullopt,
         {shown, "Abort_Reason: Cancel without reason  ", timed}},
        {"submit, then finish",
         {"row 4", "submitAndAbortIdentButton", "finishButton"},
         true,
         "The app is not responding and I cannot go further",
         {shown, submitted, timed, "Abort_Reason_Finish button"}},
        {"submit, then close",
         {"row 4", "submitAndAbortIdentButton", "closeImage"},
         true,
         "The app is not responding and I cannot go further",
         {shown, submitted, "Abort_Reason_Cancel button", timed}},
        {"close before submitting",
         {"row 4", "closeImage"},
         false,
         std::nullopt,
         {shown, "Abort_Reason_Cancel button", timed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handled.clear();
        // A fresh capture per case keeps events() to that case's events.
        analytics = std::make_unique<test::AnalyticsCapture>();
        showHost();
        auto popup = show(false);
        for (const auto& step : c.steps) {
            // rfind from position 0 tests for the prefix; "row 4" parses to row 4.
            if (step.rfind("row ", 0) == 0) {
                choose(popup, std::stoi(step.substr(4)));
            } else {
                tap(popup, step);
            }
        }
        EXPECT_FALSE(host->presentedViewController());
        ASSERT_EQ(handled.size(), c.handlerCalled ? 1u : 0u);
        if (c.handlerCalled) {
            // Only the reason's title is compared; a missing reason compares as nullopt.
            EXPECT_EQ(handled[0].reason ? std::optional(handled[0].reason->title) : std::nullopt, c.reasonTitle);
        }
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(AbortReasonPopupTest, SubmitIsEnabledWhenTheChoiceIsOptionalOrComplete) {
    struct Case {
        bool mandatory;
        int row;  // -1: none
        std::string typed;
        bool enabled;
    };
    // With the choice optional, submit is always enabled. With it mandatory, a row is needed, and
    // for Other the text must hold something besides whitespace: " \n\t " leaves submit disabled,
    // "  moving abroad\n" enables it.
    const Case cases[] = {
        {false, -1, "", true},
        {false, kOther, "", true},
        {true, -1, "", false},
        {true, 0, "", true},
        {true, kOther, "", false},
        {true, kOther, " \n\t ", false},
        {true, kOther, "  moving abroad\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mandatory " << c.mandatory << ", row " << c.row << ", typed '" << c.typed
                                        << "'");
        showHost();
        auto popup = show(c.mandatory);
        if (c.row >= 0) choose(popup, c.row);
        // An empty `typed` means nothing is typed at all.
        if (!c.typed.empty()) typeOther(popup, c.typed);
        // Typing alone decides: the editing has not ended.
        EXPECT_EQ(submitEnabled(popup), c.enabled);
    }
}

TEST_F(AbortReasonPopupTest, MandatoryOtherFollowsEveryChangeOfTheText) {
    auto popup = show(true);
    choose(popup, kOther);
    EXPECT_FALSE(submitEnabled(popup));
    typeOther(popup, "x");
    EXPECT_TRUE(submitEnabled(popup));
    // Deleting the single typed "x" empties the text again.
    cell(popup, kOther)->extraInputView.lock()->deleteBackward();
    runUntilIdle();
    EXPECT_FALSE(submitEnabled(popup)) << "deleting the text takes the submit away again";
    // Two spaces alone still count as no text.
    typeOther(popup, "  ");
    EXPECT_FALSE(submitEnabled(popup));
}

// The free text's keyboard shows the Done return key; the key keeps the text view's
// behaviour, a return typed becomes a line break and does not end the editing.
TEST_F(AbortReasonPopupTest, TheFreeTextAsksForTheDoneReturnKey) {
    auto popup = show(false);
    choose(popup, kOther);
    typeOther(popup, "one\ntwo");
    auto text = cell(popup, kOther)->extraInputView.lock();
    EXPECT_EQ(text->returnKeyType, platform::ReturnKeyType::done);
    EXPECT_EQ(text->text(), "one\ntwo");
    EXPECT_TRUE(text->isFirstResponder()) << "the return key does not end the editing";
}

TEST_F(AbortReasonPopupTest, SubmitMessageNamesTheReasonAndItsText) {
    struct Case {
        int row;
        std::string typed;
        std::string message;
    };
    // The message starts with a space. Other with nothing typed gets a fixed filler, and typed
    // text is trimmed at both ends ("  too slow\n" becomes "too slow") while inner line breaks
    // stay.
    const Case cases[] = {
        {2, "", " I have privacy concerns"},
        {kOther, "", " Other: User didn't type reason"},
        {kOther, "  too slow\n", " Other: too slow"},
        {kOther, "line one\nline two", " Other: line one\nline two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        analytics = std::make_unique<test::AnalyticsCapture>();
        showHost();
        auto popup = show(false);
        choose(popup, c.row);
        if (!c.typed.empty()) typeOther(popup, c.typed);
        tap(popup, "submitAndAbortIdentButton");
        EXPECT_TRUE(UiTestDriver::isVisible(*popup->thankYouView.lock()));
        EXPECT_FALSE(UiTestDriver::isVisible(*popup->reasonView.lock()));
        EXPECT_TRUE(handled.empty()) << "the handler waits for the thank-you page to be left";
        bool found = false;
        // Every matching event must carry the message, and `found` makes sure at least one was
        // sent.
        for (const auto& [name, segmentation] : analytics->eventsWithSegmentation()) {
            if (name != "Abort_Reason Cancel identification button") continue;
            found = true;
            EXPECT_EQ(segmentation, (nlohmann::json{{"Message", c.message}}));
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(AbortReasonPopupTest, ChosenRowStaysChosenAndKeepsItsText) {
    auto popup = show(false);
    // Tapping the chosen row again keeps it chosen rather than clearing the choice.
    choose(popup, kOther);
    choose(popup, kOther);
    EXPECT_EQ(popup->selectedReasonIndex(), kOther);
    typeOther(popup, "my words");
    // The typed text reaches the item only when editing ends.
    popup->view()->endEditing(true);
    runUntilIdle();
    EXPECT_EQ(popup->reasonitems()[kOther]->extraDescription, "my words");

    // Away and back: the row set up as chosen shows the stored text with the hint hidden.
    choose(popup, 1);
    // Choosing another row collapses Other's free-text box.
    EXPECT_TRUE(cell(popup, kOther)->extraInputContainerView.lock()->isHidden());
    choose(popup, kOther);
    auto row = cell(popup, kOther);
    EXPECT_FALSE(row->extraInputContainerView.lock()->isHidden());
    EXPECT_EQ(row->extraInputView.lock()->text(), "my words");
    EXPECT_TRUE(row->hintView.lock()->isHidden());
    EXPECT_EQ(row->extraInputConstraintHeight.lock()->constant(), AbortTableViewCell::extraInputHeight);
}

TEST_F(AbortReasonPopupTest, KeyboardMovesTheLowestControlAndBack) {
    auto popup = show(false);
    auto bottom = popup->cancelButtonBottomConstraint.lock();
    // Without a keyboard the lowest control sits 20 pt above the bottom.
    EXPECT_EQ(bottom->constant(), 20);
    auto& app = platform::Application::shared();
    app.keyboardWillShow();
    const double safeBottom = popup->view()->safeAreaInsets().bottom;
    // With the keyboard, the constant is the keyboard height plus the screen's bottom inset, minus
    // the view's own bottom safe inset, plus 5; when the two insets match, that is kKeyboardHeight
    // + 5.
    EXPECT_DOUBLE_EQ(bottom->constant(), platform::Application::kKeyboardHeight +
                                             platform::Screen::main().profile().safeAreaInsets.bottom - safeBottom + 5);
    app.keyboardWillHide();
    EXPECT_EQ(bottom->constant(), 20);
}

// With the keyboard up, the free text being typed stays between the top of the reason list and
// the top of the keyboard on every screen, long header texts included.
TEST_F(AbortReasonPopupTest, TypedRowStaysAboveTheKeyboardOnEveryScreen) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.abort.ident.header.title", "Why do you want to cancel the identification today?"},
         {"kavri.platform.abort.ident.header.subtitle", "Your answer helps us improve the service for everyone."}});
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        showHost();
        auto popup = show(false);
        choose(popup, kOther);
        typeOther(popup, "I need to ask my bank first");
        advanceSeconds(0.5);  // the scroll that follows the keyboard
        window->layoutIfNeeded();
        ASSERT_TRUE(platform::Application::shared().isKeyboardShown());
        auto row = cell(popup, kOther);
        ASSERT_TRUE(row);
        auto text = row->extraInputView.lock();
        EXPECT_TRUE(text->isFirstResponder());
        auto table = popup->tableView.lock();
        // Both frames are converted into window coordinates, so they compare directly with
        // keyboardTop.
        const auto box = text->convertRect(text->bounds(), nullptr);
        const auto list = table->convertRect(table->bounds(), nullptr);
        // The keyboard's top edge, assuming it rises from above the profile's bottom safe inset.
        const double keyboardTop =
            profile.size.height - platform::Application::kKeyboardHeight - profile.safeAreaInsets.bottom;
        EXPECT_GT(list.height(), 0);
        EXPECT_GE(box.minY(), list.minY());
        EXPECT_LE(box.maxY(), list.maxY());
        EXPECT_LE(list.maxY(), keyboardTop);
        // The header scrolled away with the rows rather than squeezing them out.
        EXPECT_EQ(popup->titleLabel.lock()->superview()->superview().get(), static_cast<platform::View*>(table.get()));
        // The popup is dismissed so that the next profile starts from a bare host.
        popup->dismiss(false);
        runUntilIdle();
    }
}

TEST_F(AbortReasonPopupTest, LongSubmitTitleMakesTheButtonTaller) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.abort.ident.submit.abort.button.text",
          "Submit my reason and cancel the identification now, with a title long enough to wrap onto more lines"}});
    auto popup = show(false);
    // A title that wraps must push the height constraint above 45.
    EXPECT_GT(popup->submitButtonHeightConstraint.lock()->constant(), 45);
    // The laid-out frame must take the constraint's new height.
    EXPECT_EQ(popup->submitAndAbortIdentButton.lock()->frame().height(),
              popup->submitButtonHeightConstraint.lock()->constant());
}

TEST_F(AbortReasonPopupTest, BuilderAbortsWithTheChosenReasonAndTheCallersFlag) {
    for (bool flag : {false, true}) {
        // The recorded aborts are cleared for each flag value so that the count below covers one
        // pass.
        aborts.calls->clear();
        auto builder = std::make_shared<AbortPopupBuilder>(aborts.action());
        builder->setEnableSendAPICancel(flag);
        auto popup = builder->buildReasonAbortPopup();
        builder.reset();  // the handler keeps it
        showHost();
        present(popup);
        // Row 5 is the "complete later" reason.
        choose(popup, 5);
        tap(popup, "submitAndAbortIdentButton");
        // The abort runs only once the thank-you page is finished, and exactly once, carrying both
        // the chosen reason and the flag given to the builder.
        tap(popup, "finishButton");
        ASSERT_EQ(aborts.calls->size(), 1u);
        EXPECT_EQ(aborts.calls->front().reason->title, "I will complete the identification later");
        EXPECT_EQ(aborts.calls->front().needSendAPICancel, flag);
    }
}

}  // namespace
}  // namespace kavri
