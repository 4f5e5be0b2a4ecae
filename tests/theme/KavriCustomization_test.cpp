/*
 * Checks the default KavriCustomization: allowedDocuments has one entry per ISO region identifier
 * built from a country code alone, at least 240 of them, and each entry allows IDCARD, PASSPORT
 * and DL in that order.
 */
#include "theme/KavriCustomization.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Locale.hpp"

namespace kavri {
namespace {

TEST(KavriCustomization, EveryCountryAllowsIdCardPassportAndLicenceInThatOrder) {
    KavriCustomization customization;
    std::set<std::string> identifiers;
    for (const auto& code : platform::Locale::isoRegionCodes()) {
        identifiers.insert(platform::Locale::identifierFromComponents({{platform::Locale::countryCode, code}}));
    }
    EXPECT_EQ(customization.allowedDocuments.size(), identifiers.size());
    EXPECT_GE(customization.allowedDocuments.size(), 240u);
    using Type = KavriAllowedDocument::DocumentType;
    for (const auto& [identifier, allowed] : customization.allowedDocuments) {
        EXPECT_EQ(allowed->documents, (std::vector<Type>{Type::IDCARD, Type::PASSPORT, Type::DL})) << identifier;
    }
    // A country-only identifier has the underscore form, so entries are keyed like "_DE" and the
    // bare code "DE" finds nothing.
    EXPECT_TRUE(customization.allowedDocuments.contains("_DE"));
    EXPECT_FALSE(customization.allowedDocuments.contains("DE"));
}

}  // namespace
}  // namespace kavri
