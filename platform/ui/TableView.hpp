#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.hpp"
#include "platform/ui/TableViewCell.hpp"

namespace kavri::platform {

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeader(TableView&, int) { return std::nullopt; }
};

/// Optional answers are "not implemented": the table's own settings apply.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeader(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooter(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int) { return nullptr; }
    virtual void willDisplay(TableView&, TableViewCell&, IndexPath) {}
    virtual void didEndDisplaying(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
};

enum class TableViewStyle { plain, grouped };
enum class TableViewRowAnimation { none, fade, right, left, top, bottom, middle, automatic };
enum class TableViewSeparatorStyle { none, singleLine };
enum class TableViewScrollPosition { none, top, middle, bottom };

/// A vertical list of sections of rows, with headers and footers, fed by a data source.
///
/// Only the rows inside the viewport (the bounds) exist as cells: a row entering it is asked
/// of the data source and announced with willDisplay; a row leaving it goes back to the reuse
/// pool of its identifier (didEndDisplaying). Cells and header-footer views come from layouts
/// registered by nib name or from factories, per reuse identifier. Row heights: the delegate's,
/// else rowHeight; automaticDimension measures each cell's constraints when it is shown
/// (estimatedRowHeight until then). The content size follows the heights.
class TableView : public ScrollView {
public:
    static constexpr double automaticDimension = -1;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::plain);

    TableViewStyle style() const { return style_; }
    std::weak_ptr<TableViewDataSource> dataSource;
    std::weak_ptr<TableViewDelegate> tableDelegate;

    double rowHeight = 44;
    double estimatedRowHeight = 44;
    double sectionHeaderHeight = automaticDimension;
    double sectionFooterHeight = automaticDimension;
    double estimatedSectionHeaderHeight = 0;
    TableViewSeparatorStyle separatorStyle = TableViewSeparatorStyle::singleLine;
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::shared_ptr<View> tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooter_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Registration and reuse.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    void registerCell(std::function<std::shared_ptr<TableViewCell>()> factory, const std::string& reuseIdentifier);
    void registerHeaderFooterNib(const std::string& nibName, const std::string& reuseIdentifier);
    void registerHeaderFooter(std::function<std::shared_ptr<View>()> factory, const std::string& reuseIdentifier);
    /// A reused or new cell; an unregistered identifier gives a plain cell with that identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
        return dequeueReusableCell(reuseIdentifier);
    }
    std::shared_ptr<View> dequeueReusableHeaderFooterView(const std::string& reuseIdentifier);

    // Data.
    void reloadData();
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
    /// Re-measures the row heights (after a cell changed its content) without asking for new cells.
    void beginUpdates() {}
    void endUpdates();
    /// The animations of the reloads so far, for tests.
    const std::vector<TableViewRowAnimation>& reloadAnimations() const { return reloadAnimations_; }
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRows(int section) const;

    // Geometry and visible rows.
    Rect rectForRow(IndexPath indexPath) const;
    Rect rectForHeader(int section) const;
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    void scrollToRow(IndexPath indexPath, TableViewScrollPosition position, bool animated);

    // Selection.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    const std::set<IndexPath>& indexPathsForSelectedRows() const { return selected_; }
    void selectRow(IndexPath indexPath, bool animated, TableViewScrollPosition position);
    void deselectRow(IndexPath indexPath, bool animated);
    /// A person's tap on a row: selection (or deselection in multiple selection) with the
    /// delegate told.
    void tapRow(IndexPath indexPath);

    void layoutSubviews() override;

protected:
    void didScroll() override;

private:
    struct Section {
        double headerY = 0, headerHeight = 0;
        std::vector<double> rowY, rowHeight;
        double footerY = 0, footerHeight = 0;
        std::string title;
    };
    void computeLayout();
    /// A plain header showing a section title.
    std::shared_ptr<View> titleHeader(const std::string& title);
    double headerHeight(int section, bool footer);
    double heightOfRow(IndexPath indexPath);
    void updateVisible();
    void recycle(IndexPath indexPath);
    void clearVisible();
    std::shared_ptr<TableViewDataSource> source() const { return dataSource.lock(); }

    TableViewStyle style_;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<std::pair<int, bool>, std::shared_ptr<View>> visibleHeaders_;  // (section, footer)
    std::map<IndexPath, double> measuredHeights_;
    std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> cellMakers_;
    std::map<std::string, std::function<std::shared_ptr<View>()>> headerMakers_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> cellPool_;
    std::map<std::string, std::vector<std::shared_ptr<View>>> headerPool_;
    std::set<IndexPath> selected_;
    std::vector<TableViewRowAnimation> reloadAnimations_;
    std::shared_ptr<View> tableHeader_;
    std::shared_ptr<View> tableFooter_;
    bool loaded_ = false;
    bool updating_ = false;
};

}  // namespace kavri::platform
