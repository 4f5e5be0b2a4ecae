/*
 * Drives a TableView inside a window, using a data source and delegate that record every call and
 * cells built by a registered nib factory. The tests cover viewport-limited display, cell reuse
 * while scrolling, scroll clamping, header placement, tap selection, reload bookkeeping and
 * automatic row heights taken from cell constraints. Layout runs only on window->layoutIfNeeded().
 */
#include "platform/ui/TableView.hpp"

#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Nib.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

// Counts prepareForReuse calls so a test can tell a recycled cell from a new one; `name` is weak,
// and the content view holds the label.
class CountryCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    std::weak_ptr<Label> name;
    int reuses = 0;
    void prepareForReuse() override { ++reuses; }
};

/// Two sections: a title and 30 fixed rows, then a header view and 3 rows.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<IndexPath> displayed, ended, selected, deselected;
    std::vector<std::shared_ptr<TableViewCell>> handedOut;
    std::vector<std::string> texts = std::vector<std::string>(30, "Row");

    int numberOfSections(TableView&) override { return 2; }
    // Section 0's row count follows `texts`, so a test can change a row's text before layout.
    int numberOfRows(TableView&, int section) override { return section == 0 ? int(texts.size()) : 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
        // The identifier "country" is tied to the "CountryCell" nib in SetUp, so dequeued cells
        // are CountryCells.
        auto cell = table.dequeueReusableCell("country", ip);
        if (auto c = std::dynamic_pointer_cast<CountryCell>(cell)) {
            if (auto label = c->name.lock()) label->setText(ip.section == 0 ? texts[size_t(ip.row)] : "Other");
        }
        // Records every cell returned, reused ones again, so its size counts cellForRow calls.
        handedOut.push_back(cell);
        return cell;
    }
    std::optional<std::string> titleForHeader(TableView&, int section) override {
        return section == 0 ? std::optional<std::string>("Countries") : std::nullopt;
    }
    std::optional<double> heightForHeader(TableView&, int section) override {
        // Only section 1 gets an explicit 30-point header; section 0's title header is expected to
        // be 28 points tall.
        return section == 1 ? std::optional<double>(30) : std::nullopt;
    }
    std::shared_ptr<View> viewForHeader(TableView&, int section) override {
        if (section != 1) return nullptr;
        auto header = std::make_shared<Label>();
        header->setText("Other documents");
        return header;
    }
    void willDisplay(TableView&, TableViewCell&, IndexPath ip) override { displayed.push_back(ip); }
    void didEndDisplaying(TableView&, TableViewCell&, IndexPath ip) override { ended.push_back(ip); }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
    void didDeselectRow(TableView&, IndexPath ip) override { deselected.push_back(ip); }
};

class TableViewTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The label is pinned 16 points from each side and 10 from top and bottom, so an automatic
        // row is the label's height plus 20.
        Nib::registerNib("CountryCell", [](Object*) {
            auto cell = std::make_shared<CountryCell>();
            auto label = std::make_shared<Label>();
            label->translatesAutoresizingMaskIntoConstraints = false;
            label->setNumberOfLines(0);
            cell->contentView()->addSubview(label);
            LayoutConstraint::activate({
                label->leadingAnchor().constraint(cell->contentView()->leadingAnchor(), 16),
                label->trailingAnchor().constraint(cell->contentView()->trailingAnchor(), -16),
                label->topAnchor().constraint(cell->contentView()->topAnchor(), 10),
                label->bottomAnchor().constraint(cell->contentView()->bottomAnchor(), -10),
            });
            cell->name = label;
            return std::vector<std::shared_ptr<View>>{cell};
        });
        table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
        window->addSubview(table);
        table->registerNib("CountryCell", "country");
        table->rowHeight = 50;
        table->dataSource = source;
        table->tableDelegate = source;
    }
    void TearDown() override {
        // Removed so that the next test's SetUp can register the nib again.
        Nib::unregisterNib("CountryCell");
        ManualClockTest::TearDown();
    }

    // Member initializers run before SetUp, so the window and source already exist when SetUp uses
    // them.
    std::shared_ptr<Window> window = Window::make();
    std::shared_ptr<TableView> table;
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

