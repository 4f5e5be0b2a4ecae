/*
 * A function-local static: one instance, created on the first call.
 */
#include "screens/ident_view/tracking/KavriLastCardResult.hpp"

namespace kavri {

KavriLastCardResult& KavriLastCardResult::shared() {
    static KavriLastCardResult instance;
    return instance;
}

}  // namespace kavri
