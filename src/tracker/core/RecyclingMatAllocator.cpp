#include "tracker/core/RecyclingMatAllocator.hpp"

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <vector>

namespace kavri {

RecyclingMatAllocator& RecyclingMatAllocator::shared() {
    // Never destroyed: matrices made by it may be freed at any time, exit included.
    static auto* instance = new RecyclingMatAllocator();
    return *instance;
}

RecyclingMatAllocator::~RecyclingMatAllocator() {
    releaseKept();
}

unsigned char* RecyclingMatAllocator::newBlock(size_t capacity) {
    auto* block = static_cast<unsigned char*>(cv::fastMalloc(headerSize + capacity));
    std::memcpy(block, &capacity, sizeof capacity);
    return block + headerSize;
}

size_t RecyclingMatAllocator::capacityOf(const unsigned char* data) {
    size_t capacity;
    std::memcpy(&capacity, data - headerSize, sizeof capacity);
    return capacity;
}

cv::UMatData* RecyclingMatAllocator::allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                                              cv::AccessFlag, cv::UMatUsageFlags) const {
    // Steps and total size as OpenCV's own allocator computes them: dense rows unless the caller's
    // data comes with steps of its own.
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            if (data && step[i] != cv::Mat::AUTO_STEP) {
                CV_Assert(total <= step[i]);
                total = step[i];
            } else {
                step[i] = total;
            }
        }
        total *= static_cast<size_t>(sizes[i]);
    }
    auto* u = new cv::UMatData(this);
    u->size = total;
    if (data) {
        u->data = u->origdata = static_cast<uchar*>(data);
        u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    unsigned char* block = nullptr;
    if (total >= minKeptBlock) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The smallest kept block that fits, however much larger: a crop's scale space then
        // takes the blocks that the tracker's whole-frame detection left, and a crop larger than
        // the last needs no fresh pages.
        const auto found = kept_.lower_bound(total);
        if (found != kept_.end()) {
            block = found->second;
            const size_t capacity = found->first;
            keptBytes_ -= capacity;
            kept_.erase(found);
            ++reused_;
            // Under the address sanitizer the slack beyond the matrix stays out of bounds.
            ASAN_UNPOISON_MEMORY_REGION(block, total);
            ASAN_POISON_MEMORY_REGION(block + total, capacity - total);
        } else {
            ++made_;
        }
    }
    // A new block has room for a matrix a quarter larger, as the next crop may be a little larger.
    if (!block) block = newBlock(total >= minKeptBlock ? (total + total / 4 + 4095) / 4096 * 4096 : total);
    u->data = u->origdata = block;
    return u;
}

bool RecyclingMatAllocator::allocate(cv::UMatData* data, cv::AccessFlag, cv::UMatUsageFlags) const {
    return data != nullptr;
}

void RecyclingMatAllocator::deallocate(cv::UMatData* u) const {
    if (!u) return;
    CV_Assert(u->urefcount == 0);
    CV_Assert(u->refcount == 0);
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
        unsigned char* block = u->origdata;
        const size_t capacity = capacityOf(block);
        bool kept = false;
        std::vector<unsigned char*> evicted;
        if (capacity >= minKeptBlock) {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Smaller blocks make room for a larger one: they are what a smaller crop left.
            while (keptBytes_ + capacity > maxKeptBytes && !kept_.empty() && kept_.begin()->first < capacity) {
                evicted.push_back(kept_.begin()->second);
                keptBytes_ -= kept_.begin()->first;
                kept_.erase(kept_.begin());
            }
            if (keptBytes_ + capacity <= maxKeptBytes) {
                // A kept block is out of bounds until it is handed out again.
                ASAN_POISON_MEMORY_REGION(block, capacity);
                kept_.emplace(capacity, block);
                keptBytes_ += capacity;
                kept = true;
            }
        }
        if (!kept) evicted.push_back(block);
        for (unsigned char* data : evicted) {
            ASAN_UNPOISON_MEMORY_REGION(data, capacityOf(data));
            cv::fastFree(data - headerSize);
        }
        u->origdata = nullptr;
    }
    delete u;
}

void RecyclingMatAllocator::releaseKept() const {
    std::multimap<size_t, unsigned char*> blocks;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        blocks.swap(kept_);
        keptBytes_ = 0;
    }
    for (const auto& [capacity, block] : blocks) {
        ASAN_UNPOISON_MEMORY_REGION(block, capacity);
        cv::fastFree(block - headerSize);
    }
}

size_t RecyclingMatAllocator::keptBytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return keptBytes_;
}

size_t RecyclingMatAllocator::reusedBlocks() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reused_;
}

size_t RecyclingMatAllocator::madeBlocks() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return made_;
}

DefaultMatAllocatorScope::DefaultMatAllocatorScope(cv::MatAllocator* allocator)
    : previous_(cv::Mat::getDefaultAllocator()) {
    cv::Mat::setDefaultAllocator(allocator);
}

DefaultMatAllocatorScope::~DefaultMatAllocatorScope() {
    cv::Mat::setDefaultAllocator(previous_);
}

}  // namespace kavri
