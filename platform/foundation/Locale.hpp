#pragma once

#include <map>
#include <string>
#include <vector>

namespace kavri::platform {

/// Locale services after the platform's locale type: the ISO 3166-1 country list and locale
/// identifiers built from components.
class Locale {
public:
    /// Component keys of identifierFromComponents().
    static constexpr const char* languageCode = "kCFLocaleLanguageCodeKey";
    static constexpr const char* scriptCode = "kCFLocaleScriptCodeKey";
    static constexpr const char* countryCode = "kCFLocaleCountryCodeKey";

    /// The two-letter ISO 3166-1 country codes, in alphabetical order.
    static const std::vector<std::string>& isoRegionCodes();
    /// "<language>[_<script>][_<country>]" from the components present; a country alone gives
    /// "_<country>".
    static std::string identifierFromComponents(const std::map<std::string, std::string>& components);

    /// The user's preferred languages, most preferred first ("de-DE", "en"): from LANGUAGE, else
    /// LANG of the environment at first use; tests may replace the list. Main thread only.
    static std::vector<std::string>& preferredLanguages();
    /// The identifier of the user's current locale ("de_DE"): from LANG at first use ("en_US"
    /// when it names none); tests may replace it. Main thread only.
    static std::string& currentIdentifier();
};

}  // namespace kavri::platform
