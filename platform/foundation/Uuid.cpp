/*
 * Makes a fresh Boost random generator on each call and formats its UUID as 36 lower-case hex and
 * hyphen characters.
 */
#include "platform/foundation/Uuid.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace kavri::platform {

std::string randomUuidString() {
    return boost::uuids::to_string(boost::uuids::random_generator()());
}

}  // namespace kavri::platform
