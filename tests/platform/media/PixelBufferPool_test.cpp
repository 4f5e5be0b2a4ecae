/*
 * Tests a pool that recycles pixel buffers. A buffer whose last shared_ptr is dropped goes to the
 * pool's spares, and a later request of the same width, height and format gets that memory back
 * with its attachments cleared and no link to its earlier owner. A request of another size or
 * format gets other memory, and a request of a new size frees the spares of the old one. The
 * maximum passed to make bounds the spares; releaseFreeBuffers and the end of the pool free them,
 * which PixelBuffer::liveCount shows.
 */
#include "platform/media/PixelBufferPool.hpp"

#include <gtest/gtest.h>

namespace kavri::platform {
namespace {

constexpr OSType k420f = PixelFormat::k420YpCbCr8BiPlanarFullRange;

// Fresh memory is zeroed: a recycled buffer shows itself by the mark its last user left.
void mark(PixelBuffer& buffer) {
    buffer.baseAddressOfPlane(0)[0] = 0x5a;
}
bool marked(const PixelBuffer& buffer) {
    return buffer.baseAddressOfPlane(0)[0] == 0x5a;
}

TEST(PixelBufferPool, HandsOutAgainABufferItsUserLetGoOfAsANewOwner) {
    auto pool = PixelBufferPool::make(2);
    auto first = pool->buffer(64, 48, k420f);
    ASSERT_TRUE(first);
    mark(*first);
    first->attachments["colour"] = "709";
    // The weak pointer expires only once no owner of the first handle is left, so its expiry after
    // the second request shows the memory comes back under a new owner.
    std::weak_ptr<PixelBuffer> shown = first;
    first.reset();
    EXPECT_EQ(pool->freeCount(), 1u);

    auto second = pool->buffer(64, 48, k420f);
    ASSERT_TRUE(second);
    EXPECT_TRUE(marked(*second)) << "the same memory";
    EXPECT_TRUE(second->attachments.empty());
    EXPECT_TRUE(shown.expired()) << "a frame shown before is not taken for the next one";
    EXPECT_EQ(pool->freeCount(), 0u);

    // Another size or format takes other memory.
    mark(*second);
    second.reset();
    for (auto other : {pool->buffer(48, 64, k420f), pool->buffer(64, 48, PixelFormat::k32BGRA)}) {
        ASSERT_TRUE(other);
        EXPECT_FALSE(marked(*other));
    }
}

TEST(PixelBufferPool, AStreamThatChangesSizeRecyclesItsNewBuffersInPlaceOfTheOldSpares) {
    auto pool = PixelBufferPool::make(1);
    // A buffer taken and dropped at once leaves exactly one spare of 64×48.
    pool->buffer(64, 48, k420f).reset();
    ASSERT_EQ(pool->freeCount(), 1u);
    auto turned = pool->buffer(48, 64, k420f);
    EXPECT_EQ(pool->freeCount(), 0u) << "the spare of the old size is freed";
    mark(*turned);
    turned.reset();
    auto next = pool->buffer(48, 64, k420f);
    ASSERT_TRUE(next);
    EXPECT_TRUE(marked(*next));
}

TEST(PixelBufferPool, KeepsNoMoreSpareBuffersThanItsMaximumAndFreesThemWhenAskedOrGone) {
    const size_t before = PixelBuffer::liveCount();
    auto pool = PixelBufferPool::make(2);
    std::vector<std::shared_ptr<PixelBuffer>> handedOut;
    // Three buffers are out at once with a maximum of two, so when they are dropped only two are
    // kept and the third is freed.
    for (int i = 0; i < 3; ++i) handedOut.push_back(pool->buffer(32, 32, k420f));
    handedOut.clear();
    EXPECT_EQ(pool->freeCount(), 2u);
    EXPECT_EQ(PixelBuffer::liveCount(), before + 2);

    pool->releaseFreeBuffers();
    EXPECT_EQ(pool->freeCount(), 0u);
    EXPECT_EQ(PixelBuffer::liveCount(), before);

    // A buffer let go of after its pool is gone is freed.
    auto kept = pool->buffer(32, 32, k420f);
    pool.reset();
    // The buffer still out outlives its pool; dropping it afterwards frees it instead of returning
    // it.
    EXPECT_EQ(PixelBuffer::liveCount(), before + 1);
    kept.reset();
    EXPECT_EQ(PixelBuffer::liveCount(), before);
}

}  // namespace
}  // namespace kavri::platform
