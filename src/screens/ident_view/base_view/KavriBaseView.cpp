/*
 * Loads a named layout into the view with the view as owner, which sets contentView, then adds
 * that content sized to the view's bounds and following them.
 */
#include "screens/ident_view/base_view/KavriBaseView.hpp"

#include <stdexcept>

#include "platform/ui/Nib.hpp"
#include "theme/extension/UIViewExtension.hpp"

namespace kavri {

KavriBaseView::KavriBaseView(const platform::Rect& frame) : platform::View(frame) {}

void KavriBaseView::initCommon() {
    const auto name = getXibFile().value_or("");
    platform::Nib::instantiate(name, this);
    if (!contentView) throw std::logic_error("layout '" + name + "' does not connect contentView");
    addSubview(contentView);
    contentView->setFrame(bounds());
    contentView->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
}

std::optional<std::string> KavriBaseView::getXibFile() const {
    // An empty layout name is returned as none.
    auto name = UIViewExtension::layoutName(*this);
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace kavri
