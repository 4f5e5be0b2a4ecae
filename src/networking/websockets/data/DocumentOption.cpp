/*
 * Reads one country's document options from a reply map, accepting two list forms for the document
 * types, and writes them back. A free map() function fills a name-keyed map of options and sets
 * each option's name from its entry key.
 */
#include "networking/websockets/data/DocumentOption.hpp"

#include <algorithm>

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

void DocumentOption::map(const MessagePackMap& from) {
    kavri::map(countryCode, from, FIELD_COUNTRY_CODE);

    const MessagePackValue* value = from.find(FIELD_DOCUMENT_TYPES);
    // A missing entry or a value that is not an array leaves documentTypes unchanged. countryCode
    // has already been read at this point.
    if (!value) return;
    const MessagePackValue::Array* elements = value->asArray();
    if (!elements) return;
    // The form is chosen once for the whole list. A mixed list takes the map branch, so its string
    // elements become UNKNOWN. An empty list counts as all strings and clears documentTypes.
    const bool allStrings =
        std::all_of(elements->begin(), elements->end(), [](const auto& e) { return e.asString() != nullptr; });
    std::vector<DocumentType> types;
    for (const MessagePackValue& element : *elements) {
        if (allStrings) {
            if (auto type = documentTypeFromRawValue(*element.asString())) types.push_back(*type);
        } else {
            // The list-of-maps form; an element that is no map yields UNKNOWN like a map without
            // a known type.
            DocumentType type = DocumentType::UNKNOWN;
            if (auto nested = element.asMap()) kavri::map(type, *nested);
            types.push_back(type);
        }
    }
    // The old list is replaced only after every element has been read.
    documentTypes = std::move(types);
}

Bytes DocumentOption::packed() const {
    return MessagePackEncoder().add(FIELD_COUNTRY_CODE, countryCode).add(FIELD_DOCUMENT_TYPES, documentTypes).pack();
}

void map(std::map<std::string, std::shared_ptr<DocumentOption>>& target, const MessagePackMap& from,
         std::string_view key) {
    // The name is the key of the enclosing entry, which the option's own map() never sees. The
    // callback therefore sets countryName.
    map<DocumentOption>(target, from, key,
                        [](DocumentOption& option, const std::string& name) { option.countryName = name; });
}

}  // namespace kavri
