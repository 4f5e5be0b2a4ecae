/*
 * Declares the CLASSIFICATION reply, whose payload holds three collections under fixed MessagePack
 * keys, and the response type that carries that payload.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"
#include "networking/websockets/data/DocumentOption.hpp"

namespace kavri {

/// Verdicts in the server's order, options by country name, and verdicts by option name.
class ClassificationResponsePayload : public Packable, public Mappable {
public:
    // These key names are shared by packed() and map(); changing one changes both the encoding and
    // the decoding.
    static constexpr std::string_view FIELD_CLASSIFICATIONS = "classifications";
    static constexpr std::string_view FIELD_DOCUMENTOPTIONS = "document_options";
    static constexpr std::string_view FIELD_CLASSIFICATIONOPTIONS = "classification_options";

    // The collections start empty, which is the state the response type hands over for filling
    // from a frame.
    ClassificationResponsePayload() = default;
    ClassificationResponsePayload(std::vector<std::shared_ptr<ClassificationResult>> classifications,
                                  std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions,
                                  std::map<std::string, std::shared_ptr<ClassificationResult>> classificationOptions);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    // A vector, so the verdicts keep the server's order.
    std::vector<std::shared_ptr<ClassificationResult>> classifications;
    // A std::map keeps its keys sorted, so the server's order of options is not preserved here.
    std::map<std::string, std::shared_ptr<DocumentOption>> documentOptions;
    // Also a sorted std::map, keyed by option name.
    std::map<std::string, std::shared_ptr<ClassificationResult>> classificationOptions;
};

/// The server's verdicts on the document and the countries offered for manual classification.
class ClassificationResponse : public WebSocketResponse<ClassificationResponsePayload> {
public:
    // Takes an already decoded frame rather than raw bytes.
    explicit ClassificationResponse(const DecodedFrame& packed);
};

}  // namespace kavri
