#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/data/DocumentType.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One issuing country offered for manual classification: its code, the name it arrived under
/// (the key of its entry in the enclosing map) and the document types accepted for it.
class DocumentOption : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_COUNTRY_CODE = "country_code";
    static constexpr std::string_view FIELD_DOCUMENT_TYPES = "document_types";

    /// Reads "country_code" and "document_types", the latter either as a list of type names
    /// (names of no type are left out) or as the list of one-entry maps that `packed()` writes
    /// (an element without a known type gives UNKNOWN). The name is not touched.
    void map(const MessagePackMap& from) override;
    /// "country_code", then "document_types" as a list of {"DocumentType": name} maps; the name is
    /// not written, it travels as the key of the enclosing map.
    Bytes packed() const override;

    std::string countryCode;
    std::vector<DocumentType> documentTypes;
    std::string countryName;
};

/// Reads the map of options under `key` into `target`: one new option per entry whose value is a
/// map, named after the entry's key and replacing an option stored there; other entries are
/// skipped and options under other names stay.
void map(std::map<std::string, std::shared_ptr<DocumentOption>>& target, const MessagePackMap& from,
         std::string_view key);

}  // namespace kavri
