/*
 * Gives each service state its case name as text and parses that text back, with the table of all
 * nine cases driving the parse.
 */
#include "services/ServiceState.hpp"

namespace kavri {

const std::array<ServiceState, 9> allServiceStateCases{
    ServiceState::INITIAL, ServiceState::STARTED,           ServiceState::PREPARE_FOR_RUNNING,
    ServiceState::RUNNING, ServiceState::WAITING_FOR_INPUT, ServiceState::RESPONSE_RECEIVED,
    ServiceState::SUCCESS, ServiceState::FAILURE,           ServiceState::STOPPED,
};

std::string_view rawValue(ServiceState value) {
    switch (value) {
        case ServiceState::INITIAL: return "INITIAL";
        case ServiceState::STARTED: return "STARTED";
        case ServiceState::PREPARE_FOR_RUNNING: return "PREPARE_FOR_RUNNING";
        case ServiceState::RUNNING: return "RUNNING";
        case ServiceState::WAITING_FOR_INPUT: return "WAITING_FOR_INPUT";
        case ServiceState::RESPONSE_RECEIVED: return "RESPONSE_RECEIVED";
        case ServiceState::SUCCESS: return "SUCCESS";
        case ServiceState::FAILURE: return "FAILURE";
        case ServiceState::STOPPED: return "STOPPED";
    }
    // Reached only by a value outside the nine cases, for example one produced by a cast.
    return "INITIAL";
}

// Linear search over the nine cases using rawValue: "RUNNING" gives RUNNING, while "running" gives
// none.
std::optional<ServiceState> serviceStateFromRawValue(std::string_view text) {
    for (auto state : allServiceStateCases) {
        if (rawValue(state) == text) return state;
    }
    return std::nullopt;
}

}  // namespace kavri
