#include "platform/foundation/ProcessMemory.hpp"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavri::platform {

namespace {
// The test's replacement of the trim, if any, and the lock that guards it.
struct Replacement {
    std::mutex mutex;
    ProcessMemory::Release release;
};
Replacement& replacement() {
    static Replacement instance;
    return instance;
}
}  // namespace

void ProcessMemory::returnFreedMemory() {
    Release release;
    {
        std::lock_guard lock(replacement().mutex);
        release = replacement().release;
    }
    if (release) {
        release();
        return;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ProcessMemory::setRelease(Release release) {
    std::lock_guard lock(replacement().mutex);
    replacement().release = std::move(release);
}

}  // namespace kavri::platform
