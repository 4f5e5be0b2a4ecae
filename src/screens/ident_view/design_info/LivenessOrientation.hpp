#pragma once

namespace kavri {

/// The direction of a head turn on the liveness screens.
enum class LivenessOrientation { LEFT, RIGHT };

}  // namespace kavri
