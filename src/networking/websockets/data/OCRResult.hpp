#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "platform/foundation/Object.hpp"

namespace kavri {

/// One field the server read from the document image.
class OCRResult : public platform::Object, public Mappable, public Packable {
public:
    static constexpr std::string_view FIELD_PLAIN_TEXT = "plain_text";
    static constexpr std::string_view FIELD_FIELD_TYPE = "field_type";
    static constexpr std::string_view FIELD_MRZ = "mrz";

    void map(const MessagePackMap& from) override;
    /// "plain_text", "field_type" (strings), "mrz" (boolean).
    Bytes packed() const override;

    std::string plainText;
    std::string fieldType;
    bool mrz = false;
};

/// Appends one result per map of the list under `key` (nothing when the list holds anything but
/// maps) and logs each as "RESULT: <field type> (<n> characters)" for the reading service; the
/// read text itself never reaches the log.
void map(std::vector<std::shared_ptr<OCRResult>>& target, const MessagePackMap& from, std::string_view key);

}  // namespace kavri
