/*
 * Shows a sectioned list from a data source and delegate. computeLayout asks for counts and
 * heights and stores each section's header, row and footer offsets in sections_, then sets the
 * content size. updateVisible places only the cells and header views that meet the current bounds
 * and returns the rest to per-identifier pools for dequeueing. Row heights come from the delegate,
 * a fixed rowHeight, a measured height or an estimate; automatic rows are measured when first
 * shown, and a changed height triggers another layout round. Nothing loads until reloadData, which
 * the first layoutSubviews calls. Selection lives in selected_, apart from the cells.
 */
#include "platform/ui/TableView.hpp"

#include <algorithm>

#include "platform/ui/Label.hpp"
#include "platform/ui/Nib.hpp"

namespace kavri::platform {
namespace {

constexpr double kTitleHeaderHeight = 28;
/// Reuse identifier of the headers the table makes for section titles.
const char* const kTitleHeaderId = "TableView.titleHeader";
// This caps the re-layout rounds, so row measurements that keep changing cannot loop without end.
constexpr int kMaxMeasureRounds = 3;

bool intersects(double minY, double height, const Rect& viewport) {
    // Overlap is strict: a zero-height row never counts, and with a viewport of 100 to 600 a row
    // at 80 with height 20 ends at 100 and is left out.
    return height > 0 && minY + height > viewport.minY() && minY < viewport.maxY();
}

}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(view);
    if (tableHeader_) addSubview(tableHeader_);
    // Before the first load no layout runs here; reloadData does it later.
    if (loaded_) computeLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(view);
    if (tableFooter_) addSubview(tableFooter_);
    if (loaded_) computeLayout();
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    cellMakers_[reuseIdentifier] = [nibName]() -> std::shared_ptr<TableViewCell> {
        for (auto& view : Nib::instantiate(nibName, nullptr)) {
            // The first top-level TableViewCell in the nib is used; if there is none the maker
            // returns null, and dequeue falls back to a plain cell.
            if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) return cell;
        }
        return nullptr;
    };
}

void TableView::registerCell(std::function<std::shared_ptr<TableViewCell>()> factory,
                             const std::string& reuseIdentifier) {
    // A null factory is ignored and leaves any earlier registration in place.
    if (factory) cellMakers_[reuseIdentifier] = std::move(factory);
}

void TableView::registerHeaderFooterNib(const std::string& nibName, const std::string& reuseIdentifier) {
    headerMakers_[reuseIdentifier] = [nibName]() -> std::shared_ptr<View> {
        auto views = Nib::instantiate(nibName, nullptr);
        return views.empty() ? nullptr : views.front();
    };
}

void TableView::registerHeaderFooter(std::function<std::shared_ptr<View>()> factory,
                                     const std::string& reuseIdentifier) {
    if (factory) headerMakers_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    // operator[] makes an empty pool for an unknown identifier, so that lookup never fails.
    auto& pool = cellPool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        // Only pooled cells get prepareForReuse; fresh cells just get their identifier stamped.
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<TableViewCell> cell;
    if (auto it = cellMakers_.find(reuseIdentifier); it != cellMakers_.end()) cell = it->second();
    // An unregistered identifier still yields a plain cell, so this never returns null.
    if (!cell) cell = std::make_shared<TableViewCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

std::shared_ptr<View> TableView::dequeueReusableHeaderFooterView(const std::string& reuseIdentifier) {
    auto& pool = headerPool_[reuseIdentifier];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) header->prepareForReuse();
        return view;
    }
    std::shared_ptr<View> view;
    if (auto it = headerMakers_.find(reuseIdentifier); it != headerMakers_.end()) view = it->second();
    if (!view) view = std::make_shared<TableViewHeaderFooterView>(reuseIdentifier);
    if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) {
        header->setReuseIdentifier(reuseIdentifier);
    }
    return view;
}

int TableView::numberOfRows(int section) const {
    // This also returns 0 for any section before the first layout, while sections_ is empty.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(sections_[static_cast<size_t>(section)].rowHeight.size());
}

double TableView::heightOfRow(IndexPath indexPath) {
    if (auto d = tableDelegate.lock()) {
        // The order is delegate, then fixed rowHeight, then measured height, then estimate, then
        // 44. A delegate answer wins unless it is absent or automaticDimension, and a negative
        // answer becomes 0.
        if (auto h = d->heightForRow(*this, indexPath); h && *h != automaticDimension) return std::max(0.0, *h);
    }
    if (rowHeight != automaticDimension) return rowHeight;
    if (auto it = measuredHeights_.find(indexPath); it != measuredHeights_.end()) return it->second;
    return estimatedRowHeight > 0 ? estimatedRowHeight : 44;
}

