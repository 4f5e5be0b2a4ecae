#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/WebSocketResponse.hpp"
#include "networking/websockets/data/UserInputField.hpp"

namespace kavri {

/// The kind of document component, its aspect ratio (height and width parts) and the
/// fields of its data-input form.
class StartDocumentComponentResponsePayload : public Packable, public Mappable {
public:
    static constexpr std::string_view FIELD_DOCUMENTTYPE = "document_type";
    static constexpr std::string_view FIELD_HEIGHTRATIO = "height_ratio";
    static constexpr std::string_view FIELD_WIDTHRATIO = "width_ratio";
    static constexpr std::string_view FIELD_USERINPUTFIELDS = "input_configs";

    StartDocumentComponentResponsePayload() = default;
    StartDocumentComponentResponsePayload(std::string documentType, int64_t heightRatio, int64_t widthRatio,
                                          std::vector<std::shared_ptr<UserInputField>> userInputFields);

    Bytes packed() const override;
    void map(const MessagePackMap& from) override;

    std::string documentType;
    int64_t heightRatio = 0;
    int64_t widthRatio = 0;
    std::vector<std::shared_ptr<UserInputField>> userInputFields;
};

/// The reply that starts a document component: its kind, aspect ratio and data-input form.
class StartDocumentComponentResponse : public WebSocketResponse<StartDocumentComponentResponsePayload> {
public:
    explicit StartDocumentComponentResponse(const DecodedFrame& packed);
};

}  // namespace kavri
