/*
 * Builds the preset user scripts and picks one by name or from the environment; each preset keeps
 * the default step timing and audit settings.
 */
#include "platform/facetec/FaceTecSessionScript.hpp"

#include <cstdlib>

#include "platform/facetec/FaceTecSessionResult.hpp"

namespace kavri::platform {

namespace {
using Kind = FaceTecSessionScript::Step::Kind;
}

FaceTecSessionScript FaceTecSessionScript::success() {
    return {.steps = {{Kind::scan}}};
}

FaceTecSessionScript FaceTecSessionScript::retryThenSuccess() {
    // Both steps are plain scans; only the processor's answer to the first decides whether the
    // second runs.
    return {.steps = {{Kind::scan}, {Kind::scan}}};
}

// The status is not checked, so any integer reaches the scan result as given.
FaceTecSessionScript FaceTecSessionScript::cancel(int status) {
    return {.steps = {{Kind::cancelScan, status}}};
}

FaceTecSessionScript FaceTecSessionScript::closedBeforeScan() {
    return {.steps = {{Kind::close}}};
}

std::optional<FaceTecSessionScript> FaceTecSessionScript::named(const std::string& name) {
    if (name == "success") return success();
    if (name == "retry_then_success") return retryThenSuccess();
    if (name == "cancel_2") return cancel(FaceTecSessionStatus::userCancelled);
    if (name == "cancel_5") return cancel(FaceTecSessionStatus::interrupted);
    if (name == "cancel_8") return cancel(FaceTecSessionStatus::closedOnRetry);
    if (name == "closed_before_scan") return closedBeforeScan();
    return std::nullopt;
}

// An unset variable and an unknown name both give the one-scan script, so a session always gets a
// script.
FaceTecSessionScript FaceTecSessionScript::fromEnvironment() {
    const char* name = std::getenv("KAVRI_FACETEC_SESSION");
    if (name == nullptr) return success();
    return named(name).value_or(success());
}

}  // namespace kavri::platform
