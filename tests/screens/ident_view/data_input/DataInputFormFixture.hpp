/*
 * Test fixture for the document data-input form. It builds a start service and an input service
 * that share one recording sender, and an overlay over both. A test first calls serverAsks to feed
 * the start service a wire-encoded server reply. It then builds or shows the overlay, drives it
 * through row, type and pick, and reads back the requests through sentForms. SetUp and TearDown
 * empty the overlay's class-wide draft table and the start service's document type, so one test's
 * values never reach the next; the router double is installed for each test and removed after it.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AnalyticsCapture.hpp"
#include "RecordingSender.hpp"
#include "RouterDouble.hpp"
#include "WireBytes.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "screens/ident_view/data_input/KavriDocumentDataInputOverlay.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "tests/support/OverlayScreen.hpp"
#include "tests/support/ViewsFixture.hpp"

namespace kavri::test {

/// One field of the server's data-input form: options as (label, value), in the server's order.
struct FieldSpec {
    // Unless stated otherwise, a field is mandatory, typed as free text and has no options.
    FieldSpec(std::string type, std::string label, bool mandatory = true, bool dropdown = false,
              std::vector<std::pair<std::string, std::string>> options = {})
        : type(std::move(type)),
          label(std::move(label)),
          mandatory(mandatory),
          dropdown(dropdown),
          options(std::move(options)) {}

    std::string type;
    std::string label;
    bool mandatory;
    bool dropdown;
    // The label is what the picker shows; the value is what gets sent.
    std::vector<std::pair<std::string, std::string>> options;
};

/// The form on a window with its two services on a recording channel, a router double and the
/// analytics recorded; the draft table starts and ends empty.
class DataInputFormTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        router = RouterDouble::install();
        analytics = std::make_unique<AnalyticsCapture>();
        // Drafts are kept on the overlay class rather than on an instance, so they are cleared
        // before every test.
        KavriDocumentDataInputOverlay::clearDraftValues();
    }
    void TearDown() override {
        // The view goes first, and the shared drafts and document type are emptied after it.
        screen.reset();
        KavriDocumentDataInputOverlay::clearDraftValues();
        // typeOfDocument() hands back the shared value itself, so clearing it here resets it for
        // every later start service.
        KavriStartDocumentComponentService::typeOfDocument().clear();
        RouterDouble::uninstall();
        analytics.reset();
        ViewsTest::TearDown();
    }

    /// The start service after the server's reply asking for `fields`.
    void serverAsks(const std::vector<FieldSpec>& fields, const std::string& documentType = "utilityBill") {
        using namespace wire;
        // The list header carries the number of fields; each field map follows it.
        Bytes list = raw({0xdc, 0, static_cast<int>(fields.size())});
        for (const auto& field : fields) {
            Bytes options = raw({0xdc, 0, static_cast<int>(field.options.size())});
            for (const auto& [label, value] : field.options) {
                // Each option is a two-entry map, so the count given to map must match the two kv
                // pairs appended.
                options = options + map(2) + kv("value", str(value)) + kv("label", str(label));
            }
            // Five entries per field, matching the five kv pairs; a wrong count would misframe
            // every entry after it.
            list = list + map(5) + kv("field_type", str(field.type)) + kv("field_label", str(field.label)) +
                   kv("mandatory", boolean(field.mandatory)) + kv("dropdown", boolean(field.dropdown)) +
                   kv("options", options);
        }
        // The reply moves the flow to SUBMIT_DOCUMENT_DATA_INPUT. Its data carries the document
        // type, a 2:3 height-to-width ratio and the field list. The default "utilityBill" matches
        // the header text keys that the tests import.
        start->processResult(map(6) + kv("id", fixint(3)) + kv("command", str("START_DOCUMENT_COMPONENT")) +
                             kv("version", str("2.10.0")) + kv("token", str("SESSION")) +
                             kv("next_state", str("SUBMIT_DOCUMENT_DATA_INPUT")) +
                             kv("data", map(4) + kv("document_type", str(documentType)) +
                                            kv("height_ratio", fixint(2)) + kv("width_ratio", fixint(3)) +
                                            kv("input_configs", list)));
    }
    /// Shows the form as the presenter does (a new view every time).
    void show() {
        // The old view is released before the new one is made over the same overlay, so only one
        // view is ever attached.
        screen.reset();
        screen = std::make_unique<OverlayScreen>(overlay);
    }
    /// Takes the form away as the presenter does.
    void hide() {
        overlay->cleanup();
        screen.reset();
    }
    // Sets the sender's flag before posting, so observers that react to the notification see a
    // sender in the same state; runUntilIdle lets them finish before the test goes on.
    void connection(bool up) {
        sender->connected = up;
        platform::NotificationCenter::defaultCenter().post(Notifications::websocketConnectionChanged, nullptr,
                                                           {{"status", up}});
        runUntilIdle();
    }

    std::shared_ptr<KavriDocumentDataInputCell> row(int index) const {
        auto table = overlay->addressTableView.lock();
        // Layout is forced so that cellForRow finds a cell for a row that was just configured; the
        // cast yields null for any other kind of cell.
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<KavriDocumentDataInputCell>(table->cellForRow({0, index}));
    }
    void type(int index, const std::string& text) {
        ASSERT_TRUE(platform::UiTestDriver::type(row(index)->textField.lock(), text)) << "row " << index;
    }
    /// Taps a dropdown row, then the option shown under `label`.
    void pick(int index, const std::string& label) {
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->addressTableView.lock(), {0, index}));
        // A top distance of 0 is how the overlay places the picker once it is open.
        ASSERT_EQ(overlay->optionContainerConstraintTopDistance.lock()->constant(), 0) << "the picker is open";
        advanceSeconds(pickerSeconds);  // slid in: its rows take taps from now on
        // Picks by position among the rows as shown, so a label is found even after a search has
        // filtered the list.
        const auto shown = shownOptions();
        const auto found = std::find(shown.begin(), shown.end(), label);
        ASSERT_NE(found, shown.end()) << label;
        ASSERT_TRUE(platform::UiTestDriver::tapRow(overlay->optionTableView.lock(),
                                                   {0, static_cast<int>(found - shown.begin())}));
        advanceSeconds(pickerSeconds);  // the form is back in place
    }
    /// How long the picker takes to slide in or out.
    static constexpr double pickerSeconds = 0.3;
    /// The picker's rows as the user sees them, a chosen one marked "*".
    std::vector<std::string> shownOptions() const {
        std::vector<std::string> names;
        auto table = overlay->optionTableView.lock();
        // Asks the overlay as the table's data source, so every option is read, including those
        // the table has not laid out.
        for (int index = 0; index < overlay->numberOfRows(*table, 0); ++index) {
            auto cell =
                std::dynamic_pointer_cast<KavriClassificationCountryCell>(overlay->cellForRow(*table, {0, index}));
            names.push_back(cell->name.lock()->text());
        }
        return names;
    }
    bool continueEnabled() const { return overlay->addressBottomButton.lock()->isEnabled(); }
    /// Every sent form as "type=value" lists.
    std::vector<std::vector<std::string>> sentForms() const {
        std::vector<std::vector<std::string>> forms;
        for (const auto& request : sender->sent()) {
            // Requests of any other kind on the recording sender are skipped.
            auto form = std::dynamic_pointer_cast<const SaveDocumentDataRequest>(request);
            if (!form) continue;
            std::vector<std::string> values;
            // Each sent form keeps the order of its results, for example {"street=Main 1",
            // "city=B"}.
            for (const auto& result : form->data->results) values.push_back(result->fieldType + "=" + result->value);
            forms.push_back(values);
        }
        return forms;
    }

    // Members are initialised in declaration order, so the sender exists before both services and
    // the overlay is built last from them.
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<KavriStartDocumentComponentService> start =
        std::make_shared<KavriStartDocumentComponentService>(sender);
    std::shared_ptr<KavriDocumentDataInputService> input = std::make_shared<KavriDocumentDataInputService>(sender);
    std::shared_ptr<KavriDocumentDataInputOverlay> overlay =
        std::make_shared<KavriDocumentDataInputOverlay>(start, input);
    // Stays empty until show() is called.
    std::unique_ptr<OverlayScreen> screen;
    std::shared_ptr<RouterDouble> router;
    std::unique_ptr<AnalyticsCapture> analytics;
};

}  // namespace kavri::test
