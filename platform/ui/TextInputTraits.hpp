#pragma once

namespace kavri::platform {

/// The keyboard a text input asks for.
enum class KeyboardType { defaultType, numberPad, emailAddress, decimalPad, phonePad };
/// The label of the keyboard's return key; what the key does stays the input's own (a text
/// field asks its delegate, a text view takes a line break).
enum class ReturnKeyType { defaultKey, done, next, go, search };

}  // namespace kavri::platform
