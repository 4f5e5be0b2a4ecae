#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kavri {

/// The bytes of one MessagePack value or of one whole frame.
using Bytes = std::vector<uint8_t>;

/// What packs itself into exactly one complete MessagePack value.
class Packable {
public:
    virtual ~Packable() = default;
    virtual Bytes packed() const = 0;
};

/// A string's MessagePack string form; the plain UTF-8 bytes without a header when it is too long
/// to be described by any string header.
Bytes packed(std::string_view text);

/// A shared record's packed form; a missing record stands in as an empty map so that the count
/// in an enclosing list or map header stays true.
template <class T>
Bytes packed(const std::shared_ptr<T>& record) {
    if (!record) return Bytes{0x80};
    return record->packed();
}

}  // namespace kavri
