#pragma once

#include <cstddef>
#include <cstdint>

namespace kavri::platform {

/// Zeroed memory for large, short-lived blocks: camera frames and drawing surfaces.
///
/// Blocks from ownPagesFrom() bytes on take whole pages of their own, which go back to the system
/// the moment the block is released. From the C library's heap, blocks of some megabytes made and
/// freed by the hundred on several threads would move its threshold for such blocks up and then
/// settle in every thread's arena, whose partly used pages the process keeps after the session.
/// Smaller blocks come from the heap. Under the address sanitizer every block comes from the heap,
/// so that it checks their bounds.
class PageAllocator {
public:
    /// A zeroed block of `size` bytes (a valid pointer for size 0 too); nullptr when the memory
    /// cannot be had. Callable from any thread.
    ///
    /// `writtenWhole`: the caller writes every page of the block straight away (a camera frame),
    /// so its own pages are mapped in one step, which costs a fraction of taking them in one
    /// fault at a time. Blocks that may stay partly untouched (a drawing surface) leave it off.
    static uint8_t* allocate(size_t size, bool writtenWhole = false);

    /// Gives back a block from allocate(), with the size it was asked for; nullptr does nothing.
    static void release(uint8_t* bytes, size_t size);

    /// Whether a block of this size takes pages of its own.
    static bool takesOwnPages(size_t size);

    /// The smallest size that takes pages of its own (SIZE_MAX when every block uses the heap).
    static size_t ownPagesFrom();
};

}  // namespace kavri::platform
