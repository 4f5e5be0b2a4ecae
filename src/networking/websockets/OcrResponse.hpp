#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/OCRResult.hpp"

namespace kavri {

/// The read fields in order, the success flag and the document number.
class OcrResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_OCRRESULTS = "ocr_results";
    static constexpr std::string_view FIELD_OCRSUCCESS = "ocr_success";
    static constexpr std::string_view FIELD_DOCUMENTNUMBER = "document_number";

    OcrResponsePayload() = default;
    OcrResponsePayload(std::vector<std::shared_ptr<OCRResult>> ocrResults, bool ocrSuccess, int64_t documentNumber);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    std::vector<std::shared_ptr<OCRResult>> ocrResults;
    bool ocrSuccess = false;
    int64_t documentNumber = 0;
};

/// The fields the server read, whether reading succeeded, and the document number.
class OcrResponse : public WebSocketResponse<OcrResponsePayload> {
public:
    explicit OcrResponse(const DecodedFrame& packed);
};

}  // namespace kavri
