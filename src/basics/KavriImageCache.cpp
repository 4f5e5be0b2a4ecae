/*
 * Stores images in an identifier-ordered map under one lock, with bulk eviction of the oldest
 * entries on insertion.
 */
#include "basics/KavriImageCache.hpp"

namespace kavri {

KavriImageCache::KavriImageCache(int withCapacity) : capacity_(withCapacity) {}

void KavriImageCache::clear() {
    LockGuard guard(lock_);
    cache_.clear();
}

void KavriImageCache::put(const std::shared_ptr<KavriImage>& image) {
    if (!image) return;
    LockGuard guard(lock_);
    if (static_cast<int64_t>(cache_.size()) > capacity_) {
        // The map is ordered by identifier: its first entries are the oldest.
        const auto half = static_cast<size_t>(static_cast<double>(cache_.size()) * 0.5);
        auto end = cache_.begin();
        std::advance(end, static_cast<std::ptrdiff_t>(std::min(half + 1, cache_.size())));
        cache_.erase(cache_.begin(), end);
    }
    // Eviction runs before this step even when the identifier is already stored.
    cache_[image->identifier()] = image;
}

std::shared_ptr<KavriImage> KavriImageCache::get(uint64_t identifier) const {
    LockGuard guard(lock_);
    auto found = cache_.find(identifier);
    return found != cache_.end() ? found->second : nullptr;
}

void KavriImageCache::remove(uint64_t identifier) {
    LockGuard guard(lock_);
    cache_.erase(identifier);
}

void KavriImageCache::removeAllExceptOne(uint64_t identifier) {
    // get() takes the lock itself, so it runs before this method's own guard.
    auto kept = get(identifier);
    if (!kept) return;
    LockGuard guard(lock_);
    cache_.clear();
    cache_[kept->identifier()] = kept;
}

size_t KavriImageCache::count() const {
    LockGuard guard(lock_);
    return cache_.size();
}

}  // namespace kavri
