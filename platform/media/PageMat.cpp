/*
 * Makes OpenCV matrices whose pixel memory comes from PageAllocator, by installing a custom
 * cv::MatAllocator on the matrix before create(). The allocator works out each dimension's stride
 * and the total byte size. deallocate hands the block back to PageAllocator unless the caller
 * supplied the memory.
 */
#include "platform/media/PageMat.hpp"

#include <new>

#include "platform/foundation/PageAllocator.hpp"

namespace kavri::platform {

namespace {

/// Gives matrices their memory from PageAllocator.
class PageMatAllocator : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        // Strides are built from the last dimension outward. For a 1080 × 1920 CV_8UC4 matrix this
        // gives step[1] = 4, step[0] = 7680 and total = 8,294,400 bytes. When caller data comes
        // with an explicit stride, that stride replaces the running total.
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= static_cast<size_t>(sizes[i]);
        }
        auto* data = data0 ? static_cast<uchar*>(data0) : PageAllocator::allocate(total);
        // A null block from PageAllocator becomes std::bad_alloc rather than a matrix without
        // pixels.
        if (!data) throw std::bad_alloc();
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        // Marks caller-supplied memory, so deallocate releases only the UMatData and never that
        // memory.
        if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    // The pixels are already in place at allocation, so this only reports whether there is a
    // block.
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }
    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) PageAllocator::release(u->origdata, u->size);
        delete u;
    }
};

}  // namespace

cv::Mat pageMat(int rows, int cols, int type) {
    // Never destroyed: a matrix may outlive the statics of this file.
    static auto* allocator = new PageMatAllocator;
    cv::Mat mat;
    // Must be set before create(), because create is what calls allocate.
    mat.allocator = allocator;
    mat.create(rows, cols, type);
    return mat;
}

}  // namespace kavri::platform
