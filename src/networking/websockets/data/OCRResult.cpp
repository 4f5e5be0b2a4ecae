#include "networking/websockets/data/OCRResult.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"
#include "platform/foundation/Utf8.hpp"

namespace kavri {

void OCRResult::map(const MessagePackMap& from) {
    kavri::map(plainText, from, FIELD_PLAIN_TEXT);
    kavri::map(fieldType, from, FIELD_FIELD_TYPE);
    kavri::map(mrz, from, FIELD_MRZ);
}

Bytes OCRResult::packed() const {
    return MessagePackEncoder()
        .add(FIELD_PLAIN_TEXT, plainText)
        .add(FIELD_FIELD_TYPE, fieldType)
        .add(FIELD_MRZ, mrz)
        .pack();
}

void map(std::vector<std::shared_ptr<OCRResult>>& target, const MessagePackMap& from, std::string_view key) {
    map<OCRResult>(target, from, key, [](const OCRResult& result) {
        // The read text is the user's personal data (names, numbers, dates): only its kind and
        // length in characters (code points, not bytes) reach the log.
        AppLog::info("OCRService", "RESULT: " + result.fieldType + " (" +
                                       std::to_string(platform::Utf8::decode(result.plainText).size()) +
                                       " characters)");
    });
}

}  // namespace kavri
