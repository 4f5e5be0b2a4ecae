/*
 * Builds table cells and section header-footer views around a content view that fills and resizes
 * with its owner, and stores a cell's selected and highlighted states, asking for a redraw on each
 * change.
 */
#include "platform/ui/TableViewCell.hpp"

namespace kavri::platform {
namespace {

// Starts at the owner's bounds; the flexible width and height masks keep it filling the owner
// after any resize.
std::shared_ptr<View> fillingContentView(View& owner) {
    auto content = std::make_shared<View>(owner.bounds());
    content->autoresizingMask = flexibleWidth | flexibleHeight;
    return content;
}

}  // namespace

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = fillingContentView(*this);
    addSubview(contentView_);
}

// The animated flag is unused; the selected accessibility trait mirrors the state so assistive
// tools report it.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    setAccessibilityTrait(traitSelected, selected);
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 28}), reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = fillingContentView(*this);
    addSubview(contentView_);
}

}  // namespace kavri::platform
