#pragma once

#include "ReferenceTexts.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {

/// Stores the reference server's English text table in the shared text service, so that screens
/// drawn for a person to look at show the texts a real run shows instead of raw keys. Texts a
/// test sets on purpose are imported after it.
inline void importEnglishTexts() {
    KavriTextService::shared().importTexts(reference::englishTexts());
}

}  // namespace kavri::test