TEST_F(TableViewTest, OnlyRowsInTheViewportAreDisplayedAndScrollingRecyclesThem) {
    window->layoutIfNeeded();
    std::vector<IndexPath> firstPage;
    for (int r = 0; r < 8; ++r) firstPage.push_back({0, r});
    // With a 28-point header and 50-point rows, rows 0..7 cover y 28..428 and reach into the
    // 400-point viewport; row 8 starts at 428 and is not displayed.
    EXPECT_EQ(source->displayed, firstPage);
    // 28 + 1500 + 30 + 150 = 1708.
    EXPECT_EQ(table->contentSize().height, 28 + 30 * 50 + 30 + 3 * 50);
    // Row 3 starts at 28 + 3 × 50 = 178.
    EXPECT_EQ(table->cellForRow({0, 3})->frame(), Rect(0, 28 + 150, 375, 50));
    EXPECT_EQ(UiTestDriver::findByText(*table, "Countries")->superview()->superview()->frame(), Rect(0, 0, 375, 28));
    EXPECT_EQ(table->cellForRow({0, 3})->reuseIdentifier(), "country");

    source->displayed.clear();
    // The visible range becomes y 100..500: row 0 (28..78) leaves, and rows 8 (428..478) and 9
    // (478..528) arrive.
    UiTestDriver::scroll(*table, 100);
    EXPECT_EQ(source->ended, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(source->displayed, (std::vector<IndexPath>{{0, 8}, {0, 9}}));
    // The row that left was handed out again.
    auto reused = std::dynamic_pointer_cast<CountryCell>(table->cellForRow({0, 8}));
    ASSERT_NE(reused, nullptr);
    // The cell given to row 8 went through prepareForReuse exactly once.
    EXPECT_EQ(reused->reuses, 1);
    // Eight cells for the first page plus two for rows 8 and 9.
    EXPECT_EQ(source->handedOut.size(), 10u);

    // Scrolling past the end stops at the last row; the section header is on screen then.
    UiTestDriver::scroll(*table, 10000);
    // Clamped at 1708 − 400 = 1308.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 400);
    auto header = UiTestDriver::findByText(*table, "Other documents");
    ASSERT_NE(header, nullptr);
    // Section 1's header starts after the title header and the 30 rows: 28 + 1500 = 1528.
    EXPECT_EQ(header->frame(), Rect(0, 28 + 1500, 375, 30));
    EXPECT_NE(table->cellForRow({1, 2}), nullptr);
}

TEST_F(TableViewTest, TappingRowsSelectsThemAndReloadsRecordTheirAnimation) {
    window->layoutIfNeeded();
    // Row 12 lies at y 628..678, below the first 400 points, and the tap still succeeds.
    EXPECT_TRUE(UiTestDriver::tapRow(table, {0, 12}));
    EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 12}}));
    EXPECT_TRUE(table->cellForRow({0, 12})->isSelected());
    EXPECT_TRUE(UiTestDriver::tapRow(table, {0, 13}));
    // Selecting a second row deselects the first, so at most one row is selected.
    EXPECT_EQ(source->deselected, (std::vector<IndexPath>{{0, 12}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 13}));

    table->allowsSelection = false;
    // With selection off, the tap reaches no didSelectRow, so the count stays at 2.
    UiTestDriver::tapRow(table, {0, 14});
    EXPECT_EQ(source->selected.size(), 2u);

    source->displayed.clear();
    table->reloadSections({0}, TableViewRowAnimation::fade);
    table->reloadData();
    // Only reloadSections records an animation; reloadData records none but redisplays rows and
    // clears the selection.
    EXPECT_EQ(table->reloadAnimations(), (std::vector<TableViewRowAnimation>{TableViewRowAnimation::fade}));
    EXPECT_FALSE(source->displayed.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, AutomaticRowHeightsFollowTheCellsConstraints) {
    table->rowHeight = TableView::automaticDimension;
    source->texts[1] = "A much longer name of a country that has to wrap onto several lines in this row";
    window->layoutIfNeeded();
    double shortRow = table->rectForRow({0, 0}).height();
    double longRow = table->rectForRow({0, 1}).height();
    auto label = std::dynamic_pointer_cast<CountryCell>(table->cellForRow({0, 0}))->name.lock();
    // A single-line row is the label's intrinsic height plus the 10 + 10 vertical margins.
    EXPECT_DOUBLE_EQ(shortRow, label->intrinsicContentSize().height + 20);
    // With row = label + 20, this means the long label is more than twice the short one's height,
    // i.e. it wrapped.
    EXPECT_GT(longRow, 2 * shortRow - 20);
    // Row 2 starts after the 28-point header and the two measured rows.
    EXPECT_EQ(table->rectForRow({0, 2}).minY(), 28 + shortRow + longRow);
}

}  // namespace
}  // namespace kavri::platform