double TableView::headerHeight(int section, bool footer) {
    auto d = tableDelegate.lock();
    std::optional<double> asked;
    if (d) asked = footer ? d->heightForFooter(*this, section) : d->heightForHeader(*this, section);
    double setting = asked.value_or(footer ? sectionFooterHeight : sectionHeaderHeight);
    // count comes before operator[], so looking up a section without a header view adds no null
    // entry to the map.
    auto view = visibleHeaders_.count({section, footer}) ? visibleHeaders_[{section, footer}] : nullptr;
    if (setting != automaticDimension) return std::max(0.0, setting);
    // An automatic height is measured from the cached view at the table's width.
    if (view) return view->systemLayoutSizeFitting({bounds().width(), 0}).height;
    // An automatic header with a title but no view gets the fixed title height; footers without a
    // view get 0.
    if (!footer && !sections_[static_cast<size_t>(section)].title.empty()) return kTitleHeaderHeight;
    return 0;
}

std::shared_ptr<View> TableView::titleHeader(const std::string& title) {
    auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(dequeueReusableHeaderFooterView(kTitleHeaderId));
    if (!header) return nullptr;
    // The title label is kept as the header's first content subview, so a reused header reuses its
    // label and only the text changes.
    auto label = header->contentView()->subviews().empty()
                     ? nullptr
                     : std::dynamic_pointer_cast<Label>(header->contentView()->subviews().front());
    if (!label) {
        label = std::make_shared<Label>(insetRect(header->contentView()->bounds(), {0, 16, 0, 16}));
        label->autoresizingMask = flexibleWidth | flexibleHeight;
        label->setFont(Font::systemFont(13));
        label->setTextColor(Color::gray());
        header->contentView()->addSubview(label);
    }
    label->setText(title);
    return header;
}

void TableView::computeLayout() {
    auto source = this->source();
    int sectionCount = source ? std::max(0, source->numberOfSections(*this)) : 0;
    // Sections are rebuilt from scratch on every layout; only visibleHeaders_ and measuredHeights_
    // carry over.
    sections_.assign(static_cast<size_t>(sectionCount), {});
    double width = bounds().width();
    double y = 0;
    if (tableHeader_) {
        // The table header is stretched to the table width but keeps its own height.
        tableHeader_->setFrame({0, 0, width, tableHeader_->frame().height()});
        y = tableHeader_->frame().height();
    }
    auto d = tableDelegate.lock();
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = sections_[static_cast<size_t>(s)];
        section.title = source->titleForHeader(*this, s).value_or("");
        for (bool footer : {false, true}) {
            // Header and footer views are asked for once per layout and kept while shown.
            auto key = std::make_pair(s, footer);
            // Because kept header views are skipped, the delegate is not asked again until
            // clearVisible or a section reload drops them.
            if (visibleHeaders_.count(key)) continue;
            std::shared_ptr<View> view;
            if (d) view = footer ? d->viewForFooter(*this, s) : d->viewForHeader(*this, s);
            // Only headers get an automatic title view; footers come solely from the delegate.
            if (!view && !footer && !section.title.empty()) view = titleHeader(section.title);
            if (view) visibleHeaders_[key] = view;
        }
        section.headerY = y;
        // Heights are taken after the view is cached, so an automatic header can be measured from
        // it.
        section.headerHeight = headerHeight(s, false);
        y += section.headerHeight;
        int rows = std::max(0, source->numberOfRows(*this, s));
        for (int r = 0; r < rows; ++r) {
            // On later rounds heightOfRow returns the heights measured in updateVisible, which
            // shifts every row below a changed one.
            double h = heightOfRow({s, r});
            section.rowY.push_back(y);
            section.rowHeight.push_back(h);
            y += h;
        }
        section.footerY = y;
        section.footerHeight = headerHeight(s, true);
        y += section.footerHeight;
    }
    if (tableFooter_) {
        tableFooter_->setFrame({0, y, width, tableFooter_->frame().height()});
        y += tableFooter_->frame().height();
    }
    // The content width equals the bounds width; layoutSubviews compares the two to detect a width
    // change.
    setContentSize({width, y});
}

Rect TableView::rectForRow(IndexPath ip) const {
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRows(ip.section)) {
        return {};
    }
    const Section& s = sections_[static_cast<size_t>(ip.section)];
    return {0, s.rowY[static_cast<size_t>(ip.row)], bounds().width(), s.rowHeight[static_cast<size_t>(ip.row)]};
}

Rect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return {0, s.headerY, bounds().width(), s.headerHeight};
}

