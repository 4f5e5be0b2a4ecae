#include "platform/foundation/PageAllocator.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace kavri::platform {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kOwnPagesFrom = SIZE_MAX;
#else
// A quarter of a megabyte: a camera frame (some 3 MB) and a full-screen surface (some 5 MB) are
// far above it, icons and glyph masks below.
constexpr size_t kOwnPagesFrom = 256 * 1024;
#endif
}  // namespace

uint8_t* PageAllocator::allocate(size_t size, bool writtenWhole) {
    if (size < kOwnPagesFrom) {
        // Zeroed by memset rather than by value-initialising the array: under the sanitizers the
        // latter is a checked loop over every byte, a fifth of a sanitized host's time when it
        // takes camera frames.
        auto* bytes = new (std::nothrow) uint8_t[size];
        if (bytes) std::memset(bytes, 0, size);
        return bytes;
    }
    const int populate = writtenWhole ? MAP_POPULATE : 0;
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
}

void PageAllocator::release(uint8_t* bytes, size_t size) {
    if (bytes == nullptr) return;
    if (size < kOwnPagesFrom) {
        delete[] bytes;
    } else {
        munmap(bytes, size);
    }
}

bool PageAllocator::takesOwnPages(size_t size) {
    return size >= kOwnPagesFrom;
}

size_t PageAllocator::ownPagesFrom() {
    return kOwnPagesFrom;
}

}  // namespace kavri::platform
