#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Object.hpp"

namespace kavri {

/// What the user agrees to on the consent screen: the agreement flag and the documents the user
/// can open first, each a name and a URL, in the order they were added. Main queue only.
class KavriConsentEntry : public platform::Object {
public:
    bool checked = false;
    /// Not shown by the screen.
    std::string title;
    /// Not shown by the screen.
    std::string content;

    void addLink(const std::string& name, const std::string& url);
    size_t linkCount() const { return linkEntries.size(); }
    /// Empty for an index at or beyond the end.
    std::string linkName(size_t index) const;
    /// Empty for an index at or beyond the end.
    std::string linkURL(size_t index) const;

private:
    struct LinkEntry {
        std::string url;
        std::string name;
    };
    std::vector<LinkEntry> linkEntries;
};

}  // namespace kavri
