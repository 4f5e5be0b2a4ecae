/*
 * Stores consent links as url and name pairs in the order they are added; an index past the end
 * returns an empty string instead of failing.
 */
#include "screens/consent/KavriConsentEntry.hpp"

namespace kavri {

void KavriConsentEntry::addLink(const std::string& name, const std::string& url) {
    // The parameters come in as name then url, but LinkEntry stores url first, so this brace order
    // must match the struct.
    linkEntries.push_back({url, name});
}

std::string KavriConsentEntry::linkName(size_t index) const {
    return index < linkEntries.size() ? linkEntries[index].name : std::string();
}

std::string KavriConsentEntry::linkURL(size_t index) const {
    return index < linkEntries.size() ? linkEntries[index].url : std::string();
}

}  // namespace kavri
