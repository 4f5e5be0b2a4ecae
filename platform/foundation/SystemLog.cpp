/*
 * Sends each line, under one shared mutex, to the replaceable sink or else to standard output;
 * holding the lock through the write keeps lines from different threads whole and keeps setSink
 * from racing a print.
 */
#include "platform/foundation/SystemLog.hpp"

#include <cstdio>
#include <mutex>

namespace kavri::platform {

namespace {
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}
SystemLog::Sink& sink() {
    static SystemLog::Sink instance;
    return instance;
}
}  // namespace

void SystemLog::print(std::string_view line) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line so each line shows at once even when standard output is a pipe and thus
    // fully buffered.
    std::fflush(stdout);
}

void SystemLog::setSink(Sink sink_) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(sink_);
}

}  // namespace kavri::platform
