#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/PixelBuffer.hpp"

namespace kavri::platform {

/// Recycles the pixel buffers of a stream of frames. A buffer handed out comes back to the pool
/// when its last user lets go of it, and the next request of its size and format takes it again:
/// its memory is already the process's, where a new frame-sized buffer takes fresh pages that
/// cost more to touch for the first time than the conversion that fills them.
///
/// Each hand-out is a new shared owner (a weak reference to an earlier hand-out of the same
/// memory expires with it), so a frame shown before is never taken for the next one. The pool
/// keeps at most `maximumFree` buffers nobody uses; a buffer that comes back beyond that, or after
/// the pool is gone, is freed, and so are the spares when a request of another size or format
/// comes (the stream changed). Any thread.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    static std::shared_ptr<PixelBufferPool> make(size_t maximumFree);

    /// A buffer of this size and format, without attachments and with the contents it last had
    /// when it is a recycled one; nullptr where PixelBuffer::create gives none.
    std::shared_ptr<PixelBuffer> buffer(int width, int height, OSType format);
    /// Frees the buffers nobody uses now.
    void releaseFreeBuffers();
    size_t freeCount() const;

private:
    struct GiveBack;
    explicit PixelBufferPool(size_t maximumFree) : maximumFree_(maximumFree) {}
    void takeBack(std::shared_ptr<PixelBuffer> buffer);

    const size_t maximumFree_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<PixelBuffer>> free_;  // guarded by mutex_
};

}  // namespace kavri::platform
