/*
 * Tests for the OCR confirmation overlay. Each test feeds a reading service a built server reply
 * of read fields, pairs it with a confirmation service over a switchable test sender, and puts the
 * overlay on a test screen. The fixture installs a router double and an analytics capture for each
 * test, and imports a greeting with a {0} placeholder. The tests check which rows are listed and
 * how they are named, the greeting, when the two answer buttons open (end of list seen, connection
 * status), which answers go out and what is recorded, and the layout on three phone profiles.
 */
#include "screens/ident_view/ocr/KavriOCRConfirmationOverlay.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "AnalyticsCapture.hpp"
#include "OverlayTestSupport.hpp"
#include "ProfilePicture.hpp"
#include "RouterDouble.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/OcrConfirmationRequest.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "tests/support/ViewsFixture.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using Field = std::pair<std::string, std::string>;  // field type, read value

/// A connection that the test opens and closes; records the confirmation answers sent.
class SwitchableSender final : public RequestSender {
public:
    // Only OcrConfirmationRequest objects are recorded, and every other request is dropped, so
    // `answers` holds just the confirmed flags in the order they were sent.
    void send(const std::shared_ptr<const Sendable>& request) override {
        std::lock_guard lock(mutex);
        if (auto answer = std::dynamic_pointer_cast<const OcrConfirmationRequest>(request)) {
            answers.push_back(answer->data->confirmed);
        }
    }
    void purgeQueue() override {}
    // Reads the atomic flag that AnswersGoOutOnlyWhileConnected sets for each case.
    bool isConnected() const override { return connected; }

    // Starts connected, so tests that never touch it see a live connection.
    std::atomic<bool> connected = true;
    std::mutex mutex;
    // Written under `mutex` in send; the tests read it and clear it directly between cases.
    std::vector<bool> answers;
};

class OCRConfirmationTest : public test::ViewsTest {
protected:
    // The router double is installed before any overlay exists, so no-connection popups are
    // counted. The greeting format "Hello {0}!" lets the tests compare the filled-in text exactly.
    void SetUp() override {
        ViewsTest::SetUp();
        router = test::RouterDouble::install();
        analytics = std::make_unique<test::AnalyticsCapture>();
        auto& texts = KavriTextService::shared();
        texts.importTexts(
            {{texts.serverKey(KavriTextService::Keys::kavri_platform_ocr_v2_checkscreen_hello), "Hello {0}!"}});
    }
    // Undoes SetUp in reverse order before the base teardown.
    void TearDown() override {
        test::RouterDouble::uninstall();
        analytics.reset();
        ViewsTest::TearDown();
    }

