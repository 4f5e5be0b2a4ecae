#pragma once

#include <nlohmann/json.hpp>

namespace kavri::reference {

/// The English text table the server sends in its resources reply: every text key the screens
/// use (dotted form) to its display text. Built into the program from texts_en.json, so neither
/// the server nor a test reads a file at run time.
const nlohmann::json& englishTexts();

}  // namespace kavri::reference
