/*
 * Holds the country list for the document-classification overlay. configure fills it from the
 * classification result, sorted by name. A non-empty search string switches the index accessors to
 * a filtered copy. The selected country code and document type are held separately. Selection
 * lookups always search the full list, so a selection made while filtering still resolves after
 * the search is cleared. Document-type names come from the text service.
 */
#include "screens/view_model/ClassificationOverlayViewModel.hpp"

#include <algorithm>

#include "basics/UnicodeText.hpp"
#include "services/KavriClassificationService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

void ClassificationOverlayViewModel::configure(const KavriClassificationService& classificationService) {
    // Each configure starts over: previous entries, search and selection are all dropped.
    countryEntries_.clear();
    searchString_.reset();
    selectedCode_.reset();
    selectedType_.reset();
    documentOptions_ = classificationService.result->documentOptions();
    for (const auto& [key, option] : documentOptions_) {
        // Options without a value are skipped and never become entries.
        if (!option) continue;
        countryEntries_.emplace_back(option->countryCode, option->countryName, option->documentTypes);
    }
    // The stable sort keeps entries with equal names in the order the options were iterated.
    std::stable_sort(countryEntries_.begin(), countryEntries_.end(),
                     [](const auto& a, const auto& b) { return UnicodeText::canonicalLess(a.name, b.name); });
}

const std::vector<ClassificationOverlayViewModel::CountryEntry>& ClassificationOverlayViewModel::listInUse() const {
    // A missing or empty search string means the full list. The filtered list may then be stale,
    // but it is not read.
    return searchString_ && !searchString_->empty() ? filteredCountryEntries_ : countryEntries_;
}

const ClassificationOverlayViewModel::CountryEntry* ClassificationOverlayViewModel::entryAt(int index) const {
    const auto& list = listInUse();
    // An out-of-range or negative index gives null, which the getters below turn into nullopt.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

int ClassificationOverlayViewModel::countryCount() const {
    return static_cast<int>(listInUse().size());
}

std::optional<std::string> ClassificationOverlayViewModel::getCountryName(int index) const {
    const auto* entry = entryAt(index);
    return entry ? std::optional(entry->name) : std::nullopt;
}

std::optional<std::string> ClassificationOverlayViewModel::getCountryCode(int index) const {
    const auto* entry = entryAt(index);
    return entry ? std::optional(entry->code) : std::nullopt;
}

void ClassificationOverlayViewModel::setSearchString(const std::optional<std::string>& string) {
    searchString_ = string;
    // Clearing the search only switches listInUse back to the full list; the old filtered entries
    // stay in place until the next non-empty search.
    if (!string || string->empty()) return;
    filteredCountryEntries_.clear();
    std::copy_if(countryEntries_.begin(), countryEntries_.end(), std::back_inserter(filteredCountryEntries_),
                 [&](const CountryEntry& entry) { return UnicodeText::matchesSearchPrefix(entry.name, *string); });
}

void ClassificationOverlayViewModel::selectCountry(const std::optional<std::string>& code) {
    selectedCode_ = code;
    const auto* country = selectedCountry();
    // A country with exactly one document type gets that type selected right away, so there is
    // nothing left for the user to choose.
    if (country && country->documentTypes.size() == 1) selectedType_ = country->documentTypes.front();
}

const ClassificationOverlayViewModel::CountryEntry* ClassificationOverlayViewModel::selectedCountry() const {
    if (!selectedCode_) return nullptr;
    // A linear search of the full list, whatever the filter; if two entries share a code, the
    // first one wins.
    const auto found = std::find_if(countryEntries_.begin(), countryEntries_.end(),
                                    [&](const CountryEntry& entry) { return entry.code == *selectedCode_; });
    return found == countryEntries_.end() ? nullptr : &*found;
}

std::string ClassificationOverlayViewModel::selectedCountryName() const {
    const auto* country = selectedCountry();
    return country ? country->name : std::string();
}

int ClassificationOverlayViewModel::documentTypeCount() const {
    const auto* country = selectedCountry();
    return country ? static_cast<int>(country->documentTypes.size()) : 0;
}

DocumentType ClassificationOverlayViewModel::documentType(int index) const {
    const auto* country = selectedCountry();
    if (!country || index < 0 || static_cast<size_t>(index) >= country->documentTypes.size()) {
        // No selection or an out-of-range index gives UNKNOWN rather than failing.
        return DocumentType::UNKNOWN;
    }
    return country->documentTypes[static_cast<size_t>(index)];
}

std::string ClassificationOverlayViewModel::documentTypeName(DocumentType type) {
    using Keys = KavriTextService::Keys;
    std::optional<Keys> key;
    switch (type) {
        case DocumentType::PASSPORT: key = Keys::kavri_platform_classification_idselection_idtype_passport; break;
        case DocumentType::IDCARD: key = Keys::kavri_platform_classification_idselection_idtype_idcard; break;
        case DocumentType::DRIVERS_LICENSE: key = Keys::kavri_platform_classification_idselection_idtype_dl; break;
        case DocumentType::DRIVERS_LICENSE_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_paperdl;
            break;
        case DocumentType::RESIDENCE_PERMIT:
            key = Keys::kavri_platform_classification_idselection_idtype_residencepermit;
            break;
        case DocumentType::RESIDENCE_PERMIT_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_residencepermit_paper;
            break;
        case DocumentType::IDCARD_PAPER:
            key = Keys::kavri_platform_classification_idselection_idtype_idcard_paper;
            break;
        case DocumentType::UNKNOWN: break;
    }
    // UNKNOWN, or any type without a key, gives the literal text "UNKNOWN" rather than a text from
    // the service.
    return key ? KavriTextService::shared().text(*key) : std::string("UNKNOWN");
}

}  // namespace kavri
