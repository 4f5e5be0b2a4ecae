#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kavri {

/// How far one step service has come. Travels and prints as its raw value, the case name.
enum class ServiceState {
    INITIAL,
    STARTED,
    PREPARE_FOR_RUNNING,
    RUNNING,
    WAITING_FOR_INPUT,
    RESPONSE_RECEIVED,
    SUCCESS,
    FAILURE,
    STOPPED,
};

/// Every case in declaration order.
extern const std::array<ServiceState, 9> allServiceStateCases;

/// The case name.
std::string_view rawValue(ServiceState value);
/// The case whose raw value equals `rawValue` exactly (case-sensitive), or none.
std::optional<ServiceState> serviceStateFromRawValue(std::string_view rawValue);

}  // namespace kavri
