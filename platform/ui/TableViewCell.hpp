#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.hpp"

namespace kavri::platform {

enum class TableViewCellSelectionStyle { none, defaultStyle };

/// A row of a table view: a content view that fills it (subclasses and layouts put their views
/// there), its reuse identifier, and its selected and highlighted states.
class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::defaultStyle;
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    /// Called before the table hands the cell out again.
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

/// A section header or footer of a table view, with a content view and a reuse identifier.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
};

}  // namespace kavri::platform