    /// The reading step's service after a reply carrying `fields` (none: no reply yet).
    std::shared_ptr<KavriOCRService> readService(const std::optional<std::vector<Field>>& fields) {
        // With no fields the service never gets a reply, which is the "no read data" case in
        // WithoutReadDataTheAnswersAreOpenAtOnceAndTheGreetingStays.
        auto service = std::make_shared<KavriOCRService>(sender, nullptr, nullptr, nullptr, nullptr);
        if (!fields) return service;
        using namespace wire;
        // The header's count comes from fields->size(), and one three-key map per field is
        // appended after it.
        Bytes list = raw({0xdc, 0, static_cast<int>(fields->size())});  // array 16
        for (const auto& [type, value] : *fields) {
            list =
                list + map(3) + kv("plain_text", str(value)) + kv("field_type", str(type)) + kv("mrz", boolean(false));
        }
        // A whole reply envelope moving to OCR_CONFIRMATION for document number 1, processed
        // before the service reaches the overlay.
        service->processResult(map(5) + kv("id", fixint(4)) + kv("command", str("OCR")) + kv("version", str("2.10.0")) +
                               kv("next_state", str("OCR_CONFIRMATION")) +
                               kv("data", map(3) + kv("ocr_results", list) + kv("ocr_success", boolean(true)) +
                                              kv("document_number", fixint(1))));
        return service;
    }
    std::shared_ptr<KavriOCRConfirmationOverlay> makeOverlay(const std::optional<std::vector<Field>>& fields) {
        // Every overlay in a test shares the fixture's confirmation service and sender, so answers
        // from all cases collect in one vector, which is why the looped test clears it.
        auto overlay = std::make_shared<KavriOCRConfirmationOverlay>(readService(fields), confirmation);
        overlay->presenter = presenter;
        return overlay;
    }
    // Asks the overlay's own data source for each row of section 0 and joins label and detail
    // text, e.g. "LastName=MUSTERMANN".
    static std::vector<std::string> rowNames(KavriOCRConfirmationOverlay& overlay) {
        std::vector<std::string> names;
        auto table = overlay.tableView.lock();
        for (int row = 0; row < overlay.numberOfRows(*table, 0); ++row) {
            auto cell = std::dynamic_pointer_cast<KavriOCRConfirmationCell>(overlay.cellForRow(*table, {0, row}));
            names.push_back(cell->label.lock()->text() + "=" + cell->detailLabel.lock()->text());
        }
        return names;
    }
    // Returns the left button's state and fails the test if the right one differs.
    static bool buttonsEnabled(KavriOCRConfirmationOverlay& overlay) {
        auto footer = overlay.ocrConfirmationFooter.lock();
        const bool left = footer->buttonLeft.lock()->isEnabled();
        EXPECT_EQ(left, footer->buttonRight.lock()->isEnabled()) << "the two answers open and close together";
        return left;
    }
    // Gives `count` distinct field types with non-empty values "0", "1", …, so every one is
    // listed. Two rows fit on screen, forty do not.
    static std::vector<Field> manyFields(int count) {
        std::vector<Field> fields;
        for (int i = 0; i < count; ++i) fields.emplace_back("field.number" + std::to_string(i), std::to_string(i));
        return fields;
    }

    // One sender serves both the reading service and the confirmation service.
    std::shared_ptr<SwitchableSender> sender = std::make_shared<SwitchableSender>();
    std::shared_ptr<KavriOCRConfirmationService> confirmation = std::make_shared<KavriOCRConfirmationService>(sender);
    std::shared_ptr<test::RecordingPresenter> presenter = std::make_shared<test::RecordingPresenter>();
    std::shared_ptr<test::RouterDouble> router;
    std::unique_ptr<test::AnalyticsCapture> analytics;
};

TEST_F(OCRConfirmationTest, ListsFieldsWithAValueAndGreetsByTheFirstReadFirstName) {
    // The underscore key and the exact-case "person.firstName" key test that field types are
    // looked up exactly as received.
    KavriTextService::shared().importTexts({{"person.firstName", "First name"}, {"person_lastName", "Surname"}});
    auto overlay = makeOverlay(std::vector<Field>{{"person.FIRSTNAME", ""},
                                                  {"person.lastName", "MUSTERMANN"},
                                                  {"person.firstName", "ERIKA"},
                                                  {"parent.FirstName", "GABI"},
                                                  {"birthdate", "12.08.1964"},
                                                  {"mrz.line.", "P<D"}});
    test::OverlayScreen screen(overlay);

    // The empty first name is neither listed nor greets; the field types are looked up as
    // received (the underscore entry does not name "person.lastName").
    EXPECT_EQ(rowNames(*overlay), (std::vector<std::string>{"LastName=MUSTERMANN", "First name=ERIKA", "FirstName=GABI",
                                                            "Birthdate=12.08.1964", "=P<D"}));
    // {0} is filled with ERIKA, not with the empty earlier entry or the parent's first name.
    EXPECT_EQ(overlay->labelHello.lock()->text(), "Hello ERIKA!");
    EXPECT_EQ(overlay->labelSubtitle.lock()->text(),
              KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_ocr_v2_checkscreen_instructions));
    // The covering view stays hidden until an answer is sent over a live connection.
    EXPECT_TRUE(overlay->overlayView.lock()->isHidden());
    // Showing the screen records exactly one analytics event.
    EXPECT_EQ(analytics->events(), (std::vector<std::string>{"OCR_Result screen shown"}));
}

