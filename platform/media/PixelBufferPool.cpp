#include "platform/media/PixelBufferPool.hpp"

#include <algorithm>

namespace kavri::platform {

// The deleter of a hand-out: gives the buffer back to its pool, or frees it when the pool is gone.
struct PixelBufferPool::GiveBack {
    std::weak_ptr<PixelBufferPool> pool;
    std::shared_ptr<PixelBuffer> buffer;
    void operator()(PixelBuffer*) {
        // Taken out of the deleter, which lives on as long as weak references to the hand-out do.
        auto taken = std::move(buffer);
        if (auto owner = pool.lock()) owner->takeBack(std::move(taken));
    }
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::make(size_t maximumFree) {
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(maximumFree));
}

std::shared_ptr<PixelBuffer> PixelBufferPool::buffer(int width, int height, OSType format) {
    std::shared_ptr<PixelBuffer> buffer;
    // Spares of another size or format when the stream changed: freed after the lock.
    std::vector<std::shared_ptr<PixelBuffer>> stale;
    {
        std::lock_guard lock(mutex_);
        const auto fits = std::find_if(free_.begin(), free_.end(), [&](const auto& candidate) {
            return candidate->width() == width && candidate->height() == height && candidate->pixelFormat() == format;
        });
        if (fits != free_.end()) {
            buffer = std::move(*fits);
            free_.erase(fits);
        } else {
            stale.swap(free_);
        }
    }
    if (buffer) {
        buffer->attachments.clear();
    } else {
        buffer = PixelBuffer::create(width, height, format);
        if (!buffer) return nullptr;
    }
    PixelBuffer* pixels = buffer.get();
    return std::shared_ptr<PixelBuffer>(pixels, GiveBack{weak_from_this(), std::move(buffer)});
}

void PixelBufferPool::takeBack(std::shared_ptr<PixelBuffer> buffer) {
    // A buffer beyond the free maximum is freed with the argument, after the lock.
    std::lock_guard lock(mutex_);
    if (free_.size() < maximumFree_) free_.push_back(std::move(buffer));
}

void PixelBufferPool::releaseFreeBuffers() {
    std::vector<std::shared_ptr<PixelBuffer>> released;
    std::lock_guard lock(mutex_);
    released.swap(free_);
}

size_t PixelBufferPool::freeCount() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

}  // namespace kavri::platform
