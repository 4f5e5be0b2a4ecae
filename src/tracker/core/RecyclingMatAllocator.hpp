#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <opencv2/core.hpp>

namespace kavri {

/// An OpenCV matrix allocator that keeps the large blocks it frees and hands them out again.
///
/// A feature frame's detector builds a scale space of several frame-sized float images and frees
/// it before it returns. The C library gives memory that large back to the system (or maps it
/// afresh), so every feature frame writes to new pages and pays a page fault for each one: on a
/// whole-frame search that is more than the detection itself. Kept here, the next feature frame
/// writes to pages that are already there. A request takes the smallest kept block that holds it,
/// however much larger, so the blocks of a whole-frame detection serve every crop after it.
///
/// Thread-safe (the detector's parallel loops allocate on the pool's threads). Matrices keep a
/// pointer to the allocator that made them, so the shared instance lives as long as the process.
class RecyclingMatAllocator : public cv::MatAllocator {
public:
    /// Blocks smaller than this go straight back to the C library, which reuses them cheaply.
    static constexpr size_t minKeptBlock = 64 * 1024;
    /// At most this many bytes are kept; a block freed beyond it goes back to the C library.
    static constexpr size_t maxKeptBytes = 48 * 1024 * 1024;

    static RecyclingMatAllocator& shared();

    RecyclingMatAllocator() = default;
    /// Only for an allocator whose matrices are all gone.
    ~RecyclingMatAllocator() override;
    RecyclingMatAllocator(const RecyclingMatAllocator&) = delete;
    RecyclingMatAllocator& operator=(const RecyclingMatAllocator&) = delete;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usageFlags) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag accessFlags, cv::UMatUsageFlags usageFlags) const override;
    void deallocate(cv::UMatData* data) const override;

    /// Hands every kept block back to the C library.
    void releaseKept() const;
    size_t keptBytes() const;
    /// Allocations served by a kept block so far.
    size_t reusedBlocks() const;
    /// Blocks of at least minKeptBlock bytes made afresh so far.
    size_t madeBlocks() const;

private:
    // Every block starts with a header that records its usable size; the matrix data follows it,
    // aligned as OpenCV aligns its own.
    static constexpr size_t headerSize = 64;
    static unsigned char* newBlock(size_t capacity);
    static size_t capacityOf(const unsigned char* data);

    mutable std::mutex mutex_;
    mutable std::multimap<size_t, unsigned char*> kept_;  // usable size -> matrix data
    mutable size_t keptBytes_ = 0;
    mutable size_t reused_ = 0;
    mutable size_t made_ = 0;
};

/// Makes an allocator OpenCV's default for new matrices for a scope, and gives back the one before
/// it. The default is process-wide: only for a process where nothing else runs OpenCV meanwhile.
class DefaultMatAllocatorScope {
public:
    explicit DefaultMatAllocatorScope(cv::MatAllocator* allocator);
    ~DefaultMatAllocatorScope();
    DefaultMatAllocatorScope(const DefaultMatAllocatorScope&) = delete;
    DefaultMatAllocatorScope& operator=(const DefaultMatAllocatorScope&) = delete;

private:
    cv::MatAllocator* const previous_;
};

}  // namespace kavri
