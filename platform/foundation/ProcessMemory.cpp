#include "platform/foundation/ProcessMemory.hpp"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavri::platform {

namespace {
std::mutex& releaseMutex() {
    static std::mutex mutex;
    return mutex;
}
ProcessMemory::Release& replacement() {
    static ProcessMemory::Release instance;
    return instance;
}
}  // namespace

void ProcessMemory::returnFreedMemory() {
    Release release;
    {
        std::lock_guard lock(releaseMutex());
        release = replacement();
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
    std::lock_guard lock(releaseMutex());
    replacement() = std::move(release);
}

}  // namespace kavri::platform
