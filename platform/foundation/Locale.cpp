/*
 * Builds locale identifiers and reads the user's language settings from the environment. Both
 * preference values are function-local statics computed on the first call and returned by mutable
 * reference. Later environment changes are therefore not seen, and callers can overwrite the
 * values. Both pass names through localeName, which strips an encoding and a modifier and drops
 * the C and POSIX locales.
 */
#include "platform/foundation/Locale.hpp"

#include <algorithm>
#include <cstdlib>

namespace kavri::platform {

const std::vector<std::string>& Locale::isoRegionCodes() {
    // Built once on the first call; every later call returns the same vector.
    static const std::vector<std::string> codes{
        "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA", "BB",
        "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO", "BQ", "BR", "BS", "BT", "BV", "BW", "BY",
        "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR", "CU", "CV", "CW", "CX",
        "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "FI", "FJ", "FK",
        "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM", "GN", "GP", "GQ", "GR", "GS",
        "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM", "IN", "IO", "IQ", "IR",
        "IS", "IT", "JE", "JM", "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA",
        "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK",
        "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE",
        "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM",
        "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG",
        "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "SS", "ST", "SV", "SX", "SY", "SZ", "TC", "TD", "TF",
        "TG", "TH", "TJ", "TK", "TL", "TM", "TN", "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US", "UY",
        "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "ZA", "ZM", "ZW",
    };
    return codes;
}

std::string Locale::identifierFromComponents(const std::map<std::string, std::string>& components) {
    auto part = [&](const char* key) {
        auto found = components.find(key);
        return found == components.end() ? std::string() : found->second;
    };
    // A missing key and an empty value are treated alike. {language "de", country "DE"} gives
    // "de_DE", and a script without a language gives "_" followed by the script.
    std::string identifier = part(languageCode);
    if (auto script = part(scriptCode); !script.empty()) identifier += "_" + script;
    if (auto country = part(countryCode); !country.empty()) identifier += "_" + country;
    return identifier;
}

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" name no language.
std::string localeName(const char* value) {
    std::string name = value ? value : "";
    // find_first_of gives npos when neither character occurs, and substr then keeps the whole
    // name.
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? "" : name;
}

}  // namespace

std::vector<std::string>& Locale::preferredLanguages() {
    static std::vector<std::string> languages = [] {
        std::vector<std::string> found;
        std::string list = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
        if (list.empty()) list = localeName(std::getenv("LANG"));
        // Splits on ':'. The <= makes an empty list or a trailing ':' produce one empty part,
        // which is skipped. "de_DE.UTF-8:en" gives "de-DE" and "en".
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string language = localeName(list.substr(start, end - start).c_str());
            // Preferred languages use '-', while currentIdentifier keeps '_'.
            std::replace(language.begin(), language.end(), '_', '-');
            if (!language.empty()) found.push_back(language);
            start = end + 1;
        }
        return found;
    }();
    return languages;
}

std::string& Locale::currentIdentifier() {
    static std::string identifier = [] {
        // Only LANG is read here, never LANGUAGE; "C" or an unset LANG gives "en_US".
        std::string name = localeName(std::getenv("LANG"));
        return name.empty() ? std::string("en_US") : name;
    }();
    return identifier;
}

}  // namespace kavri::platform
