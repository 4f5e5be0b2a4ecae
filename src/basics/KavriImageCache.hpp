#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "basics/KavriImage.hpp"
#include "basics/Lock.hpp"

namespace kavri {

/// Frames kept by identifier (capture milliseconds, so ascending identifiers are oldest first)
/// until a server reply names one of them again.
///
/// Eviction is coarse: a put() that finds more than `capacity` entries first drops the oldest
/// half plus one, so a cache that only grows moves between about half and capacity + 1 entries
/// and the sort is paid once every capacity / 2 insertions. Every operation holds the cache's
/// own lock and takes no other.
class KavriImageCache : public platform::Object {
public:
    explicit KavriImageCache(int withCapacity);

    void clear();
    /// Stores the image under its identifier, replacing an entry with the same identifier.
    void put(const std::shared_ptr<KavriImage>& image);
    std::shared_ptr<KavriImage> get(uint64_t identifier) const;
    void remove(uint64_t identifier);
    /// Keeps only the image stored under `identifier`; nothing changes when there is none.
    void removeAllExceptOne(uint64_t identifier);
    size_t count() const;

private:
    std::map<uint64_t, std::shared_ptr<KavriImage>> cache_ GUARDED_BY(lock_);
    mutable Lock lock_;
    const int capacity_;
};

}  // namespace kavri