void TableView::recycle(IndexPath indexPath) {
    auto it = visibleCells_.find(indexPath);
    if (it == visibleCells_.end()) return;
    auto cell = it->second;
    visibleCells_.erase(it);
    // The cell is detached and its selection look cleared before the delegate hears of it; it then
    // goes back to the pool named by its own identifier.
    cell->removeFromSuperview();
    cell->setSelected(false, false);
    if (auto d = tableDelegate.lock()) d->didEndDisplaying(*this, *cell, indexPath);
    cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::clearVisible() {
    std::vector<IndexPath> shown;
    // The keys are copied first because recycle erases entries from visibleCells_.
    for (auto& [ip, cell] : visibleCells_) shown.push_back(ip);
    for (auto& ip : shown) recycle(ip);
    for (auto& [key, view] : visibleHeaders_) {
        view->removeFromSuperview();
        if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) {
            headerPool_[header->reuseIdentifier()].push_back(view);
        } else if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) {
            cellPool_[cell->reuseIdentifier()].push_back(cell);
        }
    }
    visibleHeaders_.clear();
}

void TableView::updateVisible() {
    auto source = this->source();
    if (!source) return;
    for (int round = 0; round < kMaxMeasureRounds; ++round) {
        Rect viewport = bounds();
        double width = viewport.width();
        // Rows that left the viewport go back to their pools.
        std::vector<IndexPath> leaving;
        for (auto& [ip, cell] : visibleCells_) {
            Rect r = rectForRow(ip);
            // An empty rect means the index path no longer exists after a layout, so those cells
            // are recycled too.
            if (r.isEmpty() || !intersects(r.minY(), r.height(), viewport)) leaving.push_back(ip);
        }
        for (auto& ip : leaving) recycle(ip);

        bool remeasure = false;
        for (int s = 0; s < numberOfSections(); ++s) {
            const Section& section = sections_[static_cast<size_t>(s)];
            for (bool footer : {false, true}) {
                auto it = visibleHeaders_.find({s, footer});
                if (it == visibleHeaders_.end()) continue;
                double y = footer ? section.footerY : section.headerY;
                double h = footer ? section.footerHeight : section.headerHeight;
                it->second->setFrame({0, y, width, h});
                if (!it->second->superview()) addSubview(it->second);
                // A zero-height header stays attached but hidden.
                it->second->setHidden(h <= 0);
            }
            for (size_t r = 0; r < section.rowY.size(); ++r) {
                IndexPath ip{s, static_cast<int>(r)};
                if (!intersects(section.rowY[r], section.rowHeight[r], viewport)) continue;
                // operator[] adds an empty slot for a new row, and the branch below fills it.
                auto& cell = visibleCells_[ip];
                bool entering = !cell;
                if (entering) {
                    cell = source->cellForRow(*this, ip);
                    if (!cell) cell = std::make_shared<TableViewCell>();
                    // Selection comes from selected_ each time a cell appears, so a reused cell
                    // never shows another row's state.
                    cell->setSelected(selected_.count(ip) > 0, false);
                    if (rowHeight == automaticDimension && !measuredHeights_.count(ip)) {
                        double measured = cell->systemLayoutSizeFitting({width, 0}).height;
                        measuredHeights_[ip] = measured;
                        // A height is measured once per row; if it differs from the laid-out
                        // height, another layout and placement round follows.
                        if (measured != section.rowHeight[r]) remeasure = true;
                    }
                }
                cell->setFrame({0, section.rowY[r], width, section.rowHeight[r]});
                if (entering) {
                    // Index 0 puts the cell first among the subviews, below headers attached with
                    // addSubview.
                    insertSubview(cell, 0);
                    if (auto d = tableDelegate.lock()) d->willDisplay(*this, *cell, ip);
                }
            }
        }
        if (!remeasure) break;
        computeLayout();
    }
}

void TableView::reloadData() {
    // The flag is set first, so header and footer setters and layoutSubviews treat the table as
    // loaded from here on.
    loaded_ = true;
    clearVisible();
    measuredHeights_.clear();
    selected_.clear();
    computeLayout();
    updateVisible();
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation) {
    // The animation is only recorded; the layout change itself is immediate.
    reloadAnimations_.push_back(animation);
    // A reload before the first load becomes a full reload.
    if (!loaded_) return reloadData();
    std::vector<IndexPath> affected;
    for (auto& [ip, cell] : visibleCells_) {
        if (sections.count(ip.section)) affected.push_back(ip);
    }
    for (auto& ip : affected) recycle(ip);
    // Measured heights and selections in the reloaded sections are dropped, and their header views
    // are removed, so the delegate is asked again.
    std::erase_if(measuredHeights_, [&](auto& entry) { return sections.count(entry.first.section) > 0; });
    std::erase_if(selected_, [&](const IndexPath& ip) { return sections.count(ip.section) > 0; });
    for (int s : sections) {
        for (bool footer : {false, true}) {
            if (auto it = visibleHeaders_.find({s, footer}); it != visibleHeaders_.end()) {
                it->second->removeFromSuperview();
                visibleHeaders_.erase(it);
            }
        }
    }
    computeLayout();
    updateVisible();
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
    reloadAnimations_.push_back(animation);
    if (!loaded_) return reloadData();
    for (auto& ip : rows) {
        // recycle does nothing for rows that are not shown; their measured heights are dropped
        // either way.
        recycle(ip);
        measuredHeights_.erase(ip);
    }
    computeLayout();
    updateVisible();
}