// Any entry of the table names a field, so an empty entry would leave its row without a name; an empty entry falls back
// to the capitalised last component as a missing one does. The first character is upper-cased in any script.
TEST_F(OCRConfirmationTest, AnEmptyTableEntryNamesTheFieldByItsCapitalisedLastComponent) {
    // An empty table entry for person.lastName, so its row must fall back to the derived name:
    // last component "lastName" capitalised gives "LastName".
    KavriTextService::shared().importTexts({{"person.lastName", ""}, {"person.street", "Street"}});
    auto overlay = makeOverlay(std::vector<Field>{{"person.lastName", "MUSTERMANN"},
                                                  {"person.street", "HAUPTSTRASSE"},
                                                  {"person.\xC3\xA4rztin", "DR"},
                                                  {"\xC3\x9F", "X"}});
    test::OverlayScreen screen(overlay);
    EXPECT_EQ(rowNames(*overlay),
              (std::vector<std::string>{"LastName=MUSTERMANN", "Street=HAUPTSTRASSE", "\xC3\x84rztin=DR", "SS=X"}));
}

TEST_F(OCRConfirmationTest, WithoutReadDataTheAnswersAreOpenAtOnceAndTheGreetingStays) {
    // Two inputs: no reply at all, and a reply whose only field has an empty value. Both leave the
    // result list empty.
    for (const auto& fields : {std::optional<std::vector<Field>>{}, std::optional(std::vector<Field>{{"a.b", ""}})}) {
        auto overlay = makeOverlay(fields);
        test::OverlayScreen screen(overlay);
        EXPECT_TRUE(overlay->results().empty());
        // With no first name the label reads plain "Hello", not the imported format filled with an
        // empty name.
        EXPECT_EQ(overlay->labelHello.lock()->text(), "Hello");
        // Nothing to scroll through, so the answers open at once.
        EXPECT_TRUE(buttonsEnabled(*overlay));
    }
}

TEST_F(OCRConfirmationTest, AnswersOpenOnlyOnceTheListIsSeenToItsEnd) {
    // A short list is seen whole as soon as it is displayed.
    auto shortList = makeOverlay(manyFields(2));
    test::OverlayScreen shortScreen(shortList);
    EXPECT_TRUE(buttonsEnabled(*shortList));

    // Forty rows are more than the screen can show, so the end is not seen on display.
    auto longList = makeOverlay(manyFields(40));
    test::OverlayScreen screen(longList);
    EXPECT_FALSE(buttonsEnabled(*longList));
    auto table = longList->tableView.lock();
    // Rows are measured as they come into view, so the list is scrolled in small steps, as a
    // finger does, up to 5.5 pt short of its end.
    const auto end = [&] {
        // The largest scroll offset: content height plus the bottom inset, minus the visible
        // height.
        return table->contentSize().height + table->contentInset.bottom - table->bounds().size.height;
    };
    ASSERT_GT(end(), 100) << "the list must not fit on the screen";
    // Scrolls in 10 pt steps, capped at 5.5 pt short of the end, with the buttons closed at every
    // step. The offset 5 pt short of the end then opens them, so the threshold lies between the
    // two. E.g. with end() = 800 the loop stops at 794.5, and 795 enables.
    while (table->contentOffset().y < end() - 5.5) {
        table->setContentOffset({0, std::min(table->contentOffset().y + 10, end() - 5.5)});
        ASSERT_FALSE(buttonsEnabled(*longList)) << "at " << table->contentOffset().y << " of " << end();
    }
    table->setContentOffset({0, end() - 5});
    EXPECT_TRUE(buttonsEnabled(*longList));
}

TEST_F(OCRConfirmationTest, TheConnectionSetsTheAnswersEvenBeforeTheEndIsSeen) {
    auto overlay = makeOverlay(manyFields(40));
    test::OverlayScreen screen(overlay);
    // Each posted status is drained with runUntilIdle, and the buttons then follow it, although
    // the long list was never scrolled.
    for (bool status : {true, false, true}) {
        platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr,
                                                           {{"status", status}});
        runUntilIdle();
        EXPECT_EQ(buttonsEnabled(*overlay), status);
    }
}

