/*
 * Checks the country cell, the document-type header and the document-type row on their own,
 * outside any screen. Each view is dequeued from a table it was registered in and then driven
 * through its setters and tap handlers. The country cell's image view shows either the check mark
 * or a flag, so the tests pin how a country code becomes a bundle image name, and that a name
 * carrying path pieces is refused and logged. ToggleRecorder stands in for the screen as delegate
 * of both the header and the row, and records which view asked to toggle which section.
 */
#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"
#include "screens/ident_view/classification/KavriClassificationCells.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

// Registers the cell class in a fresh table and dequeues one by its identifier; the cast yields
// null if the table hands back another class.
std::shared_ptr<KavriClassificationCountryCell> countryCell() {
    platform::TableView table;
    KavriClassificationCountryCell::registerIn(table);
    return std::dynamic_pointer_cast<KavriClassificationCountryCell>(
        table.dequeueReusableCell(KavriClassificationCountryCell::IDENTIFIER));
}

// Compares encoded PNG bytes, so the view must show that very bundle image. False when the bundle
// has no such image or the view shows none.
bool shows(const platform::ImageView& view, const std::string& bundleImage) {
    auto expected = KavriBundleHelper::shared().image(bundleImage);
    return expected && view.image() && view.image()->pngData() == expected->pngData();
}