void TableView::endUpdates() {
    if (!loaded_) return;
    // Every visible cell is measured again, since its content may have changed between updates.
    if (rowHeight == automaticDimension) {
        for (auto& [ip, cell] : visibleCells_) {
            measuredHeights_[ip] = cell->systemLayoutSizeFitting({bounds().width(), 0}).height;
        }
    }
    computeLayout();
    updateVisible();
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> rows;
    for (auto& [ip, cell] : visibleCells_) rows.push_back(ip);
    return rows;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [ip, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [ip, c] : visibleCells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

void TableView::scrollToRow(IndexPath indexPath, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRow(indexPath);
    if (r.isEmpty()) return;
    Rect b = bounds();
    double y = b.y();
    switch (position) {
        case TableViewScrollPosition::top: y = r.minY(); break;
        // middle: a row from 200 to 244 has midY 222, so a viewport 600 high gives y = -78 before
        // clamping to the top inset.
        case TableViewScrollPosition::middle: y = r.midY() - b.height() / 2; break;
        case TableViewScrollPosition::bottom: y = r.maxY() - b.height(); break;
        case TableViewScrollPosition::none:
            // none scrolls only as far as needed: the top edge first, then the bottom overrides
            // for a row below the view.
            if (r.minY() < b.minY()) y = r.minY();
            if (r.maxY() > b.maxY()) y = r.maxY() - b.height();
            break;
    }
    // This uses the same clamp as scrollBy, so the offset stays within the insets and content
    // size.
    double maxY = std::max(-contentInset.top, contentSize().height + contentInset.bottom - b.height());
    setContentOffset({b.x(), std::clamp(y, -contentInset.top, maxY)}, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several selected rows, the first in the set's order is returned.
    return *selected_.begin();
}

void TableView::selectRow(IndexPath indexPath, bool animated, TableViewScrollPosition position) {
    // Only a row past the end of its section is rejected; a zero-height row that exists can still
    // be selected.
    if (rectForRow(indexPath).isEmpty() && numberOfRows(indexPath.section) <= indexPath.row) return;
    if (!allowsMultipleSelection) {
        // A copy is iterated because deselectRow erases from selected_.
        for (auto& ip : std::set<IndexPath>(selected_)) {
            if (ip != indexPath) deselectRow(ip, animated);
        }
    }
    selected_.insert(indexPath);
    if (auto cell = cellForRow(indexPath)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::none) scrollToRow(indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    selected_.erase(indexPath);
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

void TableView::tapRow(IndexPath indexPath) {
    if (!allowsSelection || indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return;
    // Holding a shared pointer keeps the table alive while delegate callbacks run.
    auto self = shared_from_this();
    auto d = tableDelegate.lock();
    // Under multiple selection, tapping a selected row toggles it off.
    if (allowsMultipleSelection && selected_.count(indexPath)) {
        deselectRow(indexPath, false);
        if (d) d->didDeselectRow(*this, indexPath);
        return;
    }
    if (!allowsMultipleSelection) {
        for (auto& ip : std::set<IndexPath>(selected_)) {
            if (ip == indexPath) continue;
            deselectRow(ip, false);
            if (d) d->didDeselectRow(*this, ip);
        }
    }
    // selectRow does not notify the delegate; tapRow reports the deselections first, then the
    // selection.
    selectRow(indexPath, false, TableViewScrollPosition::none);
    if (d) d->didSelectRow(*this, indexPath);
}

void TableView::layoutSubviews() {
    // The first layout pass performs the initial load.
    if (!loaded_) return reloadData();
    // A width change invalidates the header frames and the content size, so the layout is computed
    // again before cells are placed.
    if (contentSize().width != bounds().width()) computeLayout();
    updateVisible();
}

void TableView::didScroll() {
    // Scrolling before the first load creates no cells.
    if (loaded_) updateVisible();
}

}  // namespace kavri::platform
