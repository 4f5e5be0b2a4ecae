#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.hpp"

namespace kavri::platform {

class View;

/// The layouts the framework loads by name, in place of compiled interface files: each name
/// maps to a builder that makes the view tree, connects the owner's outlets and wires the
/// controls' actions to the owner's operations (a builder casts the owner to the class it was
/// written for). Loading by name keeps the naming rules of the screens (a layout named after
/// its class, a class reusing another's layout) meaningful. Main thread only.
class Nib {
public:
    /// Builds the top-level views; `owner` may be null or of another class than expected, in
    /// which case the builder connects nothing.
    using Builder = std::function<std::vector<std::shared_ptr<View>>(Object* owner)>;

    static void registerNib(const std::string& name, Builder builder);
    static bool exists(const std::string& name);
    /// The top-level views of the layout `name` with `owner` connected; empty for an unknown name.
    static std::vector<std::shared_ptr<View>> instantiate(const std::string& name, Object* owner);
    static void unregisterNib(const std::string& name);

private:
    static std::map<std::string, Builder>& registry();
};

}  // namespace kavri::platform