TEST(ClassificationCountryCellTest, StartsWithTheTintedCheckMarkAndShowsOrHidesIt) {
    // Resets the style so the tint is compared against the style's starting colours, whatever an
    // earlier test changed.
    KavriStyle::reset();
    auto cell = countryCell();
    ASSERT_TRUE(cell);
    auto check = cell->imageCheck.lock();
    ASSERT_TRUE(check && check->image());
    // Template rendering is what lets the tint colour recolour the check mark.
    EXPECT_EQ(check->image()->renderingMode(), platform::ImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(check->tintColor(), KavriStyle::color(KavriStyle::Color::Confirmation));
    EXPECT_EQ(cell->selectionStyle, platform::TableViewCellSelectionStyle::none);

    cell->setCheck(false);
    EXPECT_TRUE(check->isHidden());
    cell->setCheck(true);
    EXPECT_FALSE(check->isHidden());
}

TEST(ClassificationCountryCellTest, FlagNameIsTheLastDottedPieceLowerCased) {
    // The last non-empty piece between dots wins. So "a..Be." skips the trailing empty piece and
    // yields "be", while "" and "..." have no piece at all and give the bare prefix "country_".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DE", "country_de"}, {"xx.AT", "country_at"}, {"", "country_"}, {"...", "country_"}, {"a..Be.", "country_be"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(KavriClassificationCountryCell::flagImageName(code), name) << code;
}

TEST(ClassificationCountryCellTest, ShowsTheFlagOfTheCodeAndNothingForAnUnknownOrUnsafeOne) {
    struct Case {
        std::optional<std::string> code;
        std::string expectedImage;  // empty: the view shows no image
        bool refused = false;       // the loader turned the name down (and said so)
    };
    const std::vector<Case> cases = {
        {"DE", "country_de"},
        {"xx.AT", "country_at"},
        {"ZZ", ""},
        {"", ""},
        // The code comes from the server: none of these may reach a file outside the images.
        {"../x", "", true},
        {"a/b", "", true},
        {"..", ""},
        {"de/../../Info", "", true},
        {"a\\b", "", true},
    };
    // Each case gets a fresh cell and a fresh log capture, so a refusal logged in one case cannot
    // satisfy the next.
    for (const auto& c : cases) {
        test::LogCapture log;
        auto cell = countryCell();
        auto check = cell->imageCheck.lock();
        cell->name.lock()->setText("Somewhere");
        // Hiding the check first shows that setting a country image unhides the view, even when no
        // image is found.
        cell->setCheck(false);
        cell->setCountryImage(c.code);
        EXPECT_FALSE(check->isHidden()) << *c.code;
        if (c.expectedImage.empty()) {
            // An unknown code ("ZZ" gives country_zz) or one with no piece (".." gives country_)
            // simply finds nothing, and nothing is refused in the log.
            EXPECT_EQ(check->image(), nullptr) << *c.code;
        } else {
            EXPECT_TRUE(shows(*check, c.expectedImage)) << *c.code;
        }
        EXPECT_EQ(cell->name.lock()->text(), "Somewhere");
        // The log is searched for the derived name, not the raw code. For example, "de/../../Info"
        // splits on dots to the last piece "/Info", giving "country_/info", which the loader
        // refuses for its slash.
        const auto name = KavriClassificationCountryCell::flagImageName(*c.code);
        EXPECT_EQ(log.contains("refused image name \"" + name + "\""), c.refused) << name;
    }
}

TEST(ClassificationCountryCellTest, WithoutACodeTheCheckMarkStays) {
    auto cell = countryCell();
    auto check = cell->imageCheck.lock();
    // Kept so the test can show that a missing code leaves both the image and the hidden state
    // from setCheck untouched.
    const auto before = check->image();
    cell->setCheck(false);
    cell->setCountryImage(std::nullopt);
    EXPECT_EQ(check->image(), before);
    EXPECT_TRUE(check->isHidden());
}

// Records each toggle as the address of the view that asked, plus its section, so one recorder can
// tell the header's call from the row's.
class ToggleRecorder : public KavriClassificationDocumentTypeHeaderViewDelegate,
                       public KavriClassificationDocumentTypeCellViewDelegate {
public:
    void toggleSection(KavriClassificationDocumentTypeHeaderCell& header, int section) override {
        toggled.emplace_back(&header, section);
    }
    void toggleSection(KavriClassificationDocumentTypeCell& row, int section) override {
        toggled.emplace_back(&row, section);
    }
    std::vector<std::pair<const void*, int>> toggled;
};

TEST(ClassificationDocumentTypeHeaderTest, ATapTogglesItsSectionWhileItsScreenIsThere) {
    platform::TableView table;
    KavriClassificationDocumentTypeHeaderCell::registerIn(table);
    auto header = std::dynamic_pointer_cast<KavriClassificationDocumentTypeHeaderCell>(
        table.dequeueReusableHeaderFooterView(KavriClassificationDocumentTypeHeaderCell::identifier));
    ASSERT_TRUE(header);
    auto window = platform::Window::make();
    // The header needs a frame inside a laid-out window for the driver's tap to land on it.
    header->setFrame({0, 100, window->bounds().size.width, 48});
    window->addSubview(header);
    window->layoutIfNeeded();

    auto recorder = std::make_shared<ToggleRecorder>();
    header->section = 2;
    header->delegate = recorder;
    EXPECT_TRUE(platform::UiTestDriver::tap(header));
    EXPECT_EQ(recorder->toggled, (std::vector<std::pair<const void*, int>>{{header.get(), 2}}));

    recorder.reset();  // the screen has gone
    platform::UiTestDriver::tap(header);
    // The delegate is held weakly: once the recorder is gone, the tap finds nothing to call and
    // the link reads as expired.
    EXPECT_TRUE(header->delegate.expired());
}

TEST(ClassificationDocumentTypeCellTest, TellsItsDelegateOnlyWhenOneIsSet) {
    platform::TableView table;
    KavriClassificationDocumentTypeCell::registerIn(table);
    auto row = std::dynamic_pointer_cast<KavriClassificationDocumentTypeCell>(
        table.dequeueReusableCell(KavriClassificationDocumentTypeCell::IDENTIFIER));
    ASSERT_TRUE(row);
    // A freshly dequeued row starts at section 0.
    EXPECT_EQ(row->section, 0);
    row->didTapHeader();  // no delegate: nothing happens

    auto recorder = std::make_shared<ToggleRecorder>();
    row->delegate = recorder;
    row->section = 3;
    row->didTapHeader();
    // Exactly one entry, carrying the row's own address and the section set just before the tap.
    EXPECT_EQ(recorder->toggled, (std::vector<std::pair<const void*, int>>{{row.get(), 3}}));
}

}  // namespace
}  // namespace kavri
