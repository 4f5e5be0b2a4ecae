/*
 * Tests PageAllocator, which hands out zero-filled blocks. Below the size that ownPagesFrom
 * reports, blocks come from the heap; at that size and above, each block takes page-aligned pages
 * of its own, and release unmaps them. SIZE_MAX from ownPagesFrom means that no size takes its own
 * pages. mincore is used to see whether pages are still mapped after release.
 */
#include "platform/foundation/PageAllocator.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

using kavri::platform::PageAllocator;

namespace {

bool allZero(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// Whether any page of the range is still mapped in the process.
bool mapped(const uint8_t* bytes, size_t size) {
    // mincore fails with ENOMEM when part of the range is unmapped, so success or any other error
    // counts as mapped. The residency vector needs one byte per page, with the count rounded up.
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> residency((size + page - 1) / page);
    return mincore(const_cast<uint8_t*>(bytes), size, residency.data()) == 0 || errno != ENOMEM;
}

}  // namespace

TEST(PageAllocatorTest, EverySizeComesZeroedAndWholeAcrossTheThreshold) {
    const size_t from = PageAllocator::ownPagesFrom();
    // The sizes are zero, one page, odd sizes and, when there is a threshold, one below it, at it
    // and one above it, so both paths run.
    std::vector<size_t> sizes{0, 1, 4096, 256 * 1024 - 1, 750 * 4 * 1624 + 3};
    if (from != SIZE_MAX) sizes.insert(sizes.end(), {from - 1, from, from + 1});
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // A block given back dirty must not come back dirty: fill each one before releasing it.
        for (int round = 0; round < 2; ++round) {
            uint8_t* bytes = PageAllocator::allocate(size);
            ASSERT_NE(bytes, nullptr);
            EXPECT_TRUE(allZero(bytes, size));
            if (size > 0) {
                std::fill(bytes, bytes + size, uint8_t{0x5A});
            }
            PageAllocator::release(bytes, size);
        }
    }
    // Releasing null must be accepted, whatever size is passed with it.
    PageAllocator::release(nullptr, 1 << 20);
}

TEST(PageAllocatorTest, LargeBlocksTakePagesOfTheirOwnAndGiveThemBack) {
    const size_t from = PageAllocator::ownPagesFrom();
    if (from == SIZE_MAX) GTEST_SKIP() << "every block comes from the heap in this build";
    EXPECT_FALSE(PageAllocator::takesOwnPages(from - 1));
    EXPECT_TRUE(PageAllocator::takesOwnPages(from));

    const size_t size = 750 * 4 * 1624;  // a full-screen drawing surface
    uint8_t* bytes = PageAllocator::allocate(size);
    ASSERT_NE(bytes, nullptr);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Blocks with their own pages must start on a page boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % page, 0u);
    EXPECT_TRUE(mapped(bytes, size));
    PageAllocator::release(bytes, size);
    EXPECT_FALSE(mapped(bytes, size));
}
