/*
 * Reads and writes a dropdown choice as a two-entry map with "value" and "label" strings.
 */
#include "networking/websockets/data/Option.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

void Option::map(const MessagePackMap& from) {
    kavri::map(value, from, FIELD_VALUE);
    kavri::map(label, from, FIELD_LABEL);
}

Bytes Option::packed() const {
    return MessagePackEncoder().add(FIELD_VALUE, value).add(FIELD_LABEL, label).pack();
}

}  // namespace kavri
