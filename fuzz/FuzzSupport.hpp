#pragma once

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "basics/AppLog.hpp"
#include "networking/websockets/core/Packable.hpp"

namespace kavri::fuzz {

/// Keeps the reading service's log lines out of the run; the decoder's own failure lines go to
/// standard output, which the runs close with -close_fd_mask=1.
inline void silenceLog() {
    AppLog::setSink([](const std::string&) {});
}

/// A reply read, re-packed, read again and re-packed must give the same bytes: whatever the
/// first read accepted survives a replay unchanged.
template <class Reply>
void checkRepackIsStable(const uint8_t* data, size_t size) {
    Reply first(std::span<const uint8_t>(data, size));
    const Bytes once = first.packed();
    Reply second(once);
    if (second.packed() != once) {
        std::fprintf(stderr, "re-packing a re-packed reply changed its bytes\n");
        std::abort();
    }
}

}  // namespace kavri::fuzz
