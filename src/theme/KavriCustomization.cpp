/*
 * Walks the platform's ISO region codes, turns each into a locale identifier holding only its
 * country component, and maps it to its own list of three document types.
 */
#include "theme/KavriCustomization.hpp"

#include "platform/foundation/Locale.hpp"

namespace kavri {

KavriCustomization::KavriCustomization() {
    using Type = KavriAllowedDocument::DocumentType;
    for (const auto& code : platform::Locale::isoRegionCodes()) {
        const auto identifier = platform::Locale::identifierFromComponents({{platform::Locale::countryCode, code}});
        allowedDocuments[identifier] =
            std::make_shared<KavriAllowedDocument>(std::vector<Type>{Type::IDCARD, Type::PASSPORT, Type::DL});
    }
}

}  // namespace kavri
