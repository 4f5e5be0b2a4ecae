#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.hpp"

namespace kavri {

/// A view whose content comes from the layout named after its class (or the one getXibFile()
/// names): the layout connects `contentView` and the other outlets to the view, and the content
/// fills the view.
///
/// The set-up needs the most derived initCommon() and a view held by a shared_ptr (constraints
/// reach views weakly), so views of this family are made with make<V>(), which constructs the
/// view and then runs its initCommon(). Main queue only.
class KavriBaseView : public platform::View {
public:
    explicit KavriBaseView(const platform::Rect& frame = {});

    template <typename V, typename... Args>
    static std::shared_ptr<V> make(Args&&... args) {
        auto view = std::make_shared<V>(std::forward<Args>(args)...);
        view->initCommon();
        return view;
    }

    /// The layout's content, added over the whole view.
    std::shared_ptr<platform::View> contentView;

    /// Loads the layout and adds its content view; subclasses style the content after calling it.
    /// A layout that is missing or does not connect `contentView` is a programming error and
    /// throws std::logic_error.
    virtual void initCommon();
    /// The layout's name: the view's class name without its namespace, unless a subclass shares
    /// another class's layout.
    virtual std::optional<std::string> getXibFile() const;
};

}  // namespace kavri
