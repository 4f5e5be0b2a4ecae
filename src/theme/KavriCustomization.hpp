#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Object.hpp"
#include "theme/KavriAllowedDocument.hpp"

namespace kavri {

/// The allowed document kinds of every country, keyed by the locale identifier made from the
/// country code alone ("_DE"). Built in full at construction; the same three kinds (ID card,
/// passport, driving licence) for every country.
class KavriCustomization : public platform::Object {
public:
    KavriCustomization();

    std::map<std::string, std::shared_ptr<KavriAllowedDocument>> allowedDocuments;
};

}  // namespace kavri