TEST_F(OCRConfirmationTest, AnswersGoOutOnlyWhileConnected) {
    // redo taps the left button and proceed the right one. sent is the expected answers, closed
    // means the presenter removed the overlay, covered means the covering view shows, and popups
    // is the router's no-connection count.
    struct Case {
        bool redo;
        bool connected;
        std::vector<bool> sent;
        bool closed;
        bool covered;
        std::vector<std::string> events;
        int popups;
    };
    // Connected redo sends false and closes. Connected proceed sends true and stays, covered.
    // Either tap while disconnected sends nothing, shows one popup and records only the shown
    // event.
    const Case cases[] = {
        {true,
         true,
         {false},
         true,
         true,
         {"OCR_Result screen shown", "OCR_Result_Retry button", "TS_OCR result Screen"},
         0},
        {false,
         true,
         {true},
         false,
         true,
         {"OCR_Result screen shown", "OCR_Result_Continue button", "OCR Confirm finished*", "TS_OCR result Screen"},
         0},
        {true, false, {}, false, false, {"OCR_Result screen shown"}, 1},
        {false, false, {}, false, false, {"OCR_Result screen shown"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.redo ? "redo" : "proceed") + (c.connected ? " connected" : " disconnected"));
        // Fresh capture and cleared counters for each case, because the sender, presenter and
        // router outlive the loop.
        analytics = std::make_unique<test::AnalyticsCapture>();
        router->noConnectionPopups = 0;
        presenter->removed.clear();
        sender->answers.clear();
        sender->connected = c.connected;
        auto overlay = makeOverlay(std::vector<Field>{{"person.firstName", "ERIKA"}});
        test::OverlayScreen screen(overlay);
        // The buttons open on display even when the sender reports no connection. Only the tap
        // finds the connection missing.
        ASSERT_TRUE(buttonsEnabled(*overlay));

        auto footer = overlay->ocrConfirmationFooter.lock();
        std::shared_ptr<platform::View> button = c.redo ? std::shared_ptr<platform::View>(footer->buttonLeft.lock())
                                                        : std::shared_ptr<platform::View>(footer->buttonRight.lock());
        ASSERT_TRUE(platform::UiTestDriver::tap(button));
        runUntilIdle();

        EXPECT_EQ(sender->answers, c.sent);
        EXPECT_EQ(presenter->removed.size(), c.closed ? 1u : 0u);
        EXPECT_EQ(!overlay->overlayView.lock()->isHidden(), c.covered);
        EXPECT_EQ(analytics->events(), c.events);
        EXPECT_EQ(router->noConnectionPopups, c.popups);
        // After the tap the buttons stay open when connected and close when the tap met no
        // connection.
        EXPECT_EQ(buttonsEnabled(*overlay), c.connected);
    }
}

