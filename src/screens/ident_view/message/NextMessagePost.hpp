#pragma once

#include <cstdint>
#include <functional>

#include "platform/dispatch/Clock.hpp"

namespace kavri {

/// The delayed "processNextMessage" with which a feedback message lets the message queue go on
/// (the bottom card after its display time, the sheet a while after its close). The post belongs
/// to the session that armed it: once that session has ended it goes out no more. The queue it
/// was meant for was emptied at the end, and a later session's queue would take it for the end of
/// its own message: it would cut that message short and replay its reply early, or replay a reply
/// the session has already moved on from and take it back to that reply's step.
class NextMessagePost {
public:
    /// `sessionSerial` reads the broker's session serial (the shared broker's by default).
    explicit NextMessagePost(std::function<uint64_t()> sessionSerial = nullptr);

    /// Posts "processNextMessage", without object, on the shared centre `delay` from now, on the
    /// main queue, unless the session running now has ended by then. `whenDue` runs at that time
    /// in either case.
    void arm(platform::Duration delay, std::function<void()> whenDue = nullptr) const;

private:
    std::function<uint64_t()> sessionSerial;
};

}  // namespace kavri
