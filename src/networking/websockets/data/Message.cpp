/*
 * Reads a feedback message's title key, body key and display duration from a reply map, and writes
 * them back under the same keys.
 */
#include "networking/websockets/data/Message.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

// key is filled from "title_key" and _description from "description_key".
void Message::map(const MessagePackMap& from) {
    kavri::map(key, from, FIELD_KEY);
    kavri::map(_description, from, FIELD_DISPLAY_DESCRIPTION);
    kavri::map(displayDuration, from, FIELD_DISPLAY_DURATION);
}

Bytes Message::packed() const {
    return MessagePackEncoder()
        .add(FIELD_KEY, key)
        .add(FIELD_DISPLAY_DESCRIPTION, _description)
        .add(FIELD_DISPLAY_DURATION, displayDuration)
        .pack();
}

}  // namespace kavri