/// The screen with the read data of an identity card, scrolled to its top and to its end, at the
/// three phone profiles into capture-renders/<profile>/ below the working folder, for a person
/// to look at; the answers stay on screen and the list is not hidden behind them.
TEST_F(OCRConfirmationTest, RendersTheTopAndTheEndOfTheListAtEveryProfile) {
    // Realistic texts for the rendered pictures, including the greeting, the instructions, both
    // button titles and one label per field type below.
    KavriTextService::shared().importTexts({{"kavri.platform.ocr.v2.checkscreen.hello", "Hello {0},"},
                                            {"kavri.platform.ocr.v2.checkscreen.instructions",
                                             "please check that we read the data of your document correctly."},
                                            {"kavri.platform.ocr.v2.checkscreen.redoButton", "Read again"},
                                            {"kavri.platform.ocr.v2.checkscreen.proceedButton", "All correct"},
                                            {"person.firstName", "Given names"},
                                            {"person.lastName", "Surname"},
                                            {"person.birthdate", "Date of birth"},
                                            {"person.birthplace", "Place of birth"},
                                            {"person.nationality", "Nationality"},
                                            {"document.number", "Document number"},
                                            {"document.expirydate", "Date of expiry"},
                                            {"document.issuedate", "Date of issue"},
                                            {"address.street", "Street"},
                                            {"address.city", "City"}});
    const std::vector<Field> identityCard = {
        {"person.firstName", "ERIKA MARIA"},   {"person.lastName", "MUSTERMANN-SCHÄFER"},
        {"person.birthdate", "12.08.1964"},    {"person.birthplace", "BERLIN"},
        {"person.nationality", "DEUTSCH"},     {"document.number", "T22000129"},
        {"document.issuedate", "01.03.2021"},  {"document.expirydate", "28.02.2031"},
        {"address.street", "HEIDESTRASSE 17"}, {"address.city", "51147 KÖLN"}};
    // For each profile: layout checks at the top, a picture, scrolling to the end, then a second
    // picture.
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        useProfile(profile);
        auto overlay = makeOverlay(identityCard);
        test::OverlayScreen screen(overlay);
        auto table = overlay->tableView.lock();
        auto footer = overlay->ocrConfirmationFooter.lock();
        const auto list = screen.frameOf(*table);
        const auto answers = screen.frameOf(*footer);
        const auto insets = screen.window->safeAreaInsets();
        // The list starts below the top safe-area inset.
        EXPECT_GE(list.minY(), insets.top);
        // The presenter shows the close control over the screen: the greeting stays clear of it.
        auto close = std::make_shared<KavriAbortOverlay>();
        // The close control is added over the window, as the presenter would add it, so its icon
        // frame can be measured against the greeting.
        screen.window->addSubview(close->createView(screen.window->bounds()));
        screen.window->layoutIfNeeded();
        EXPECT_GE(screen.frameOf(*overlay->labelHello.lock()).minY(), screen.frameOf(*close->iconImage.lock()).maxY());
        EXPECT_GE(answers.minX(), 0);
        EXPECT_LE(answers.maxX(), profile.size.width);
        EXPECT_LE(answers.maxY(), profile.size.height);  // its gradient may reach the edge, its buttons not
        for (const auto& button :
             {screen.frameOf(*footer->buttonLeft.lock()), screen.frameOf(*footer->buttonRight.lock())}) {
            EXPECT_GE(button.minX(), 0);
            EXPECT_LE(button.maxX(), profile.size.width);
            // Buttons must end above the bottom safe-area inset, unlike the footer's gradient.
            EXPECT_LE(button.maxY(), profile.size.height - insets.bottom);
        }
        // Picture of the list before any scrolling.
        test::writeGalleryPicture(*screen.window, "capture-renders", "ocr-confirmation-top", profile);

        // Both answers have the rounded ends of their kind.
        for (auto* button : {static_cast<platform::View*>(footer->buttonLeft.lock().get()),
                             static_cast<platform::View*>(footer->buttonRight.lock().get())}) {
            // The radius is derived from each button's own height through the theme's rule.
            EXPECT_EQ(button->layer()->cornerRadius, KavriStyle::buttonCornerRadius(button->frame().height()));
            EXPECT_GT(button->layer()->cornerRadius, 0);
        }

        // Clamped at zero, so a list that fits on the screen skips the scroll loop.
        const auto end = [&] {
            return std::max(0.0,
                            table->contentSize().height + table->contentInset.bottom - table->bounds().size.height);
        };
        // Scrolls in 40 pt steps to the exact end, after which the answers must be open.
        while (table->contentOffset().y < end()) {
            table->setContentOffset({0, std::min(table->contentOffset().y + 40, end())});
        }
        screen.window->layoutIfNeeded();
        EXPECT_TRUE(buttonsEnabled(*overlay));
        test::writeGalleryPicture(*screen.window, "capture-renders", "ocr-confirmation-end", profile);
    }
}

}  // namespace
}  // namespace kavri
