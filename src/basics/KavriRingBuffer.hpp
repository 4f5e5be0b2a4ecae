#pragma once

#include <memory>
#include <vector>

#include "basics/Lock.hpp"

namespace kavri {

/// The newest `capacity` objects of one kind in fixed slots, the oldest overwritten first.
///
/// Slot numbers address slots, not ages: before the first wrap slot 0 is the oldest, after it
/// the oldest is in the slot the next put() writes. Every operation takes the buffer's lock, so
/// the camera's frame path and the services' queues can share one buffer. put() allocates
/// nothing.
template <typename T>
class KavriRingBuffer {
public:
    using Element = std::shared_ptr<T>;

    explicit KavriRingBuffer(int capacity) : buffer_(static_cast<size_t>(capacity < 1 ? 1 : capacity)) {}
    KavriRingBuffer(const KavriRingBuffer&) = delete;
    KavriRingBuffer& operator=(const KavriRingBuffer&) = delete;

    void put(Element newElement) {
        LockGuard guard(lock_);
        buffer_[static_cast<size_t>(index_)] = std::move(newElement);
        index_ = index_ + 1 < capacity() ? index_ + 1 : 0;
        if (count_ < capacity()) ++count_;
    }

    /// Slots written since creation or the last clear(), at most the capacity.
    int size() const {
        LockGuard guard(lock_);
        return count_;
    }

    /// The element of slot `index` when the slot has been written since the last clear().
    Element get(int index) const {
        LockGuard guard(lock_);
        if (index < 0 || index >= count_) return nullptr;
        return buffer_[static_cast<size_t>(index)];
    }

    /// The element written last; nothing when nothing was written since the last clear(), so that
    /// a frame kept from an earlier session can never come back.
    Element getLast() const {
        LockGuard guard(lock_);
        if (count_ == 0) return nullptr;
        return buffer_[static_cast<size_t>(index_ == 0 ? capacity() - 1 : index_ - 1)];
    }

    /// Forgets what was written and lets go of the elements: a buffer of camera frames cleared at
    /// a session's end holds none of them (some 3 MB each) until the next session overwrites it.
    void clear() {
        LockGuard guard(lock_);
        for (auto& slot : buffer_) slot.reset();
        index_ = 0;
        count_ = 0;
    }

    int capacity() const { return static_cast<int>(buffer_.size()); }

private:
    // The slots are read and written under the lock too; their number never changes, so
    // capacity() needs no lock.
    std::vector<Element> buffer_;
    int index_ GUARDED_BY(lock_) = 0;
    int count_ GUARDED_BY(lock_) = 0;
    mutable Lock lock_;
};

}  // namespace kavri
