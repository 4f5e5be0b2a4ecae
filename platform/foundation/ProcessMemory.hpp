#pragma once

#include <functional>

namespace kavri::platform {

/// The process's heap, as far as the framework hands memory back to the system.
class ProcessMemory {
public:
    /// Gives the heap's free pages back to the system: with the GNU C library, malloc_trim(0),
    /// which returns the free space at the top of every arena and the whole free pages inside
    /// them; elsewhere nothing. Leaves the allocator's settings alone. Callable from any thread;
    /// it takes the arenas' locks one after another, so it belongs where a pause of a few
    /// milliseconds does not matter.
    static void returnFreedMemory();

    /// Replaces what returnFreedMemory() does (tests observe the call with it); nullptr restores
    /// the C library's trim.
    using Release = std::function<void()>;
    static void setRelease(Release release);
};

}  // namespace kavri::platform
