/*
 * Reads one data-input field and its dropdown options from a reply map, and writes them back with
 * the same five keys.
 */
#include "networking/websockets/data/UserInputField.hpp"

#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

void UserInputField::map(const MessagePackMap& from) {
    kavri::map(fieldType, from, FIELD_FIELD_TYPE);
    kavri::map(fieldLabel, from, FIELD_FIELD_LABEL);
    kavri::map(mandatory, from, FIELD_MANDATORY);
    kavri::map(dropdown, from, FIELD_DROPDOWN);
    // Each option is read by Option::map from one map of the list.
    kavri::map(options, from, FIELD_OPTIONS);
}

Bytes UserInputField::packed() const {
    return MessagePackEncoder()
        .add(FIELD_FIELD_TYPE, fieldType)
        .add(FIELD_FIELD_LABEL, fieldLabel)
        .add(FIELD_MANDATORY, mandatory)
        .add(FIELD_DROPDOWN, dropdown)
        .add(FIELD_OPTIONS, options)
        .pack();
}

}  // namespace kavri
