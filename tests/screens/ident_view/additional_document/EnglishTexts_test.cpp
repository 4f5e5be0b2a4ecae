#include "EnglishTexts.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"
#include "services/KavriStartDocumentComponentService.hpp"

namespace kavri {
namespace {

const std::string* textOf(const std::string& key) {
    const auto& table = reference::englishTexts();
    const auto found = table.find(key);
    return found != table.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

constexpr DocumentComponentType documentTypes[] = {
    DocumentComponentType::UTILITY_BILL, DocumentComponentType::BANK_DOCUMENT, DocumentComponentType::DRIVER_LICENSE};

// A key added to the text service without an English text would show as a raw key in every
// picture and in the demo.
TEST(EnglishTexts, EveryKeyOfTheTextServiceHasAText) {
    const KavriTextService texts;
    for (const auto key : KavriTextService::allKeys()) {
        const auto dotted = texts.localizedKey(key);
        const auto* text = textOf(dotted);
        ASSERT_NE(text, nullptr) << dotted;
        EXPECT_FALSE(text->empty()) << dotted;
    }
}

// The document component's screens compose their keys from the document type.
TEST(EnglishTexts, EveryDocumentTypeHasTheTextsOfItsCaptureScreens) {
    for (const auto type : documentTypes) {
        const std::string prefix = AdditionalDocumentScreens::textKeyPrefix + std::string(rawValue(type));
        for (const std::string suffix :
             {KavriCaptureAdditionalDocumentViewOverlay::messageKey, KavriCaptureAdditionalDocumentViewOverlay::hintKey,
              KavriInstructionAdditionalDocumentViewOverlay::messageKey}) {
            EXPECT_NE(textOf(prefix + suffix), nullptr) << prefix + suffix;
        }
    }
}

// A mistyped key in the table is never shown: every entry is a key of the text service or one of
// a document type.
TEST(EnglishTexts, EveryEntryIsAKeyTheScreensAskFor) {
    const KavriTextService texts;
    std::set<std::string> known;
    for (const auto key : KavriTextService::allKeys()) known.insert(texts.localizedKey(key));
    for (const auto& [key, text] : reference::englishTexts().items()) {
        EXPECT_TRUE(text.is_string()) << key;
        if (known.count(key)) continue;
        bool ofADocumentType = false;
        for (const auto type : documentTypes) {
            const std::string prefix = AdditionalDocumentScreens::textKeyPrefix + std::string(rawValue(type)) + ".";
            ofADocumentType = ofADocumentType || key.rfind(prefix, 0) == 0;
        }
        EXPECT_TRUE(ofADocumentType) << key;
    }
}

}  // namespace
}  // namespace kavri
