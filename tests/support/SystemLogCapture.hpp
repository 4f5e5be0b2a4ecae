/*
 * Installs a SystemLog sink that appends each line to a mutex-guarded list while the object lives,
 * and clears the sink when it goes.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/SystemLog.hpp"

namespace kavri::test {

/// Collects the plain SystemLog lines while alive.
class SystemLogCapture {
public:
    SystemLogCapture() : state_(std::make_shared<State>()) {
        // The sink holds its own share of the state, so a line logged during teardown still lands
        // in a live list.
        platform::SystemLog::setSink([state = state_](const std::string& line) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
        });
    }
    ~SystemLogCapture() { platform::SystemLog::setSink(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(state_->mutex);
        return state_->lines;
    }
    bool contains(const std::string& line) const {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kavri::test
